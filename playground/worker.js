// Runs the sessions in the WebAssembly module, away from the page, so that typing stays
// responsive while a long session is read. One message in, { text, tracelevel }, gives one
// message out: the session's description (see playground/sessionjson.h) or a failure.
"use strict";

importScripts("modal.js");

let module = null;

function ready() {
  if (!module) module = createModalModule();
  return module;
}

function describe(m, text, tracelevel) {
  const size = m.lengthBytesUTF8(text) + 1;
  const buffer = m._malloc(size);
  try {
    m.stringToUTF8(text, buffer, size);
    return JSON.parse(m.UTF8ToString(m._playground_session(buffer, size - 1, tracelevel)));
  } finally {
    m._free(buffer);
  }
}

ready();

onmessage = async (event) => {
  const { id, text, tracelevel } = event.data;
  try {
    const m = await ready();
    const started = performance.now();
    const result = describe(m, text, tracelevel);
    postMessage({ id, result, milliseconds: performance.now() - started });
  } catch (error) {
    // An abort leaves the module unusable: the next session gets a new one.
    module = null;
    postMessage({ id, failure: String(error && error.message ? error.message : error) });
  }
};
