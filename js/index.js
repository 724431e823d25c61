// modallogic: formulas of multi-agent modal logic, read, converted, normalised and decided by
// the modalrepl engine compiled to WebAssembly. An ES module for Node and for browsers, with
// no bundler: the engine loads when the module is imported, from the .wasm file beside it.
//
//     import { parse } from "modallogic";
//     const [f] = parse("p & [a]q");
//     f.kind;            // "and"
//     f.to("prefix");    // "&( p, [ a ]( q ) )"

import createModallogic from "./modallogic-core.js";

const wasm = new URL("./modallogic-core.wasm", import.meta.url);
const innode = typeof process === "object" && process.versions != null && process.versions.node != null;

async function instantiate(imports) {
  if (innode) {
    const { readFile } = await import("node:fs/promises");
    return WebAssembly.instantiate(await readFile(wasm), imports);
  }
  try {
    return await WebAssembly.instantiateStreaming(fetch(wasm), imports);
  } catch {
    // A server that does not call the file application/wasm.
    const response = await fetch(wasm);
    if (!response.ok) throw new Error(`modallogic: ${wasm} could not be loaded: ${response.status}`);
    return WebAssembly.instantiate(await response.arrayBuffer(), imports);
  }
}

const engine = await new Promise((resolve, reject) => {
  createModallogic({
    instantiateWasm(imports, receive) {
      instantiate(imports).then((r) => receive(r.instance, r.module), reject);
      return {};
    },
  }).then(resolve, reject);
});

// Calls `entry` with each string argument copied into the engine's memory for the call, and
// returns the JSON text that the call leaves, parsed.
function call(entry, ...args) {
  const held = [];
  try {
    const values = args.map((a) => {
      if (typeof a !== "string") return a;
      const size = engine.lengthBytesUTF8(a) + 1;
      const at = engine._malloc(size);
      held.push(at);
      engine.stringToUTF8(a, at, size);
      return at;
    });
    return engine.UTF8ToString(entry(...values));
  } finally {
    for (const at of held) engine._free(at);
  }
}

function json(entry, ...args) {
  const value = JSON.parse(call(entry, ...args));
  if (value.failure !== undefined) throw new Error(`modallogic: internal error: ${value.failure}`);
  if (value.notation !== undefined) throw new RangeError(value.notation);
  return value;
}

function bytes(text) {
  if (typeof text !== "string") throw new TypeError("modallogic: the text must be a string");
  return [text, engine.lengthBytesUTF8(text)];
}

const kinds = Array.from({ length: 10 }, (_, k) => engine.UTF8ToString(engine._modal_kindname(k)));

// The engine's handle of a formula goes when its object does.
const handles = new FinalizationRegistry((id) => engine._modal_release(id));
const made = Symbol("made by modallogic");

/** A formula of multi-agent modal logic, immutable; made by parse() and by its own calls. */
export class Formula {
  #id;
  #children = null;

  constructor(token, id) {
    if (token !== made) throw new TypeError("modallogic: formulas come from parse()");
    this.#id = id;
    handles.register(this, id);
  }

  get kind() {
    return kinds[engine._modal_kind(this.#id)];
  }

  get children() {
    if (this.#children === null) {
      const n = engine._modal_arity(this.#id);
      this.#children = Object.freeze(
        Array.from({ length: n }, (_, i) => new Formula(made, engine._modal_operand(this.#id, i))));
    }
    return this.#children;
  }

  get name() {
    return this.kind === "var" ? engine.UTF8ToString(engine._modal_name(this.#id)) : null;
  }

  get agent() {
    const kind = this.kind;
    if (kind !== "box" && kind !== "dia") return null;
    const agent = engine.UTF8ToString(engine._modal_agent(this.#id));
    return agent.startsWith(" ") ? agent.slice(1) : Number(agent);
  }

  to(notation) {
    if (typeof notation !== "string") throw new TypeError("modallogic: the notation must be a string");
    return json(engine._modal_to, this.#id, notation).text;
  }

  toString() {
    return this.to("infix");
  }

  nnf() {
    return new Formula(made, engine._modal_nnf(this.#id));
  }

  equals(other) {
    return other instanceof Formula && engine._modal_equal(this.#id, other.#id) === 1;
  }

  hash() {
    return engine._modal_hash(this.#id) >>> 0;
  }

  decide(question = "valid", { seconds = 0 } = {}) {
    if (question !== "valid" && question !== "satisfiable")
      throw new RangeError(`modallogic: no such question: ${question} (valid or satisfiable)`);
    const d = json(engine._modal_decide, this.#id, question === "valid" ? 1 : 0, seconds);
    return { question, ...d };
  }
}

/** The text has an error: line, column and message of the first one, and every error. */
export class ModalSyntaxError extends Error {
  constructor(errors) {
    const [first] = errors;
    super(`line ${first.line}, column ${first.column}: ${first.message}`);
    this.name = "ModalSyntaxError";
    this.line = first.line;
    this.column = first.column;
    this.errors = errors;
  }
}

/** The formulas of a text in an input notation of modalfmt --from: modal (the default),
 * prefix, unicode, tptp, json, lwb or intohylo. Throws ModalSyntaxError for a text with an error, RangeError for a notation that
 * is not read. */
export function parse(text, notation = "modal") {
  if (typeof notation !== "string") throw new TypeError("modallogic: the notation must be a string");
  const [value, length] = bytes(text);
  const r = json(engine._modal_parse, value, length, notation);
  if (r.errors !== undefined) throw new ModalSyntaxError(r.errors);
  return r.formulas.map((id) => new Formula(made, id));
}

/** What the playground shows of a session of modalrepl: its output, echoed formulas, errors
 * and, at trace level 1 to 3, its trace, with long texts cut. */
export function session(text, tracelevel = 0) {
  const [value, length] = bytes(text);
  return json(engine._playground_session, value, length, tracelevel);
}

/** One text of a session in full: "output", "trace", or of the echoed formula number `index`
 * (from 0) "prefix", "infix", "nnf" or "nnfinfix"; as { text, cut }. */
export function sessiontext(text, tracelevel, what, index = 0) {
  const [value, length] = bytes(text);
  return json(engine._playground_whole, value, length, tracelevel, what, index);
}

/** The formulas that a session of modalrepl echoes, as the playground lists them: the first
 * 500, with the placeholders that errors leave. */
export function sessionformulas(text) {
  const [value, length] = bytes(text);
  return json(engine._modal_sessionformulas, value, length).formulas.map((id) => new Formula(made, id));
}
