// Runs the sessions in the engine of the npm package modallogic, away from the page, so that
// typing stays responsive while a long session is read. A message { id, kind: "session",
// text, tracelevel } gives { id, kind, result } with the session's description (see
// playground/sessionjson.h); one of kind "whole", with `what` and `index` too, gives
// { id, kind, whole } with that text in full. Either gives { id, kind, failure } when the
// engine fails.

let engine = null;
let broken = null;
// Messages that come while the engine loads wait for it.
const loading = import("./modallogic/index.js").then(
  (m) => { engine = m; },
  (error) => { broken = error; });

function answer(data) {
  const { id, kind, text, tracelevel } = data;
  try {
    if (broken) throw broken;
    const started = performance.now();
    if (kind === "whole") {
      postMessage({ id, kind, whole: engine.sessiontext(text, tracelevel, data.what, data.index || 0) });
    } else {
      const result = engine.session(text, tracelevel);
      postMessage({ id, kind, result, milliseconds: performance.now() - started });
    }
  } catch (error) {
    postMessage({ id, kind, failure: String(error && error.message ? error.message : error) });
  }
}

onmessage = (event) => {
  if (engine || broken) answer(event.data);
  else loading.then(() => answer(event.data));
};
