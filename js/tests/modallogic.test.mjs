// The package as its users call it, imported by its name from the packed tarball installed
// into a folder of its own (see packed.sh); and every example of it in README.md and docs/.

import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { Formula, ModalSyntaxError, parse, session, sessiontext } from "modallogic";

test("a formula's kind, children, name and agent, for every kind", () => {
  const cases = [
    ["p", "var", [], "p", null],
    ["TRUE", "true", [], null, null],
    ["FALSE", "false", [], null, null],
    ["~p", "not", ["p"], null, null],
    ["p & q", "and", ["p", "q"], null, null],
    ["p | q", "or", ["p", "q"], null, null],
    ["p -> q", "imp", ["p", "q"], null, null],
    ["p <-> q", "equiv", ["p", "q"], null, null],
    ["[a]p", "box", ["p"], null, "a"],
    ["<3>p", "dia", ["p"], null, 3],
    ["[]p", "box", ["p"], null, 1],
    ["<>b p", "dia", ["p"], null, "b"],
  ];
  for (const [text, kind, children, name, agent] of cases) {
    const formulas = parse(text);
    assert.equal(formulas.length, 1, text);
    const [f] = formulas;
    assert.ok(f instanceof Formula);
    assert.deepEqual([f.kind, f.children.map(String), f.name, f.agent],
                     [kind, children, name, agent], text);
  }
  // A name that looks like a number but is none the modal language writes stays a name.
  for (const name of ["#007", "#4294967296"]) {
    const [box] = parse(`{"op":"box","agent":"${name}","args":[{"op":"var","name":"p"}]}`, "json");
    assert.equal(box.agent, name);
  }
  assert.throws(() => new Formula(), TypeError);
});

test("texts in every notation, in and out", () => {
  const [f] = parse("~(p -> [a]q)");
  assert.equal(f.toString(), "~(p -> [a]q)");
  assert.equal(f.to("prefix"), "~( ->( p, [ a ]( q ) ) )");
  assert.equal(f.to("unicode"), "¬(p → [a]q)");
  assert.deepEqual(JSON.parse(f.to("json")).op, "not");
  for (const notation of ["modal", "latex", "tptp", "dot", "fol", "intohylo"])
    assert.ok(f.to(notation).length > 0, notation);
  assert.equal(f.to("intohylo"), "begin\n~(p -> [a]q);\nend");
  // lwb numbers its agents: [a] would come out as agent 1's box.
  assert.throws(() => f.to("lwb"), /agent 'a'/);
  assert.equal(parse("~(p -> [2]q)")[0].to("lwb"), "~(p -> box2 q)");
  assert.ok(parse(f.to("prefix"), "prefix")[0].equals(f));
  assert.ok(parse(f.to("json"), "json")[0].equals(f));
  // What each writer writes, the matching reader reads as the same formula.
  assert.ok(parse(f.to("unicode"), "unicode")[0].equals(f));
  assert.ok(parse(f.to("infix"))[0].equals(f));
  // The modal language: a session, whose echoes, RETURN and NNF give the formulas.
  assert.deepEqual(parse("$x = p; $x & q; NNF(~$x); RETURN r; s;").map(String), ["p & q", "~p", "r"]);
  assert.deepEqual(parse("fof(a, axiom, p).", "tptp").map(String), ["p"]);
  assert.throws(() => parse("p", "nonsense"), RangeError);
  assert.throws(() => f.to("nonsense"), RangeError);
  assert.throws(() => parse(42), TypeError);
});

test("normal form, equality and hashing", () => {
  const [f] = parse("~(p <-> [a]q)");
  assert.equal(f.nnf().toString(), "~p & [a]q | p & <a>~q");
  assert.ok(f.nnf() instanceof Formula);
  const [a, b, c] = parse("p & [a]q; (p) & ([a]q); p & [b]q;");
  assert.ok(a.equals(b) && !a.equals(c) && !a.equals("p & [a]q"));
  assert.equal(a.hash(), b.hash());
  // Shared and unshared forms of one formula are one value.
  const [shared] = parse("$x = p | q; $x & $x;");
  const [spelled] = parse("(p | q) & (p | q)");
  assert.ok(shared.equals(spelled) && shared.hash() === spelled.hash());
});

test("syntax errors carry every place and message", () => {
  const cases = [
    ["p;\n(p & ) | q", [[2, 6, "expected a formula after '&'"]]],
    ["p q;\n&;", [[1, 3, "expected a connective or ';' before 'q'"], [2, 1, "expected a formula before '&'"]]],
  ];
  for (const [text, expected] of cases) {
    assert.throws(() => parse(text), ModalSyntaxError);
    try {
      parse(text);
    } catch (e) {
      assert.ok(e instanceof ModalSyntaxError && e instanceof Error);
      assert.equal(e.name, "ModalSyntaxError");
      assert.deepEqual(e.errors.map((x) => [x.line, x.column, x.message]), expected, text);
      assert.deepEqual([e.line, e.column], expected[0].slice(0, 2));
      assert.equal(e.message, `line ${expected[0][0]}, column ${expected[0][1]}: ${expected[0][2]}`);
    }
  }
});

test("formulas 10^5 levels deep work in every call", () => {
  const depth = 100000;
  const [f] = parse("[a]".repeat(depth) + "p");
  let g = f;
  for (let i = 0; i < depth; ++i) g = g.children[0];
  assert.equal(g.name, "p");
  assert.equal(f.to("prefix").length, "[ a ]( ".length * depth + 1 + 2 * depth);
  assert.ok(f.nnf().equals(f));
  assert.ok(parse("~".repeat(depth) + "q")[0].nnf().equals(parse("q")[0]));
  assert.equal(f.decide("satisfiable").answer, "yes");
  assert.equal(f.hash(), parse("[a]".repeat(depth) + "p")[0].hash());
});

test("decide: valid or not, with a countermodel that makes the formula false", () => {
  const proved = parse("[a](p -> q) -> ([a]p -> [a]q)")[0].decide();
  assert.deepEqual([proved.question, proved.answer, proved.model], ["valid", "yes", null]);
  const refuted = parse("[a]p -> p")[0].decide();
  assert.equal(refuted.answer, "no");
  // Checked here on its own: p is false at the root, and [a]p true there.
  const { root, edges } = refuted.model;
  const truth = refuted.model.true;
  assert.ok(!truth[root].includes("p"));
  assert.ok((edges.a || []).filter(([u]) => u === root).every(([, v]) => truth[v].includes("p")));
  assert.equal(parse("p & ~p")[0].decide("satisfiable").answer, "no");
  assert.throws(() => parse("p")[0].decide("maybe"), RangeError);
});

test("sessions as the playground shows them", () => {
  const description = session("p & [a]q;\n(p & ) | q;\n", 1);
  assert.equal(description.commands.length, 2);
  assert.equal(description.commands[0].prefix, "&( p, [ a ]( q ) )");
  assert.deepEqual(description.errors.map((e) => [e.line, e.column]), [[2, 6]]);
  assert.ok(description.output.endsWith("parser returned Session()\n"));
  assert.ok(description.trace.length > 0);
  const long = "$x = p;\n" + "$x = $x & $x;\n".repeat(12) + "$x;\n";
  const cut = session(long);
  assert.ok(cut.commands[0].prefixcut && cut.commands[0].prefix.length <= 2000);
  const whole = sessiontext(long, 0, "prefix", 0);
  assert.equal(whole.cut, false);
  assert.ok(whole.text.startsWith(cut.commands[0].prefix));
  assert.equal(whole.text, parse(long)[0].to("prefix"));
});

// Every js block of README.md and docs/*.md with the text block right after it: what the
// program prints.
function documentedexamples() {
  const source = dirname(process.env.MODALLOGIC_README);
  const docs = existsSync(join(source, "docs"))
    ? readdirSync(join(source, "docs")).filter((f) => f.endsWith(".md")).sort().map((f) => join("docs", f))
    : [];
  const pattern = /^```js\n([\s\S]*?)^```\n\n(?:prints\n\n)?```text\n([\s\S]*?)^```$/gm;
  const examples = [];
  for (const name of ["README.md", ...docs]) {
    const text = readFileSync(join(source, name), "utf8");
    for (const found of text.matchAll(pattern)) {
      const line = text.slice(0, found.index).split("\n").length;
      examples.push({ where: `${name}:${line}`, code: found[1], printed: found[2] });
    }
  }
  return examples;
}

test("every example of the README and docs/ prints what it says", (t) => {
  const examples = documentedexamples();
  assert.ok(examples.length > 0, "no js example with its output in README.md or docs");
  for (const [k, e] of examples.entries()) {
    writeFileSync(`example-${k}.mjs`, e.code);
    t.diagnostic(`running the example of ${e.where}`);
    assert.equal(execFileSync(process.execPath, [`example-${k}.mjs`], { encoding: "utf8" }), e.printed,
      e.where);
  }
});
