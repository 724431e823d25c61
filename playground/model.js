// Draws a Kripke model, as the engine gives it ({ worlds, root, true, edges }; see
// src/decision/kripkemodel.h), as an SVG graph: the worlds in rows by their distance from the
// root, each a circle named w0, w1, ... with the atoms true there beside it, and an arrow for
// each pair of an agent's relation, labelled with the agent.
"use strict";

const modalModel = (() => {
  const svgns = "http://www.w3.org/2000/svg";
  const radius = 17;
  const columnwidth = 130;
  const rowheight = 110;
  const margin = 30;
  const drawnlimit = 60; // worlds; a larger model is described, not drawn
  let drawcount = 0;     // gives each drawing's arrowhead an id of its own

  function element(name, attributes) {
    const e = document.createElementNS(svgns, name);
    for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, value);
    return e;
  }

  // The agent as the formulas write it: [] and <> belong to agent 1.
  function agentname(agent) {
    return agent === "#1" ? "1" : agent.replace(/^#/, "");
  }

  // Rows by breadth-first distance from the root; worlds that it does not reach go last.
  function rows(model) {
    const next = Array.from({ length: model.worlds }, () => []);
    for (const pairs of Object.values(model.edges)) for (const [u, v] of pairs) next[u].push(v);
    const row = new Array(model.worlds).fill(-1);
    row[model.root] = 0;
    const queue = [model.root];
    for (let i = 0; i < queue.length; ++i)
      for (const v of next[queue[i]]) if (row[v] < 0) {
        row[v] = row[queue[i]] + 1;
        queue.push(v);
      }
    const last = Math.max(0, ...row) + 1;
    return row.map((r) => (r < 0 ? last : r));
  }

  // The pairs of all agents, one arrow per ordered pair of worlds with its agents' names.
  function arrows(model) {
    const byPair = new Map();
    for (const [agent, pairs] of Object.entries(model.edges))
      for (const [u, v] of pairs) {
        const key = `${u} ${v}`;
        if (!byPair.has(key)) byPair.set(key, { u, v, agents: [] });
        byPair.get(key).agents.push(agentname(agent));
      }
    return [...byPair.values()];
  }

  // An <svg> of the model, or a note for one too large to draw; `title` names it.
  function draw(model, title) {
    if (model.worlds > drawnlimit) {
      const note = document.createElement("p");
      note.className = "note";
      note.textContent = `A model of ${model.worlds} worlds: too many to draw here.`;
      return note;
    }
    const row = rows(model);
    const inrow = new Map();
    const column = row.map((r) => {
      const c = inrow.get(r) || 0;
      inrow.set(r, c + 1);
      return c;
    });
    const widest = Math.max(...inrow.values());
    const width = widest * columnwidth + 2 * margin;
    const height = (Math.max(...row) + 1) * rowheight + margin;
    const x = (w) => margin + columnwidth / 2 +
      (column[w] + (widest - inrow.get(row[w])) / 2) * columnwidth;
    const y = (w) => margin + radius + row[w] * rowheight;

    const svg = element("svg", {
      class: "model", role: "img", viewBox: `0 0 ${width} ${height}`,
      width: Math.min(width, 640), "data-worlds": model.worlds,
    });
    const heading = element("title", {});
    heading.textContent = title;
    const defs = element("defs", {});
    const marker = element("marker", {
      id: `arrowhead-${drawcount}`, viewBox: "0 0 10 10", refX: 9, refY: 5,
      markerWidth: 7, markerHeight: 7, orient: "auto-start-reverse",
    });
    marker.append(element("path", { d: "M 0 0 L 10 5 L 0 10 z" }));
    defs.append(marker);
    svg.append(heading, defs);
    const head = `url(#arrowhead-${drawcount++})`;

    const pairs = arrows(model);
    const edges = element("g", { class: "edges" });
    for (const { u, v, agents } of pairs) {
      const label = agents.join(", ");
      const group = element("g", { class: "edge", "data-from": u, "data-to": v, "data-agents": label });
      let path;
      let lx;
      let ly;
      if (u === v) {
        // A loop above the world.
        const cx = x(u);
        const cy = y(u) - radius;
        path = `M ${cx - 8} ${cy} C ${cx - 30} ${cy - 45}, ${cx + 30} ${cy - 45}, ${cx + 8} ${cy}`;
        lx = cx;
        ly = cy - 42;
      } else {
        // Bent to one side, so that the arrows of u to v and v to u do not lie on each other.
        const [x1, y1, x2, y2] = [x(u), y(u), x(v), y(v)];
        const length = Math.hypot(x2 - x1, y2 - y1);
        const [dx, dy] = [(x2 - x1) / length, (y2 - y1) / length];
        const bend = pairs.some((p) => p.u === v && p.v === u) ? 18 : 0;
        const [mx, my] = [(x1 + x2) / 2 - dy * bend, (y1 + y2) / 2 + dx * bend];
        path = `M ${x1 + dx * radius} ${y1 + dy * radius} Q ${mx} ${my} ${x2 - dx * radius} ${y2 - dy * radius}`;
        lx = mx - dy * 10;
        ly = my + dx * 10;
      }
      group.append(element("path", { d: path, "marker-end": head }));
      const text = element("text", { x: lx, y: ly });
      text.textContent = label;
      group.append(text);
      edges.append(group);
    }
    svg.append(edges);

    const worlds = element("g", { class: "worlds" });
    for (let w = 0; w < model.worlds; ++w) {
      const atoms = model.true[w] || [];
      const group = element("g", {
        class: `world${w === model.root ? " root" : ""}`, "data-world": w,
        "data-true": atoms.join(" "),
      });
      const hint = element("title", {});
      hint.textContent = `world ${w}${w === model.root ? " (the root)" : ""}: ` +
        (atoms.length ? `${atoms.join(", ")} true` : "every atom false");
      group.append(hint, element("circle", { cx: x(w), cy: y(w), r: radius }));
      const name = element("text", { x: x(w), y: y(w), class: "name" });
      name.textContent = `w${w}`;
      const truth = element("text", { x: x(w), y: y(w) + radius + 14, class: "atoms" });
      truth.textContent = atoms.length ? atoms.join(", ") : "—";
      group.append(name, truth);
      worlds.append(group);
    }
    svg.append(worlds);
    return svg;
  }

  return { draw, agentname };
})();
