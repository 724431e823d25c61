// The page: sends the session to the worker as the user types, and shows what comes back.
"use strict";

(() => {
  const $ = (id) => document.getElementById(id);
  const session = $("session");
  const backdrop = $("backdrop");
  const status = $("status");
  const tracelevel = $("tracelevel");
  const share = $("share");

  const example = [
    "// Edit the commands: the results follow.",
    "$goal = p -> [a]q;",
    "$goal & <>r;",
    "NNF(~($goal | []b s));",
    "(p & ) | q;",
    "",
  ].join("\n");

  const typingpause = 250;      // milliseconds after the last key before a session is read
  const patience = 20000;       // milliseconds a session may take before its worker is stopped
  const linklimit = 60000;      // characters of a link that the page still keeps in the address
  const drawnatonce = 12;       // trees drawn without being asked for
  const restartafter = 1000;    // milliseconds of a busy worker after which a new one is started

  // Read by the browser test: the text, trace level and description of what the page shows,
  // and when the first result appeared (milliseconds since the page started loading).
  const state = (window.playgroundState = {
    text: null, tracelevel: null, result: null, firstresult: null,
  });

  let worker = null;
  let sent = 0;             // the id of the latest request; answers to others are dropped
  let posted = 0;           // the id of the last session given to the worker
  let requested = null;     // the text and trace level of that request
  let busysince = null;     // when the worker was given a session it has not answered yet
  let typingtimer = null;
  let watchdog = null;

  function startworker() {
    worker = new Worker("worker.js");
    worker.onmessage = (event) => answered(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      say(`The parser could not be loaded: ${event.message || "unknown error"}.`);
    };
  }

  function say(text) {
    status.textContent = text;
  }

  // ---------------------------------------------------------------------------------------
  // Reading a session.

  function read() {
    clearTimeout(typingtimer);
    clearTimeout(watchdog);
    // A worker still busy with an older session would read this one only after it: a new
    // worker starts at once.
    if (busysince !== null && performance.now() - busysince > restartafter) {
      worker.terminate();
      startworker();
    }
    busysince = performance.now();
    const id = (posted = ++sent);
    requested = { text: session.value, tracelevel: tracelevel.value };
    worker.postMessage({ id, text: requested.text, tracelevel: Number(requested.tracelevel) });
    watchdog = setTimeout(() => {
      worker.terminate();
      startworker();
      busysince = null;
      say(`Stopped: this session took more than ${patience / 1000} seconds. Edit it to try again.`);
    }, patience);
  }

  function typed() {
    // What is on its way is out of date now.
    ++sent;
    clearTimeout(watchdog);
    clearTimeout(typingtimer);
    typingtimer = setTimeout(read, typingpause);
    keeplink();
  }

  function answered(message) {
    if (message.id === posted) busysince = null;
    if (message.id !== sent) return; // out of date: a newer session is on its way
    clearTimeout(watchdog);
    if (message.failure !== undefined) {
      say(`The parser failed: ${message.failure}`);
      return;
    }
    const result = message.result;
    if (result.failure !== undefined) {
      say(`modalrepl: internal error: ${result.failure}`);
      return;
    }
    show(result, message.milliseconds);
  }

  // ---------------------------------------------------------------------------------------
  // Positions. The module counts lines from 1 and columns in bytes of UTF-8 from 1.

  function offsetof(text, line, column) {
    let i = 0;
    for (let l = 1; l < line; ++l) {
      const end = text.indexOf("\n", i);
      if (end < 0) return text.length;
      i = end + 1;
    }
    for (let bytes = column - 1; bytes > 0 && i < text.length; ) {
      const c = text.codePointAt(i);
      bytes -= c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
      i += c >= 0x10000 ? 2 : 1;
    }
    return i;
  }

  // How much of the text at `offset` to mark: a word, a number or an operator, or else one
  // character; nothing at the end of the input.
  const tokenpattern = /\$?[A-Za-z][A-Za-z0-9_]*|[0-9]+|<->|->|\[\]|<>|[\s\S]/uy;

  function tokenlength(text, offset) {
    tokenpattern.lastIndex = offset;
    const match = tokenpattern.exec(text);
    return match ? match[0].length : 0;
  }

  function gotooffset(offset) {
    session.focus();
    session.setSelectionRange(offset, offset);
  }

  // ---------------------------------------------------------------------------------------
  // Showing a result.

  function show(result, milliseconds) {
    const text = requested.text;
    const places = result.errors.map((error) => {
      const start = offsetof(text, error.line, error.column);
      return { error, start, end: start + tokenlength(text, start) };
    });
    showmarks(text, places);
    showerrors(places);
    showcommands(result.commands, result.commandsleft || 0, text);
    $("output").textContent = result.output;
    showtrace(result);

    const commands = result.commands.length + (result.commandsleft || 0);
    const errors = result.errors.filter((e) => e.kind === "syntax").length;
    say(`${commands} formula${commands === 1 ? "" : "s"}, ${errors} syntax error${errors === 1 ? "" : "s"}; ` +
        `read in ${milliseconds.toFixed(1)} ms.`);
    state.text = text;
    state.tracelevel = requested.tracelevel;
    state.result = result;
    if (state.firstresult === null) state.firstresult = performance.now();
  }

  // The backdrop holds the same text as the text area, under it, with the errors marked.
  function showmarks(text, places) {
    const sorted = places.slice().sort((a, b) => a.start - b.start);
    const parts = [];
    let at = 0;
    for (const { error, start, end } of sorted) {
      if (start < at) continue; // two reports at one token: one mark
      parts.push(document.createTextNode(text.slice(at, start)));
      const mark = document.createElement("mark");
      mark.className = `${error.kind}${error.quiet ? " quiet" : ""}${end === start ? " at-end" : ""}`;
      mark.dataset.line = error.line;
      mark.dataset.column = error.column;
      mark.textContent = text.slice(start, end);
      parts.push(mark);
      at = end;
    }
    // The extra line keeps the backdrop as tall as the text area when the text ends in a newline.
    parts.push(document.createTextNode(text.slice(at) + "\n "));
    backdrop.replaceChildren(...parts);
    syncscroll();
  }

  function syncscroll() {
    backdrop.scrollTop = session.scrollTop;
    backdrop.scrollLeft = session.scrollLeft;
  }

  function showerrors(places) {
    const list = $("errors");
    const items = places.map(({ error, start }) => {
      const item = document.createElement("li");
      item.className = `${error.kind}${error.quiet ? " quiet" : ""}`;
      const place = document.createElement("button");
      place.type = "button";
      place.className = "place";
      place.textContent = `line ${error.line}, column ${error.column}`;
      place.setAttribute("aria-label", `Go to line ${error.line}, column ${error.column}`);
      place.addEventListener("click", () => gotooffset(start));
      const message = document.createElement("span");
      message.className = "message";
      message.textContent = error.message;
      item.append(place, " ", message);
      if (error.quiet || error.kind === "undefined") {
        const note = document.createElement("span");
        note.className = "note";
        note.textContent = error.quiet
          ? " (not printed: it follows the previous error too closely)"
          : " (not an error for modalrepl: the formula gets < NOT FOUND >( FALSE ))";
        item.append(note);
      }
      return item;
    });
    if (items.length === 0) {
      const none = document.createElement("li");
      none.className = "none";
      none.textContent = "none";
      items.push(none);
    }
    list.replaceChildren(...items);
  }

  function row(list, term, value, missing) {
    const dt = document.createElement("dt");
    dt.textContent = term;
    const dd = document.createElement("dd");
    if (value === null || value === undefined) {
      dd.className = "missing";
      dd.textContent = missing;
    } else {
      const code = document.createElement("code");
      code.textContent = value;
      dd.append(code);
    }
    list.append(dt, dd);
  }

  function treefigure(command, index, open) {
    const details = document.createElement("details");
    details.className = "tree-details";
    const summary = document.createElement("summary");
    summary.textContent = `Tree (${command.tree ? command.nodes : `more than ${command.nodes - 1}`} nodes)`;
    details.append(summary);
    const holder = document.createElement("div");
    holder.className = "tree-scroll";
    holder.tabIndex = 0;
    holder.setAttribute("aria-label", `Tree of formula ${index + 1}`);
    details.append(holder);
    const draw = () => {
      if (holder.firstChild) return;
      if (command.tree) {
        holder.append(modalTree.draw(command.tree, `Tree of ${command.prefix}`));
      } else {
        holder.textContent = `Too large to draw here: the page draws trees of up to ${command.nodes - 1} nodes.`;
      }
    };
    details.addEventListener("toggle", () => details.open && draw());
    if (open) {
      details.open = true;
      draw();
    }
    return details;
  }

  function showcommands(commands, left, text) {
    const cards = commands.map((command, index) => {
      const card = document.createElement("article");
      card.className = "command";
      const heading = document.createElement("h3");
      const place = document.createElement("button");
      place.type = "button";
      place.className = "place";
      place.textContent = `line ${command.line}`;
      place.setAttribute("aria-label", `Go to the command ending on line ${command.line}`);
      place.addEventListener("click", () => gotooffset(offsetof(text, command.line, command.column)));
      heading.append(place, command.returned ? " RETURN" : " formula");
      card.append(heading);
      const list = document.createElement("dl");
      const toolarge = `too large to show (more than ${command.nnfnodes - 1} nodes)`;
      row(list, "Prefix", command.prefix);
      row(list, "Infix", command.infix);
      row(list, "Normal form", command.nnfinfix, toolarge);
      row(list, "Normal form, prefix", command.nnf, toolarge);
      card.append(list, treefigure(command, index, index < drawnatonce));
      return card;
    });
    if (left > 0) {
      const more = document.createElement("p");
      more.className = "note";
      more.textContent = `…and ${left} more formula${left === 1 ? "" : "s"}: see the program output.`;
      cards.push(more);
    }
    if (cards.length === 0) {
      const none = document.createElement("p");
      none.className = "note";
      none.textContent = "No formula echoed yet: end a command with ;";
      cards.push(none);
    }
    $("commands").replaceChildren(...cards);
  }

  function showtrace(result) {
    const note = $("trace-note");
    const trace = $("trace");
    if (result.trace === undefined) {
      note.textContent = "Choose a trace level to see the parser's states, shifts, reductions and recovery.";
      trace.textContent = "";
      return;
    }
    note.textContent = result.tracecut
      ? "The trace is long: only its beginning is shown."
      : `What the parser prints at trace level ${requested.tracelevel}.`;
    trace.textContent = result.trace;
  }

  // ---------------------------------------------------------------------------------------
  // The link: ?f= holds the session.

  function linkfor(text) {
    const url = new URL(location.href);
    url.search = text ? `?f=${encodeURIComponent(text)}` : "";
    url.hash = "";
    return url;
  }

  function keeplink() {
    const url = linkfor(session.value);
    if (url.href.length > linklimit) {
      history.replaceState(null, "", linkfor("").href);
      share.value = "(this session is too long for a link)";
      return;
    }
    history.replaceState(null, "", url.href);
    share.value = url.href;
  }

  async function copylink() {
    share.select();
    try {
      await navigator.clipboard.writeText(share.value);
      say("Link copied.");
    } catch {
      say(document.execCommand("copy") ? "Link copied." : "Select the link and copy it.");
    }
  }

  // ---------------------------------------------------------------------------------------

  const given = new URLSearchParams(location.search).get("f");
  session.value = given !== null ? given : example;
  keeplink();
  startworker();
  read();

  session.addEventListener("input", typed);
  session.addEventListener("scroll", syncscroll);
  session.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      read();
    }
  });
  tracelevel.addEventListener("change", () => {
    if (tracelevel.value !== "0") $("trace-details").open = true;
    read();
  });
  $("copy").addEventListener("click", copylink);
})();
