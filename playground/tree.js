// Draws a formula's tree as SVG from the nodes that the module lists in prefix order
// ([kind, label] or [kind, label, agent]; see playground/formtree.h), in a view that opens
// fitted to its panel and is zoomed and moved with mouse, touch and keys. A large tree opens
// with its subtrees below some depth folded into a "+n" knob, which unfolds them. Everything
// is done in loops rather than by recursion, so that a deep formula cannot exhaust the stack.
"use strict";

const modalTree = (() => {
  const svgns = "http://www.w3.org/2000/svg";
  const charwidth = 8.4;   // of the 14px monospace font of the labels
  const padding = 10;      // inside a node's box, left and right
  const gap = 12;          // between neighbouring subtrees
  const rowheight = 56;
  const boxheight = 26;
  const knobwidth = 44;    // the "+n" that stands for a folded subtree
  const margin = 8;
  // A tree opens with as many levels as keep it at about this many nodes, and at a scale
  // at which its labels can still be read; an unfolded knob shows as many again.
  const opennodes = 120;
  const openlevels = 16;
  const readable = 0.6;
  const viewheight = 420;  // pixels of the panel at most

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

  // Children, depth and subtree size of each node, from the prefix order and operand counts.
  function link(nodes) {
    const children = nodes.map(() => []);
    const depth = new Array(nodes.length).fill(0);
    const open = [];   // nodes still waiting for operands: [index, missing]
    nodes.forEach((node, i) => {
      if (open.length > 0) {
        const top = open[open.length - 1];
        children[top[0]].push(i);
        depth[i] = depth[top[0]] + 1;
        if (--top[1] === 0) open.pop();
      }
      const n = operands[node[0]] || 0;
      if (n > 0) open.push([i, n]);
    });
    const size = new Array(nodes.length).fill(1);
    for (let i = nodes.length - 1; i >= 0; --i) for (const k of children[i]) size[i] += size[k];
    return { children, depth, size };
  }

  // Each subtree gets a band as wide as its label or its shown children side by side,
  // whichever is wider; a node stands centred over its band, so no two labels overlap. A
  // folded node has its knob as its one child. Only the nodes in view are laid out.
  function layout(nodes, tree, folded) {
    const shown = [];
    const todo = [0];
    while (todo.length > 0) {
      const i = todo.pop();
      shown.push(i);
      if (!folded.has(i)) for (let k = tree.children[i].length - 1; k >= 0; --k) todo.push(tree.children[i][k]);
    }
    const own = new Map();
    const band = new Map();
    for (const i of shown) own.set(i, Math.max(label(nodes[i]).length * charwidth + 2 * padding, 30));
    const kids = (i) => (folded.has(i) ? [] : tree.children[i]);
    for (let s = shown.length - 1; s >= 0; --s) {
      const i = shown[s];
      let sum = folded.has(i) ? knobwidth : gap * (kids(i).length - 1);
      for (const k of kids(i)) sum += band.get(k);
      band.set(i, Math.max(own.get(i), kids(i).length || folded.has(i) ? sum : 0));
    }
    const x = new Map();
    const left = new Map([[0, 0]]);
    let maxdepth = 0;
    for (const i of shown) {
      x.set(i, left.get(i) + band.get(i) / 2);
      maxdepth = Math.max(maxdepth, tree.depth[i] + (folded.has(i) ? 1 : 0));
      let sum = gap * (kids(i).length - 1);
      for (const k of kids(i)) sum += band.get(k);
      let at = left.get(i) + (band.get(i) - sum) / 2;
      for (const k of kids(i)) {
        left.set(k, at);
        at += band.get(k) + gap;
      }
    }
    const width = band.get(0) + 2 * margin;
    const height = (maxdepth + 1) * rowheight - (rowheight - boxheight) + 2 * margin;
    return { shown, own, x, width, height };
  }

  // The nodes to fold when the tree opens in a panel `panelwidth` wide: none if it all fits,
  // else those at the deepest depth up to which the tree has no more than `opennodes` nodes
  // and is no wider than the panel at a readable scale, but at least the root's children.
  function foldfor(nodes, tree, panelwidth, below = 0) {
    const base = tree.depth[below];
    const inside = [];
    const todo = [below];
    while (todo.length > 0) {
      const i = todo.pop();
      inside.push(i);
      for (const k of tree.children[i]) todo.push(k);
    }
    const atdepth = (d) => inside.filter((i) => tree.depth[i] - base === d && tree.children[i].length > 0);
    let deepest = 0;
    for (const i of inside) deepest = Math.max(deepest, tree.depth[i] - base);
    const count = new Array(deepest + 1).fill(0);
    for (const i of inside) count[tree.depth[i] - base]++;
    let within = 0;
    let chosen = deepest;
    for (let d = 0; d <= deepest; ++d) {
      within += count[d];
      if ((within > opennodes || d > openlevels) && d > 1) {
        chosen = d - 1;
        break;
      }
    }
    for (;;) {
      const folded = new Set(chosen < deepest ? atdepth(chosen) : []);
      if (chosen <= 1 || layoutwidth(nodes, tree, folded, below) * readable <= panelwidth) return folded;
      --chosen;
    }
  }

  function layoutwidth(nodes, tree, folded, below) {
    if (below !== 0) return 0; // an unfolded subtree is shown in the view as it is
    return layout(nodes, tree, folded).width;
  }

  function element(name, attributes) {
    const e = document.createElementNS(svgns, name);
    for (const [key, value] of Object.entries(attributes)) e.setAttribute(key, value);
    return e;
  }

  // The drawing of what `folded` leaves in view, into the group `g`.
  function render(g, nodes, tree, folded, shape, unfold) {
    const top = (i) => margin + tree.depth[i] * rowheight;
    const cx = (i) => margin + shape.x.get(i);
    const edges = element("g", { class: "edges" });
    const boxes = element("g", { class: "nodes" });
    for (const i of shape.shown) {
      if (folded.has(i)) {
        const y = top(i) + rowheight;
        edges.appendChild(element("line", {
          class: "to-knob", x1: cx(i), y1: top(i) + boxheight, x2: cx(i), y2: y,
        }));
        const knob = element("g", {
          class: "knob", tabindex: 0, role: "button", "data-node": i,
          "aria-label": `Show the ${tree.size[i] - 1} nodes below ${description(nodes[i])}`,
        });
        const hint = element("title", {});
        hint.textContent = `${tree.size[i] - 1} more nodes: click to show them`;
        knob.appendChild(hint);
        knob.appendChild(element("rect", {
          x: cx(i) - knobwidth / 2, y, width: knobwidth, height: boxheight - 4, rx: 11,
        }));
        const text = element("text", { x: cx(i), y: y + (boxheight - 4) / 2 });
        text.textContent = `+${tree.size[i] - 1}`;
        knob.appendChild(text);
        knob.addEventListener("click", (event) => {
          event.stopPropagation();
          unfold(i);
        });
        knob.addEventListener("keydown", (event) => {
          if (event.key === "Enter" || event.key === " ") {
            event.preventDefault();
            event.stopPropagation();
            unfold(i);
          }
        });
        boxes.appendChild(knob);
      } else {
        for (const k of tree.children[i])
          edges.appendChild(element("line", {
            x1: cx(i), y1: top(i) + boxheight, x2: cx(k), y2: top(k),
          }));
      }
      const node = nodes[i];
      const box = element("g", { class: `node kind-${node[0]}`, "data-node": i });
      const hint = element("title", {});
      hint.textContent = description(node);
      box.appendChild(hint);
      box.appendChild(element("rect", {
        x: cx(i) - shape.own.get(i) / 2, y: top(i), width: shape.own.get(i), height: boxheight,
        rx: node[0] === "v" || node[0] === "c" ? 13 : 4,
      }));
      const text = element("text", { x: cx(i), y: top(i) + boxheight / 2 });
      text.textContent = label(node);
      box.appendChild(text);
      boxes.appendChild(box);
    }
    g.replaceChildren(edges, boxes);
  }

  // A view of the tree for a panel as wide as `holder`, which it is put into. `title` names
  // the picture for assistive technology.
  function view(nodes, title, holder) {
    const tree = link(nodes);
    const panelwidth = Math.max(holder.clientWidth, 200);
    let folded = foldfor(nodes, tree, panelwidth);
    let shape = null;
    // What the panel shows, in the drawing's own units.
    const box = { x: 0, y: 0, width: 1, height: 1 };

    const figure = document.createElement("div");
    figure.className = "tree-view";
    const tools = document.createElement("div");
    tools.className = "tree-tools";
    const button = (text, name, action) => {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = text;
      b.setAttribute("aria-label", name);
      b.title = name;
      b.addEventListener("click", action);
      tools.append(b);
      return b;
    };
    const hint = document.createElement("span");
    hint.className = "note";
    hint.textContent = "Drag to move; Ctrl+wheel or pinch to zoom; keys: arrows, + − 0.";
    const svg = element("svg", { class: "tree", role: "img", tabindex: 0 });
    svg.setAttribute("aria-label", `${title}. Arrow keys move it, + and − zoom, 0 fits it.`);
    const heading = element("title", {});
    heading.textContent = title;
    const g = element("g", {});
    svg.append(heading, g);
    figure.append(tools, svg);
    holder.replaceChildren(figure);

    const size = () => ({ width: svg.clientWidth || panelwidth, height: svg.clientHeight || viewheight });
    // Whether the view is as fit() left it: then a change of the panel's size fits it again.
    let fitted = false;
    const apply = () => {
      fitted = false;
      svg.setAttribute("viewBox", `${box.x} ${box.y} ${box.width} ${box.height}`);
    };

    // The whole drawing in the panel, not enlarged beyond its own size; where it would come
    // out too small to read, the root stays at the top in the middle and the rest is a move
    // away.
    function fit() {
      const { width, height } = size();
      let scale = Math.min(1, width / shape.width, height / shape.height);
      if (scale < readable) scale = Math.min(readable, width / Math.min(shape.width, width / readable));
      box.width = width / scale;
      box.height = height / scale;
      const rootx = margin + shape.x.get(0);
      box.x = shape.width * scale <= width ? (shape.width - box.width) / 2 : rootx - box.width / 2;
      box.y = shape.height * scale <= height ? (shape.height - box.height) / 2 : 0;
      apply();
      fitted = true;
    }

    function zoom(factor, px, py) {
      const { width, height } = size();
      const scale = width / box.width;
      const next = Math.min(4, Math.max(0.02, scale * factor));
      // The point under (px, py) stays where it is.
      const ux = box.x + (px === undefined ? 0.5 : px / width) * box.width;
      const uy = box.y + (py === undefined ? 0.5 : py / height) * box.height;
      const fx = (ux - box.x) / box.width;
      const fy = (uy - box.y) / box.height;
      box.width = width / next;
      box.height = height / next;
      box.x = ux - fx * box.width;
      box.y = uy - fy * box.height;
      apply();
    }

    // Moves the view by (dx, dy) pixels of the panel.
    function pan(dx, dy) {
      const scale = size().width / box.width;
      box.x -= dx / scale;
      box.y -= dy / scale;
      apply();
    }

    function draw() {
      shape = layout(nodes, tree, folded);
      render(g, nodes, tree, folded, shape, unfold);
      svg.dataset.shown = String(shape.shown.length);
      svg.dataset.folded = String(folded.size);
    }

    // Shows the nodes below the folded node `i`, as many levels of them as the opening
    // shows of a tree; the node stays where it was on the screen.
    function unfold(i) {
      const before = margin + shape.x.get(i) - box.x;
      folded.delete(i);
      for (const k of foldfor(nodes, tree, panelwidth, i)) folded.add(k);
      draw();
      box.x = margin + shape.x.get(i) - before;
      apply();
      const again = g.querySelector(`g.node[data-node="${i}"]`);
      if (again) svg.focus({ preventScroll: true });
    }

    button("+", "Zoom in", () => zoom(1.25));
    button("−", "Zoom out", () => zoom(0.8));
    button("Fit", "Fit the tree to the panel", fit);
    button("Unfold all", "Show every node", () => {
      folded = new Set();
      draw();
      fit();
    }).hidden = folded.size === 0;
    tools.append(hint);

    // The mouse and touch: one pointer moves, two pinch.
    const pointers = new Map();
    let pinch = null;
    svg.addEventListener("pointerdown", (event) => {
      if (event.target.closest && event.target.closest(".knob")) return;
      try {
        svg.setPointerCapture(event.pointerId);
      } catch {
        // A pointer that the browser no longer tracks: the moves still come to the view.
      }
      pointers.set(event.pointerId, { x: event.clientX, y: event.clientY });
      pinch = null;
    });
    svg.addEventListener("pointermove", (event) => {
      const last = pointers.get(event.pointerId);
      if (!last) return;
      const now = { x: event.clientX, y: event.clientY };
      if (pointers.size === 1) {
        pan(now.x - last.x, now.y - last.y);
      } else if (pointers.size === 2) {
        const [a, b] = [...pointers.entries()].map(([id, p]) => (id === event.pointerId ? now : p));
        const distance = Math.hypot(a.x - b.x, a.y - b.y);
        const rect = svg.getBoundingClientRect();
        if (pinch && pinch > 0) zoom(distance / pinch, (a.x + b.x) / 2 - rect.left, (a.y + b.y) / 2 - rect.top);
        pinch = distance;
      }
      pointers.set(event.pointerId, now);
    });
    const release = (event) => {
      pointers.delete(event.pointerId);
      pinch = null;
    };
    svg.addEventListener("pointerup", release);
    svg.addEventListener("pointercancel", release);
    // A plain wheel scrolls the page on; with Ctrl (a touchpad's pinch comes so too) it zooms.
    svg.addEventListener("wheel", (event) => {
      if (!event.ctrlKey) return;
      event.preventDefault();
      const rect = svg.getBoundingClientRect();
      zoom(Math.exp(-event.deltaY / 300), event.clientX - rect.left, event.clientY - rect.top);
    }, { passive: false });
    svg.addEventListener("keydown", (event) => {
      const step = 60;
      const keys = {
        ArrowLeft: () => pan(step, 0), ArrowRight: () => pan(-step, 0),
        ArrowUp: () => pan(0, step), ArrowDown: () => pan(0, -step),
        "+": () => zoom(1.25), "=": () => zoom(1.25), "-": () => zoom(0.8), "0": fit,
      };
      if (event.target !== svg || event.ctrlKey || event.metaKey || event.altKey) return;
      const action = keys[event.key];
      if (!action) return;
      event.preventDefault();
      action();
    });

    let lastwidth = 0;
    new ResizeObserver(() => {
      if (fitted && svg.clientWidth > 0 && svg.clientWidth !== lastwidth) fit();
      lastwidth = svg.clientWidth;
    }).observe(svg);

    draw();
    svg.style.height = `${Math.min(viewheight, Math.max(120, shape.height * Math.max(readable,
      Math.min(1, panelwidth / shape.width))))}px`;
    fit();
    return svg;
  }

  return { view, label, description };
})();
