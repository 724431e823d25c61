// Decides the formulas of a session, one after the other, in a worker of its own, so that a
// long decision holds up neither the page nor the reading of the session; the page stops one
// by ending this worker and starting another. A message { id, text, from } gives, for each
// formula that the session echoes from number `from` on, { id, index, state: "deciding" } and
// then { id, index, state: "done", status, milliseconds, model, reason }: status "valid",
// "satisfiable" (and not valid), "unsatisfiable", or the engine's word for no answer
// ("timeout", "memoryout", "error"). The model is a countermodel where the formula is not
// valid, a model where it is valid.

// Imported after onmessage is set: a message that comes while the engine loads waits for it
// instead of passing by a worker that is not listening yet.
const engine = import("./modallogic/index.js");

// A generous limit: the page's Stop is the usual way out.
const seconds = 120;

function decide(f) {
  const started = performance.now();
  const valid = f.decide("valid", { seconds });
  let status = null;
  let model = valid.model;
  let reason = valid.reason;
  if (valid.answer === "yes") {
    status = "valid";
    model = f.decide("satisfiable", { seconds }).model;
  } else if (valid.answer === "no") {
    const satisfiable = f.decide("satisfiable", { seconds });
    if (satisfiable.answer === "yes") status = "satisfiable";
    else if (satisfiable.answer === "no") status = "unsatisfiable";
    else ({ answer: status, reason } = satisfiable);
  } else {
    status = valid.answer;
  }
  return { status, model, reason, milliseconds: performance.now() - started };
}

onmessage = async (event) => {
  const { id, text, from } = event.data;
  try {
    const formulas = (await engine).sessionformulas(text);
    for (let index = from; index < formulas.length; ++index) {
      postMessage({ id, index, state: "deciding" });
      postMessage({ id, index, state: "done", ...decide(formulas[index]) });
    }
    postMessage({ id, state: "finished" });
  } catch (error) {
    postMessage({ id, state: "failed", failure: String(error && error.message ? error.message : error) });
  }
};
