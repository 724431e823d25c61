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
  const cardsatonce = 10;       // cards of formulas made in one task
  const restartafter = 1000;    // milliseconds of a busy worker after which a new one is started
  // A text area lays out every line of its text at once: 50,000 lines stall it for a second,
  // 10^6 for half a minute, and a line of a megabyte for a tenth. A longer session is read in
  // full but shown only in part, without marks.
  const editlines = 10000;
  const editchars = 200000;
  const shownlines = 1000;

  // Read by the browser test: the text, trace level and description of what the page shows,
  // and when the first result appeared (milliseconds since the page started loading).
  const state = (window.playgroundState = {
    session: sessiontext, decisions: () => decisions, text: null, tracelevel: null, result: null, failure: null, firstresult: null, wholeurl: null,
  });

  let worker = null;
  let sent = 0;             // the id of the latest request; answers to others are dropped
  let posted = 0;           // the id of the last session given to the worker
  let requested = null;     // the text and trace level of that request
  let busysince = null;     // when the worker was given a session it has not answered yet
  let typingtimer = null;
  let watchdog = null;
  let toolong = null;        // a session too long for the text area, which shows its beginning
  let toolongshown = null;   // that beginning
  let decider = null;       // the worker that decides the formulas on show
  let decidingid = 0;       // the id of the session it decides; answers to others are dropped
  let decidingnow = null;   // the formula it is deciding, or null when it waits
  let decisions = [];       // per formula on show: what the decider said of it so far
  const changed = new Set(); // formulas whose decisions are not on show yet
  let cardgeneration = 0;   // counts the results shown, so that cards of an old one stop
  let wholeid = 0;          // the id of the latest request for a text in full
  const wholes = new Map(); // those requests not answered yet: id -> { resolve, reject }

  function startworker() {
    worker = new Worker("worker.js", { type: "module" });
    worker.onmessage = (event) => answered(event.data);
    worker.onerror = (event) => {
      event.preventDefault();
      failed(`The parser could not be loaded: ${event.message || "unknown error"}.`);
    };
    // Texts in full that the old worker was asked for are not coming.
    for (const [, { reject }] of wholes) reject(new Error("the session was read again"));
    wholes.clear();
  }

  // The session: what the text area holds, or the one too long for it.
  function sessiontext() {
    return toolong !== null ? toolong : session.value;
  }

  // Counts lines no further than `limit`.
  function linesupto(text, limit) {
    let lines = 1;
    for (let i = text.indexOf("\n"); i >= 0 && lines <= limit; i = text.indexOf("\n", i + 1)) ++lines;
    return lines;
  }

  // Puts `text` into the text area, or for a text too long for it its first lines, read-only,
  // with a note that offers the whole.
  function setsession(text) {
    const large = text.length > editchars || linesupto(text, editlines) > editlines;
    toolong = large ? text : null;
    const note = $("toolong");
    session.readOnly = large;
    if (!large) {
      session.value = text;
      note.hidden = true;
      return;
    }
    let end = 0;
    for (let l = 0; l < shownlines && end >= 0; ++l) end = text.indexOf("\n", end + 1);
    const start = end < 0 ? text : text.slice(0, end + 1);
    session.value = start.length > editchars ? start.slice(0, editchars) : start;
    toolongshown = session.value;
    const lines = linesupto(text, Infinity);
    const mib = (text.length / 1048576).toFixed(1);
    const edit = document.createElement("button");
    edit.type = "button";
    edit.textContent = "Edit the beginning";
    edit.addEventListener("click", () => {
      setsession(session.value);
      typed();
      session.focus();
    });
    note.replaceChildren(
      `This session of ${lines} lines (${mib} million characters) is too long to edit here: it is ` +
      `read in full, and the box shows its first ${session.value.length} characters. `,
      wholebuttons(() => Promise.resolve({ text, cut: false }), "the session"), " ", edit);
    note.hidden = false;
  }

  // A paste or a drop that makes the session too long for the text area goes to setsession.
  function inserted(event, data) {
    const text = data && data.getData("text/plain");
    if (!text || toolong !== null ||
        (text.length <= editchars && linesupto(text, editlines) <= editlines)) return;
    event.preventDefault();
    const value = session.value;
    setsession(value.slice(0, session.selectionStart) + text + value.slice(session.selectionEnd));
    typed();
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
    requested = { text: sessiontext(), tracelevel: tracelevel.value };
    worker.postMessage({ id, kind: "session", text: requested.text, tracelevel: Number(requested.tracelevel) });
    watchdog = setTimeout(() => {
      worker.terminate();
      startworker();
      busysince = null;
      failed(`Stopped: this session took more than ${patience / 1000} seconds. Edit it to try again.`);
    }, patience);
  }

  function typed() {
    // Something other than the user, who cannot type into it, changed the shortened text.
    if (toolong !== null && session.value !== toolongshown) setsession(session.value);
    // What is on its way is out of date now.
    ++sent;
    clearTimeout(watchdog);
    clearTimeout(typingtimer);
    typingtimer = setTimeout(read, typingpause);
    keeplink();
  }

  function answered(message) {
    if (message.kind === "whole") {
      const pending = wholes.get(message.id);
      if (!pending) return;
      wholes.delete(message.id);
      if (message.failure !== undefined) pending.reject(new Error(message.failure));
      else pending.resolve(message.whole);
      return;
    }
    if (message.id === posted) busysince = null;
    if (message.id !== sent) return; // out of date: a newer session is on its way
    clearTimeout(watchdog);
    if (message.failure !== undefined) {
      failed(`The parser failed: ${message.failure}`);
      return;
    }
    const result = message.result;
    if (result.failure !== undefined) {
      failed(`modalrepl: internal error: ${result.failure}`);
      return;
    }
    show(result, message.milliseconds);
  }

  // What the page shows when a session could not be read: that, and nothing of an older one.
  function failed(text) {
    say(text);
    const note = document.createElement("p");
    note.className = "failure";
    note.setAttribute("role", "alert");
    note.textContent = text;
    $("commands").replaceChildren(note);
    $("errors").replaceChildren();
    $("output").replaceChildren();
    $("trace").replaceChildren();
    showmarks(sessiontext(), []);
    syncscroll();
    if (requested) {
      state.text = requested.text;
      state.tracelevel = requested.tracelevel;
    }
    state.result = null;
    state.failure = text;
    if (decidingnow !== null) {
      decider.terminate();
      startdecider();
      decidingnow = null;
    }
    ++decidingid;
  }

  // ---------------------------------------------------------------------------------------
  // Deciding the formulas on show, in a worker of their own (see decider.js).

  function startdecider() {
    decider = new Worker("decider.js", { type: "module" });
    decider.onmessage = (event) => decided(event.data);
    decider.onerror = (event) => {
      event.preventDefault();
      say(`The decision procedure could not be loaded: ${event.message || "unknown error"}.`);
    };
  }

  // Decides the formulas of `text` from number `from` on; a decider still busy with others
  // is ended, since it would finish its formula first.
  function decideall(text, from) {
    if (decidingnow !== null) {
      decider.terminate();
      startdecider();
    }
    decidingnow = null;
    decider.postMessage({ id: ++decidingid, text, from });
  }

  function decided(message) {
    if (message.id !== decidingid) return;
    if (message.state === "finished" || message.state === "failed") {
      decidingnow = null;
      if (message.state === "failed") say(`The decision procedure failed: ${message.failure}`);
      return;
    }
    decidingnow = message.state === "deciding" ? message.index : null;
    decisions[message.index] = message;
    // Shown a frame's worth at a time: small formulas are decided by the hundred per second.
    changed.add(message.index);
    if (changed.size === 1) requestAnimationFrame(showchanged);
  }

  function showchanged() {
    const started = performance.now();
    for (const index of changed) {
      changed.delete(index);
      showdecision(index);
      if (performance.now() - started > 20) break;
    }
    if (changed.size > 0) requestAnimationFrame(showchanged);
  }

  // Ends the decision under way, which is marked stopped, and goes on with the next formula.
  function stopdeciding(index) {
    if (decidingnow !== index) return;
    decider.terminate();
    startdecider();
    decidingnow = null;
    decisions[index] = { index, state: "stopped" };
    showdecision(index);
    decider.postMessage({ id: ++decidingid, text: state.text, from: index + 1 });
  }

  const statuswords = {
    valid: "valid", satisfiable: "satisfiable, not valid", unsatisfiable: "unsatisfiable",
    timeout: "no answer: out of time", memoryout: "no answer: out of memory", error: "no answer",
  };

  // The decision's line of the card of formula `index`, and the drawing of its model.
  function showdecision(index) {
    const card = $("commands").querySelector(`article.command[data-index="${index}"]`);
    if (!card) return; // made later, with what is known by then
    const d = decisions[index] || { state: "waiting" };
    const line = card.querySelector(".decision");
    line.dataset.state = d.state === "done" ? d.status : d.state;
    const parts = [];
    if (d.state === "waiting") {
      parts.push("waiting to be decided");
    } else if (d.state === "deciding") {
      parts.push("deciding… ");
      const stop = document.createElement("button");
      stop.type = "button";
      stop.className = "stop";
      stop.textContent = "Stop";
      stop.setAttribute("aria-label", `Stop deciding formula ${index + 1}`);
      stop.addEventListener("click", () => stopdeciding(index));
      parts.push(stop);
    } else if (d.state === "stopped") {
      parts.push("stopped: not decided");
    } else {
      const word = document.createElement("strong");
      word.textContent = statuswords[d.status] || d.status;
      parts.push(word, ` in K_n, decided in ${d.milliseconds.toFixed(1)} ms${d.reason ? ` (${d.reason})` : ""}`);
    }
    line.replaceChildren(...parts);
    const figure = card.querySelector(".model-holder");
    figure.replaceChildren();
    figure.hidden = !(d.state === "done" && d.model);
    if (figure.hidden) return;
    const counter = d.status !== "valid";
    const heading = document.createElement("p");
    heading.className = "model-heading";
    heading.textContent = counter
      ? `Countermodel: the formula is false at w${d.model.root}`
      : `A model: the formula is true at w${d.model.root} (and at every world of every model)`;
    figure.append(heading, modalModel.draw(d.model,
      `${counter ? "Countermodel" : "Model"} of formula ${index + 1}: ${d.model.worlds} worlds`));
  }

  // A text in full, from the worker: what (see playground/sessionjson.h) and, for a command's
  // text, the command's number. The session is the one on show.
  function whole(what, index) {
    const id = ++wholeid;
    return new Promise((resolve, reject) => {
      wholes.set(id, { resolve, reject });
      worker.postMessage({
        id, kind: "whole", text: state.text, tracelevel: Number(state.tracelevel), what, index,
      });
    });
  }

  // ---------------------------------------------------------------------------------------
  // Positions. The module counts lines from 1 and columns in bytes of UTF-8 from 1.

  // The offsets in `text` of all the places, in one pass over it, whatever their number.
  function offsetsof(text, places) {
    const order = places.map((_, i) => i).sort((a, b) =>
      places[a].line - places[b].line || places[a].column - places[b].column);
    const offsets = new Array(places.length);
    let i = 0;        // offset of the start of line `line`
    let line = 1;
    for (const k of order) {
      const place = places[k];
      while (line < place.line) {
        const end = text.indexOf("\n", i);
        if (end < 0) {
          i = text.length;
          line = place.line;
          break;
        }
        i = end + 1;
        ++line;
      }
      let at = i;
      for (let bytes = place.column - 1; bytes > 0 && at < text.length; ) {
        const c = text.codePointAt(at);
        bytes -= c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
        at += c >= 0x10000 ? 2 : 1;
      }
      offsets[k] = at;
    }
    return offsets;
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
    if (offset > session.value.length) {
      say("That place is beyond the beginning that the box shows.");
      return;
    }
    session.focus();
    session.setSelectionRange(offset, offset);
  }

  // ---------------------------------------------------------------------------------------
  // Showing a result.

  function show(result, milliseconds) {
    const text = requested.text;
    // Places are found in the text when they are marked in it, or else when they are asked
    // for: in a long text they are a walk over megabytes.
    const marked = text.length <= editchars;
    const starts = marked ? offsetsof(text, result.errors) : [];
    const places = result.errors.map((error, i) => {
      const start = marked ? starts[i] : null;
      return { error, start, end: marked ? start + tokenlength(text, start) : null };
    });
    const find = (place) => () => offsetsof(text, [place])[0];
    showmarks(text, places);
    showerrors(places, result.errorsleft || 0, find);
    decisions = [];
    decideall(text, 0);
    showcommands(result.commands, result.commandsleft || 0, result.commands.map(find));
    const output = $("output");
    output.replaceChildren(...longtext(result.output, result.outputcut, () => whole("output"),
                                       "the program output"));
    showtrace(result);

    const commands = result.commands.length + (result.commandsleft || 0);
    const errors = result.errors.filter((e) => e.kind === "syntax").length + (result.errorsleft || 0);
    say(`${commands} formula${commands === 1 ? "" : "s"}, ${errors} syntax error${errors === 1 ? "" : "s"}` +
        `${result.errorsleft ? " or more" : ""}; read in ${milliseconds.toFixed(1)} ms.`);
    state.text = text;
    state.tracelevel = requested.tracelevel;
    state.result = result;
    state.failure = null;
    if (state.firstresult === null) state.firstresult = performance.now();
  }

  // The backdrop holds the same text as the text area, under it, with the errors marked. A
  // text too long to lay out twice in a moment has its errors in the list alone.
  function showmarks(text, places) {
    if (text.length > editchars) {
      backdrop.replaceChildren();
      return;
    }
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

  function showerrors(places, left, find) {
    const list = $("errors");
    const items = places.map(({ error, start }) => {
      const item = document.createElement("li");
      item.className = `${error.kind}${error.quiet ? " quiet" : ""}`;
      const place = document.createElement("button");
      place.type = "button";
      place.className = "place";
      place.textContent = `line ${error.line}, column ${error.column}`;
      place.setAttribute("aria-label", `Go to line ${error.line}, column ${error.column}`);
      place.addEventListener("click", () => gotooffset(start !== null ? start : find(error)()));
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
    if (left > 0) {
      const more = document.createElement("li");
      more.className = "none";
      more.textContent = `…and ${left} more: see the program output.`;
      items.push(more);
    }
    list.replaceChildren(...items);
  }

  // A text that the module may have cut: what it sent, and for a cut one a mark of the cut
  // and the buttons of wholebuttons.
  function longtext(value, cut, getwhole, name) {
    const parts = [document.createTextNode(value)];
    if (!cut) return parts;
    const more = document.createElement("span");
    more.className = "cut";
    more.append(" … (cut here) ", wholebuttons(getwhole, name));
    return [parts[0], more];
  }

  // Buttons that get a whole text (from `getwhole`, a promise of { text, cut }) to open on a
  // page of its own or to copy; `name` says what it is.
  function wholebuttons(getwhole, name) {
    const buttons = document.createElement("span");
    buttons.className = "whole";
    const open = document.createElement("button");
    open.type = "button";
    open.textContent = "Open all";
    open.setAttribute("aria-label", `Open all of ${name} on a page of its own`);
    const copy = document.createElement("button");
    copy.type = "button";
    copy.textContent = "Copy all";
    copy.setAttribute("aria-label", `Copy all of ${name}`);
    let got = null;
    const blob = () => {
      got = got || getwhole().then((w) => {
        if (w.failure !== undefined) throw new Error(w.failure);
        if (w.cut) say(`Only the first ${Math.round(w.text.length / 1048576)} MiB of ${name} are kept.`);
        return new Blob([w.text], { type: "text/plain;charset=utf-8" });
      });
      got.catch(() => { got = null; });
      return got;
    };
    open.addEventListener("click", async () => {
      // Opened at once, while the click still counts as the user's, and filled when it comes.
      const page = window.open("", "_blank");
      try {
        const url = URL.createObjectURL(await blob());
        state.wholeurl = url;
        if (page) page.location.href = url;
      } catch (error) {
        if (page) page.close();
        say(`Could not get all of ${name}: ${error.message}`);
      }
    });
    copy.addEventListener("click", async () => {
      try {
        await navigator.clipboard.write([new ClipboardItem({ "text/plain": blob() })]);
        say(`All of ${name} copied.`);
      } catch (error) {
        say(`Could not copy ${name}: ${error.message}`);
      }
    });
    buttons.append(open, " ", copy);
    return buttons;
  }

  function row(list, term, value, cut, getwhole, missing) {
    const dt = document.createElement("dt");
    dt.textContent = term;
    const dd = document.createElement("dd");
    if (value === null || value === undefined) {
      dd.className = "missing";
      dd.textContent = missing;
    } else {
      const code = document.createElement("code");
      code.append(...longtext(value, cut, getwhole, `the ${term.toLowerCase()}`));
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
    holder.className = "tree-holder";
    details.append(holder);
    const draw = () => {
      if (holder.firstChild) return;
      if (command.tree) {
        modalTree.view(command.tree, `Tree of formula ${index + 1}`, holder);
      } else {
        holder.textContent = `Too large to draw here: the page draws trees of up to ${command.nodes - 1} nodes.`;
      }
    };
    details.addEventListener("toggle", () => details.open && draw());
    if (open) details.open = true;
    return { details, draw: open ? draw : null };
  }

  // The cards of the commands, a few at a time: the first at once, the others in tasks of
  // their own, so that hundreds of them never hold up the page.
  function showcommands(commands, left, places) {
    const generation = ++cardgeneration;
    const holder = $("commands");
    const card = (command, index) => {
      const article = document.createElement("article");
      article.className = "command";
      article.dataset.index = index;
      const heading = document.createElement("h3");
      const place = document.createElement("button");
      place.type = "button";
      place.className = "place";
      place.textContent = `line ${command.line}`;
      place.setAttribute("aria-label", `Go to the command ending on line ${command.line}`);
      place.addEventListener("click", () => gotooffset(places[index]()));
      heading.append(place, command.returned ? " RETURN" : " formula");
      article.append(heading);
      const list = document.createElement("dl");
      const toolarge = `too large to show (more than ${command.nnfnodes - 1} nodes)`;
      const text = (what) => () => whole(what, index);
      row(list, "Prefix", command.prefix, command.prefixcut, text("prefix"));
      row(list, "Infix", command.infix, command.infixcut, text("infix"));
      row(list, "Normal form", command.nnfinfix, command.nnfinfixcut, text("nnfinfix"), toolarge);
      row(list, "Normal form, prefix", command.nnf, command.nnfcut, text("nnf"), toolarge);
      const decision = document.createElement("p");
      decision.className = "decision";
      decision.setAttribute("aria-live", "polite");
      const tree = treefigure(command, index, index < drawnatonce);
      const model = document.createElement("div");
      model.className = "model-holder";
      model.hidden = true;
      const figures = document.createElement("div");
      figures.className = "figures";
      figures.append(tree.details, model);
      article.append(list, decision, figures);
      return { article, draw: tree.draw };
    };
    const tail = [];
    if (left > 0) {
      const more = document.createElement("p");
      more.className = "note";
      more.textContent = `…and ${left} more formula${left === 1 ? "" : "s"}: see the program output.`;
      tail.push(more);
    }
    if (commands.length === 0) {
      const none = document.createElement("p");
      none.className = "note";
      none.textContent = "No formula echoed yet: end a command with ;";
      tail.push(none);
    }
    holder.replaceChildren(...tail);
    const batch = (from) => {
      if (generation !== cardgeneration) return; // a newer result has taken the panel
      const made = commands.slice(from, from + cardsatonce).map((c, i) => card(c, from + i));
      const first = holder.querySelector(":scope > p.note");
      for (const { article } of made) holder.insertBefore(article, first);
      for (let i = from; i < from + made.length; ++i) showdecision(i);
      // Drawn once in place, where the panel's width is known.
      for (const { draw } of made) if (draw) draw();
      if (from + cardsatonce < commands.length) setTimeout(() => batch(from + cardsatonce), 0);
    };
    batch(0);
  }

  function showtrace(result) {
    const note = $("trace-note");
    const trace = $("trace");
    if (result.trace === undefined) {
      note.textContent = "Choose a trace level to see the parser's states, shifts, reductions and recovery.";
      trace.replaceChildren();
      return;
    }
    note.textContent = `What the parser prints at trace level ${requested.tracelevel}` +
      `${result.tracecut ? ": it is long, and only its beginning is shown here." : "."}`;
    trace.replaceChildren(...longtext(result.trace, result.tracecut, () => whole("trace"), "the trace"));
  }

  // ---------------------------------------------------------------------------------------
  // The link: ?f= holds the session.

  function linkfor(text, level) {
    const url = new URL(location.href);
    const query = [];
    if (text) query.push(`f=${encodeURIComponent(text)}`);
    if (level !== "0") query.push(`trace=${level}`);
    url.search = query.length ? `?${query.join("&")}` : "";
    url.hash = "";
    return url;
  }

  function keeplink() {
    // A text that cannot fit is not encoded at all: a pasted benchmark has megabytes.
    const text = sessiontext();
    const url = text.length > linklimit ? null : linkfor(text, tracelevel.value);
    if (url === null || url.href.length > linklimit) {
      history.replaceState(null, "", linkfor("", tracelevel.value).href);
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

  const query = new URLSearchParams(location.search);
  const given = query.get("f");
  setsession(given !== null ? given : example);
  const level = query.get("trace");
  if (level !== null && [...tracelevel.options].some((o) => o.value === level)) {
    tracelevel.value = level;
    if (level !== "0") $("trace-details").open = true;
  }
  keeplink();
  startworker();
  startdecider();
  read();

  session.addEventListener("input", typed);
  session.addEventListener("paste", (event) => inserted(event, event.clipboardData));
  session.addEventListener("drop", (event) => inserted(event, event.dataTransfer));
  session.addEventListener("scroll", syncscroll);
  session.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      read();
    }
  });
  tracelevel.addEventListener("change", () => {
    if (tracelevel.value !== "0") $("trace-details").open = true;
    keeplink();
    read();
  });
  $("copy").addEventListener("click", copylink);
})();
