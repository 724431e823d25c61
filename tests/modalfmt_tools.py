#!/usr/bin/env python3
"""modalfmt's output checked by the programs that read it.

    modalfmt_tools.py json|dot|latex MODALFMT
    modalfmt_tools.py bench MODALFMT MODALREPL SHARED

json:  every line of --to=json is read back and turned into the prefix form, which must be
       what --to=prefix writes for the same input.
dot:   Graphviz renders every graph of --to=dot, with one node per operator, agent and
       variable and one edge into each node but the root.
latex: KaTeX parses every line of --to=latex, treating any warning as an error.
bench: the benchmark inputs of SHARED/bench/gen.py, made small: --to=infix and --to=unicode
       read back to the prefix form of --to=prefix, which on inputs without errors is what
       modalrepl echoes.

Exits 77, which CTest takes for a skip, when a program it needs is missing.
"""

import json
import os
import random
import shutil
import subprocess
import sys
import tempfile

SKIP = 77

VARIABLES = ["p", "q", "r", "x1", "True", "nnf", "RETURNED", "TRUE1", "a_b", "Q"]
AGENTS = ["a", "b", "bob", "agent_2", "0", "1", "3", "12", "4294967297"]


def formula(rng, depth):
    """A random formula in the input language, every operand in parentheses."""
    pick = rng.randrange(2 if depth <= 0 else 10)
    if pick == 0:
        return rng.choice(VARIABLES)
    if pick == 1:
        return rng.choice(["TRUE", "true", "FALSE", "false", rng.choice(VARIABLES)])
    sub = "(" + formula(rng, depth - 1) + ")"
    if pick in (2, 3):
        return "~" + sub
    if pick in (4, 5):
        agent = rng.choice(AGENTS)
        box = rng.random() < 0.5
        spelling = rng.randrange(3)
        if spelling == 0:
            return ("[]" if box else "<>") + sub
        if spelling == 1:
            return ("[" + agent + "]" if box else "<" + agent + ">") + sub
        return ("[]" if box else "<>") + agent + " " + sub
    op = rng.choice(["&", "|", "->", "<->"])
    return sub + " " + op + " (" + formula(rng, depth - 1) + ")"


def randominput(seed, count=400):
    rng = random.Random(seed)
    lines = []
    for i in range(count):
        f = formula(rng, 1 + i % 7)
        lines.append(("NNF(" + f + ");") if i % 10 == 0 else f + ";")
    return "\n".join(lines) + "\n"


def run(program, arguments, text):
    done = subprocess.run([program] + arguments, input=text.encode(), capture_output=True)
    if done.returncode != 0 or done.stderr:
        sys.exit("%s %s: status %d: %s" % (program, " ".join(arguments), done.returncode,
                                            done.stderr.decode(errors="replace")[:2000]))
    return done.stdout.decode()


def prefix_of_json(value):
    op = value["op"]
    if op == "var":
        return value["name"]
    if op in ("true", "false"):
        return op.upper()
    args = [prefix_of_json(a) for a in value["args"]]
    if op in ("box", "dia"):
        agent = value["agent"]
        name = "#%d" % agent if isinstance(agent, int) else agent
        brackets = "[]" if op == "box" else "<>"
        return "%s %s %s( %s )" % (brackets[0], name, brackets[1], args[0])
    symbol = {"not": "~", "and": "&", "or": "|", "imp": "->", "equiv": "<->"}[op]
    return "%s( %s )" % (symbol, ", ".join(args))


def nodes_of_json(value):
    """Operators, agents and variables of the formula."""
    own = 2 if value["op"] in ("box", "dia") else 1
    return own + sum(nodes_of_json(a) for a in value.get("args", []))


def check_json(modalfmt):
    text = randominput(1)
    prefixes = run(modalfmt, ["--to=prefix"], text).splitlines()
    values = [json.loads(line) for line in run(modalfmt, ["--to=json"], text).splitlines()]
    if len(values) != len(prefixes):
        sys.exit("json: %d values for %d formulas" % (len(values), len(prefixes)))
    for value, expected in zip(values, prefixes):
        if prefix_of_json(value) != expected:
            sys.exit("json: %s read back as %s" % (expected, prefix_of_json(value)))
    print("json: %d values read back to their formulas" % len(values))


def check_dot(modalfmt):
    dot = shutil.which("dot")
    if not dot:
        print("dot: Graphviz is not installed")
        return SKIP
    text = randominput(2)
    graph = run(modalfmt, ["--to=dot"], text)
    values = [json.loads(line) for line in run(modalfmt, ["--to=json"], text).splitlines()]
    rendered = subprocess.run([dot, "-Tsvg"], input=graph.encode(), capture_output=True)
    if rendered.returncode != 0 or rendered.stderr:
        sys.exit("dot: status %d: %s" % (rendered.returncode, rendered.stderr.decode()[:2000]))
    # The whole output is one graph, with a subgraph for each formula.
    svgs = rendered.stdout.decode().split("<svg ")[1:]
    if len(svgs) != 1:
        sys.exit("dot: %d pictures for one graph" % len(svgs))
    svg = svgs[0]
    nodes = sum(nodes_of_json(value) for value in values)
    edges = nodes - len(values)
    if svg.count('class="cluster"') != len(values):
        sys.exit("dot: %d subgraphs drawn for %d formulas" % (svg.count('class="cluster"'), len(values)))
    if svg.count('class="node"') != nodes or svg.count('class="edge"') != edges:
        sys.exit("dot: %d nodes and %d edges drawn, not %d and %d" % (
            svg.count('class="node"'), svg.count('class="edge"'), nodes, edges))
    print("dot: %d formulas rendered in one graph, every node and edge drawn" % len(values))


def check_latex(modalfmt):
    node = shutil.which("node")
    if not node:
        print("latex: node is not installed")
        return SKIP
    checker = os.path.join(os.path.dirname(os.path.abspath(__file__)), "katex_check.js")
    lines = run(modalfmt, ["--to=latex"], randominput(3))
    done = subprocess.run([node, checker], input=lines.encode(), capture_output=True)
    sys.stdout.write(done.stdout.decode())
    sys.stderr.write(done.stderr.decode())
    return done.returncode


UNICODE = [("¬", "~"), ("∧", "&"), ("∨", "|"), ("→", "->"), ("↔", "<->"), ("⊤", "TRUE"),
           ("⊥", "FALSE"), ("□", "[]"), ("◇", "<>"), ("⟨", "<"), ("⟩", ">")]


def from_unicode(text):
    for symbol, ascii in UNICODE:
        text = text.replace(symbol, ascii)
    return text


def as_commands(lines):
    return "".join(line + ";\n" for line in lines.splitlines())


def formatted(modalfmt, notation, text):
    """The output of --to=NOTATION on a benchmark input, and its error lines: these inputs
    have no syntax errors, but some use meta-variables that are never assigned."""
    done = subprocess.run([modalfmt, "--to=" + notation], input=text.encode("latin-1"),
                          capture_output=True)
    errors = [l for l in done.stderr.decode().splitlines() if ": error: " in l]
    wrong = [l for l in errors if "undefined meta-variable" not in l]
    if wrong or done.returncode != (1 if errors else 0):
        sys.exit("bench: status %d: %s" % (done.returncode, wrong[:3]))
    return done.stdout.decode(), errors


def check_bench(modalfmt, modalrepl, shared):
    generator = os.path.join(shared, "bench", "gen.py")
    if not os.path.exists(generator):
        print("bench: %s is not there" % generator)
        return SKIP
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run([sys.executable, generator, folder, "--scale", "0.02"], check=True,
                       stdout=subprocess.DEVNULL)
        for name in sorted(os.listdir(folder)):
            with open(os.path.join(folder, name), "rb") as f:
                text = f.read().decode("latin-1")
            prefixes, errors = formatted(modalfmt, "prefix", text)
            if not errors:
                echoed = subprocess.run([modalrepl], input=text.encode("latin-1"),
                                        capture_output=True).stdout.decode()
                echoes = "".join(l[13:] + "\n" for l in echoed.splitlines()
                                 if l.startswith("    formula: "))
                if echoes != prefixes:
                    sys.exit("bench: %s: prefix differs from what modalrepl echoes" % name)
            for notation, back in (("infix", lambda t: t), ("unicode", from_unicode)):
                written, _ = formatted(modalfmt, notation, text)
                again = run(modalfmt, ["--to=prefix"], as_commands(back(written)))
                if again != prefixes:
                    sys.exit("bench: %s: %s does not read back to the same formulas" % (
                        name, notation))
            print("bench: %s: %d formulas, infix and unicode read back%s" % (
                name, prefixes.count("\n"), "" if errors else ", prefix as modalrepl echoes"))
    return 0


def main():
    mode, modalfmt = sys.argv[1], sys.argv[2]
    if mode == "json":
        return check_json(modalfmt)
    if mode == "dot":
        return check_dot(modalfmt)
    if mode == "latex":
        return check_latex(modalfmt)
    if mode == "bench":
        return check_bench(modalfmt, sys.argv[3], sys.argv[4])
    sys.exit("unknown mode " + mode)


if __name__ == "__main__":
    sys.exit(main() or 0)
