// Draws a formula's tree as SVG from the nodes that the module lists in prefix order
// ([kind, label] or [kind, label, agent]; see playground/formtree.h). Everything is done in
// loops rather than by recursion, so that a deep formula cannot exhaust the call stack.
"use strict";

const modalTree = (() => {
  const svgns = "http://www.w3.org/2000/svg";
  const charwidth = 8.4;   // of the 14px monospace font of the labels
  const padding = 10;      // inside a node's box, left and right
  const gap = 12;          // between neighbouring subtrees
  const rowheight = 56;
  const boxheight = 26;
  const margin = 8;

  const operands = { v: 0, c: 0, u: 1, m: 1, b: 2 };
  const names = {
    "&": "conjunction", "|": "disjunction", "->": "implication", "<->": "equivalence",
    "~": "negation", "[]": "box", "<>": "diamond",
  };

  function label(node) {
    const [kind, text, agent] = node;
    if (kind === "m") return text === "[]" ? `[${agent}]` : `<${agent}>`;
    return text;
  }

  function description(node) {
    const [kind, text, agent] = node;
    switch (kind) {
      case "v": return `variable ${text}`;
      case "c": return `constant ${text}`;
      case "m": return `${names[text] || text} of agent ${agent}`;
      default: return names[text] || text;
    }
  }

  // Children of each node, from the prefix order and the operand counts.
  function link(nodes) {
    const children = nodes.map(() => []);
    const open = [];   // nodes still waiting for operands: [index, missing]
    nodes.forEach((node, i) => {
      if (open.length > 0) {
        const top = open[open.length - 1];
        children[top[0]].push(i);
        if (--top[1] === 0) open.pop();
      }
      const n = operands[node[0]] || 0;
      if (n > 0) open.push([i, n]);
    });
    return children;
  }

  // Each subtree gets a band as wide as its label or its children side by side, whichever is
  // wider; a node stands centred over its band, so no two labels can overlap.
  function layout(nodes) {
    const children = link(nodes);
    const own = nodes.map((node) => Math.max(label(node).length * charwidth + 2 * padding, 30));
    const band = own.slice();
    for (let i = nodes.length - 1; i >= 0; --i) {
      const kids = children[i];
      if (kids.length === 0) continue;
      let sum = gap * (kids.length - 1);
      for (const k of kids) sum += band[k];
      band[i] = Math.max(band[i], sum);
    }
    const left = new Array(nodes.length).fill(0);
    const depth = new Array(nodes.length).fill(0);
    const x = new Array(nodes.length).fill(0);
    let maxdepth = 0;
    for (let i = 0; i < nodes.length; ++i) {
      x[i] = left[i] + band[i] / 2;
      const kids = children[i];
      let sum = gap * (kids.length - 1);
      for (const k of kids) sum += band[k];
      let at = left[i] + (band[i] - sum) / 2;
      for (const k of kids) {
        left[k] = at;
        depth[k] = depth[i] + 1;
        at += band[k] + gap;
      }
      maxdepth = Math.max(maxdepth, depth[i]);
    }
    return { children, own, x, depth, width: nodes.length ? band[0] : 0, maxdepth };
  }

  function element(name, attributes) {
    const e = document.createElementNS(svgns, name);
    for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, value);
    return e;
  }

  // An <svg> element for the nodes; `title` names it for assistive technology.
  function draw(nodes, title) {
    const shape = layout(nodes);
    const width = shape.width + 2 * margin;
    const height = (shape.maxdepth + 1) * rowheight - (rowheight - boxheight) + 2 * margin;
    const svg = element("svg", {
      class: "tree", role: "img", width, height, viewBox: `0 0 ${width} ${height}`,
    });
    const heading = element("title", {});
    heading.textContent = title;
    svg.appendChild(heading);
    const top = (i) => margin + shape.depth[i] * rowheight;
    const cx = (i) => margin + shape.x[i];

    const edges = element("g", { class: "edges" });
    shape.children.forEach((kids, i) => {
      for (const k of kids)
        edges.appendChild(element("line", {
          x1: cx(i), y1: top(i) + boxheight, x2: cx(k), y2: top(k),
        }));
    });
    svg.appendChild(edges);

    nodes.forEach((node, i) => {
      const g = element("g", { class: `node kind-${node[0]}` });
      const hint = element("title", {});
      hint.textContent = description(node);
      g.appendChild(hint);
      g.appendChild(element("rect", {
        x: cx(i) - shape.own[i] / 2, y: top(i), width: shape.own[i], height: boxheight,
        rx: node[0] === "v" || node[0] === "c" ? 13 : 4,
      }));
      const text = element("text", { x: cx(i), y: top(i) + boxheight / 2 });
      text.textContent = label(node);
      g.appendChild(text);
      svg.appendChild(g);
    });
    return svg;
  }

  return { draw, label, description };
})();
