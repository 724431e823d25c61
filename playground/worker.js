// Runs the sessions in the WebAssembly module, away from the page, so that typing stays
// responsive while a long session is read. A message { id, kind: "session", text, tracelevel }
// gives { id, result } with the session's description (see playground/sessionjson.h); one of
// kind "whole", with `what` and `index` too, gives { id, kind, whole } with that text in full.
// Either gives { id, failure } when the module fails.
"use strict";

importScripts("modal.js");

let module = null;

function ready() {
  if (!module) module = createModalModule();
  return module;
}

// Calls `entry` of the module with the text of the session as its first two arguments and
// returns the JSON it gives, parsed.
function call(m, entry, text, ...rest) {
  const size = m.lengthBytesUTF8(text) + 1;
  const buffer = m._malloc(size);
  try {
    m.stringToUTF8(text, buffer, size);
    return JSON.parse(m.UTF8ToString(entry(buffer, size - 1, ...rest)));
  } finally {
    m._free(buffer);
  }
}

function callwhole(m, text, tracelevel, what, index) {
  const size = m.lengthBytesUTF8(what) + 1;
  const name = m._malloc(size);
  try {
    m.stringToUTF8(what, name, size);
    return call(m, m._playground_whole, text, tracelevel, name, index);
  } finally {
    m._free(name);
  }
}

ready();

onmessage = async (event) => {
  const { id, kind, text, tracelevel } = event.data;
  try {
    const m = await ready();
    const started = performance.now();
    if (kind === "whole") {
      const whole = callwhole(m, text, tracelevel, event.data.what, event.data.index || 0);
      postMessage({ id, kind, whole });
    } else {
      const result = call(m, m._playground_session, text, tracelevel);
      postMessage({ id, kind, result, milliseconds: performance.now() - started });
    }
  } catch (error) {
    // An abort leaves the module unusable: the next session gets a new one.
    module = null;
    postMessage({ id, kind, failure: String(error && error.message ? error.message : error) });
  }
};
