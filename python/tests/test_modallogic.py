"""The Python module as its users call it, and every example of it in README.md and docs/."""

import os
import pathlib
import re
import subprocess
import sys

import pytest

import modallogic
from modallogic import Formula, ModalSyntaxError, parse


def one(text, notation="modal"):
    formulas = parse(text, notation)
    assert len(formulas) == 1, formulas
    return formulas[0]


def describe(f):
    """Every node from the top, left to right, as kind, name or agent."""
    parts = []
    todo = [f]
    while todo:
        g = todo.pop()
        parts.append(g.kind if g.name is None and g.agent is None
                     else f"{g.kind}:{g.name}" if g.name is not None else f"{g.kind}:{g.agent!r}")
        todo.extend(reversed(g.children))
    return " ".join(parts)


def test_kinds_children_names_and_agents():
    f = one("~p & (TRUE | FALSE) -> ([a]q <-> <3>r | []s)")
    assert describe(f) == ("imp and not var:p or true false equiv box:'a' var:q "
                           "or dia:3 var:r box:1 var:s")
    assert isinstance(f.children, tuple) and len(f.children) == 2
    assert all(isinstance(c, Formula) for c in f.children)
    assert one("p").children == ()
    assert one("p").agent is None and one("[a]p").name is None
    # A name that looks like a number but is none the modal language writes stays a name.
    for name in ("#007", "#4294967296"):
        box = '{"op":"box","agent":"%s","args":[{"op":"var","name":"p"}]}' % name
        assert one(box, "json").agent == name
    assert one('{"op":"box","agent":4294967295,"args":[{"op":"var","name":"p"}]}',
               "json").agent == 4294967295


def test_text_in_every_notation():
    f = one("~[a](p -> <2>q)")
    assert str(f) == "~[a](p -> <2>q)"
    assert repr(f) == "<Formula ~[a](p -> <2>q)>"
    assert f.to("prefix") == "~( [ a ]( ->( p, < #2 >( q ) ) ) )"
    assert f.to("unicode") == "¬[a](p → ⟨2⟩q)"
    assert f.to("json").startswith('{"op":"not"')
    for notation in ("latex", "tptp", "dot", "fol", "intohylo"):
        assert f.to(notation)
    assert f.to("modal") == "~[a](p -> <2>q);"
    assert one("[a]p").to("intohylo") == "begin\n[a]p;\nend"
    with pytest.raises(ValueError):
        f.to("nonsense")
    with pytest.raises(ValueError, match="agent 'a'"):
        f.to("lwb")


def test_equality_and_hash_follow_the_structure():
    assert one("(p & q)") == one("p&q") and hash(one("(p & q)")) == hash(one("p&q"))
    assert one("[]p") == one("[1]p")
    distinct = ["p", "q", "~p", "p & q", "q & p", "p | q", "[a]p", "[b]p", "<a>p", "TRUE",
                "(p & q) & r", "p & (q & r)"]
    assert len({one(t) for t in distinct}) == len(distinct)
    assert one("p") != "p" and not (one("p") == 1)


def test_nnf():
    assert one("~(p -> [a]q)").nnf() == one("p & <a>~q")
    assert str(one("~(p <-> q)").nnf()) == "~p & q | p & ~q"


def test_one_formula_needs_no_semicolon_and_sessions_work():
    assert str(one("p & [a]q")) == "p & [a]q"
    texts = [str(f) for f in parse("$x = p -> q;\nNNF(~$x);\n$x & r;\nRETURN s; t;")]
    assert texts == ["p & ~q", "(p -> q) & r", "s"]
    assert parse("") == [] and parse("// nothing\n") == []


def test_other_notations():
    assert one("tff(k, axiom, p & {$box} @ (q)).", "tptp") == one("p & []q")
    assert one("box p -> dia q;", "lwb") == one("[]p -> <>q")
    assert one("□p → ◇q", "unicode") == one("[]p -> <>q")
    assert one("&( p, [ #1 ]( q ) )", "prefix") == one("p & []q")
    with pytest.raises(ValueError):
        parse("p", "dot")


def test_syntax_errors_carry_their_places():
    with pytest.raises(ModalSyntaxError) as caught:
        parse("p;\n(p & ) | q;\n$y;")
    e = caught.value
    assert isinstance(e, ValueError)
    assert (e.line, e.column, e.message) == (2, 6, "expected a formula after '&'")
    assert str(e) == "line 2, column 6: expected a formula after '&'"
    assert [(x.line, x.column, x.message) for x in e.errors] == [
        (2, 6, "expected a formula after '&'"), (3, 1, "undefined meta-variable $y")]
    with pytest.raises(ModalSyntaxError) as caught:
        parse("p & ")
    assert (caught.value.line, caught.value.column) == (1, 5)
    with pytest.raises(ModalSyntaxError) as caught:
        parse("tff(a, axiom, p & ).", "tptp")
    assert caught.value.line == 1 and caught.value.message


DEPTH = 100000


@pytest.mark.parametrize("shape", [("~[a](", ")"), ("(p -> ", ")"), ("(", " & p)")])
def test_deep_formulas(shape):
    """Nothing recurses on the engine's side: every call works 10^5 levels deep."""
    opening, closing = shape
    text = opening * DEPTH + "q" + closing * DEPTH
    f = one(text)
    assert f == one(text) and hash(f) == hash(one(text))
    assert one(str(f)) == f
    for notation in ("prefix", "infix", "unicode", "latex", "tptp", "dot", "json", "fol"):
        assert f.to(notation)
    assert f.nnf().nnf() == f.nnf()
    assert f.decide("satisfiable").answer == "yes" and f.decide().answer == "no"
    # Down the deep path, one level at a time.
    g, levels = f, 0
    while g.children:
        g, levels = max(g.children, key=lambda c: len(c.children)), levels + 1
    assert levels >= DEPTH
    del f, g


def test_deep_formula_in_a_fresh_interpreter():
    """A crash would take the interpreter with it: run it in one of its own."""
    code = ("import modallogic; f = modallogic.parse('~' * 100000 + '(' * 100000 + 'p' + "
            "')' * 100000)[0]; print(f.nnf().kind, len(str(f)))")
    run = subprocess.run([sys.executable, "-c", code], capture_output=True, text=True,
                         timeout=120)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == ["var", str(100000 + 1)]


def documented_examples():
    """Every python block of README.md and docs/*.md with the text block right after it: what
    the program prints."""
    source = pathlib.Path(os.environ["MODAL_SOURCE_DIR"])
    pattern = re.compile(r"^```python\n(.*?)^```\n\n(?:prints\n\n)?```text\n(.*?)^```$", re.M | re.S)
    examples = []
    for doc in [source / "README.md", *sorted((source / "docs").glob("*.md"))]:
        text = doc.read_text()
        for found in pattern.finditer(text):
            line = text.count("\n", 0, found.start()) + 1
            examples.append(pytest.param(found.group(1), found.group(2),
                                         id=f"{doc.relative_to(source)}:{line}"))
    return examples


def test_some_example_is_documented():
    assert documented_examples(), "no python example with its output in README.md or docs"


@pytest.mark.parametrize("program, printed", documented_examples())
def test_documented_example(program, printed):
    run = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True,
                         timeout=60)
    assert run.returncode == 0, run.stderr
    assert run.stdout == printed


def holds(f, model, world):
    """Whether f is true at world of model, as the model's dict says; by recursion, for the
    small formulas of the tests."""
    agent = {1: "#1"}.get(f.agent, f"#{f.agent}" if isinstance(f.agent, int) else f.agent)
    successors = [v for u, v in model["edges"].get(agent, []) if u == world]
    value = {
        "var": lambda: f.name in model["true"][world],
        "true": lambda: True,
        "false": lambda: False,
        "not": lambda: not holds(f.children[0], model, world),
        "and": lambda: all(holds(c, model, world) for c in f.children),
        "or": lambda: any(holds(c, model, world) for c in f.children),
        "imp": lambda: not holds(f.children[0], model, world) or holds(f.children[1], model, world),
        "equiv": lambda: holds(f.children[0], model, world) == holds(f.children[1], model, world),
        "box": lambda: all(holds(f.children[0], model, v) for v in successors),
        "dia": lambda: any(holds(f.children[0], model, v) for v in successors),
    }
    return value[f.kind]()


@pytest.mark.parametrize("text, valid", [
    ("[a](p -> q) -> ([a]p -> [a]q)", True),
    ("p | ~p", True),
    ("<3>TRUE | [3]FALSE", True),
    ("[a]p -> p", False),
    ("[a]p -> [b]p", False),
    ("<>p & <>q -> <>(p & q)", False),
    ("[](p & q) <-> []p & []q", True),
])
def test_decide(text, valid):
    f = one(text)
    d = f.decide()
    assert d.answer == ("yes" if valid else "no"), d
    if valid:
        assert d.model is None
        assert f.decide("satisfiable").answer == "yes"
    else:
        assert not holds(f, d.model, d.model["root"])
    sat = modallogic.parse(f"~({text})")[0].decide("satisfiable")
    assert sat.answer == ("no" if valid else "yes")
    if not valid:
        assert not holds(f, sat.model, sat.model["root"])
    with pytest.raises(ValueError):
        f.decide("provable")
