#!/usr/bin/env python3
"""Times modalfmt's readers of the other notations against its reader of the modal language.

    bench/readers.py [--shared ../shared] [--work build-release/bench]
                     [--program build-release/modalfmt]
                     [--runs 5] [--files mixed,wide,nnf,lwb,deep] [--scale 1] [--callgrind]

Makes the inputs (shared/bench/gen.py) in the work folder unless they are there, and writes
each file's formulas once in every notation: in the modal language itself (--to=infix, one
command per formula, no meta-variables), in unicode, prefix and json by modalfmt, in tptp from
the prefix form (tptp writes one problem to an output), and in lwb and
intohylo by replacing the symbols of the unicode text (LWB numbers its agents, so each named
agent gets a number of its own there). Checks that every notation reads back to what the
modal text gives, then runs `modalfmt --from=NOTATION FILE --to=prefix` on each, the notations
interleaved, and prints the median CPU time (user + sys) of each and its ratio to the modal
reader's. With --callgrind it counts instructions with valgrind instead, which a noisy
machine does not disturb; a count is from one run.
"""

import os
import re
import statistics
import subprocess
import sys
import tempfile

import benchtools

NOTATIONS = ["modal", "tptp", "lwb", "intohylo", "unicode", "prefix", "json"]

TOKEN = re.compile(r"\[[^\]]*\]|⟨[^⟩]*⟩|[A-Za-z][A-Za-z0-9_]*|[¬∧∨→↔⊤⊥□◇]")
LWB_SYMBOLS = {"¬": "~", "∧": "&", "∨": "v", "→": "->", "↔": "<->", "⊤": "true",
               "⊥": "false", "□": "box ", "◇": "dia "}
HYLO_SYMBOLS = {"¬": "~", "∧": "&", "∨": "|", "→": "->", "↔": "<->", "⊤": "true",
                "⊥": "false", "□": "[r1]", "◇": "<r1>"}
# Words that the notation reads as something else than a variable.
LWB_WORDS = {"v", "box", "dia", "true", "false"}
HYLO_WORDS = {"v", "true", "false", "begin", "end", "signature", "down", "A", "E"}


def lwb_line(line, numbers):
    def replace(m):
        t = m.group(0)
        if t in LWB_SYMBOLS:
            return LWB_SYMBOLS[t]
        if t[0] in "[⟨":
            index = t[1:-1]
            if not index.isdigit():
                index = numbers.setdefault(index, str(100 + len(numbers)))
            return ("box" if t[0] == "[" else "dia") + index + " "
        return t + "_" if t in LWB_WORDS else t
    return TOKEN.sub(replace, line)


def hylo_line(line):
    def replace(m):
        t = m.group(0)
        if t in HYLO_SYMBOLS:
            return HYLO_SYMBOLS[t]
        if t[0] in "[⟨":
            index = t[1:-1]
            name = "r" + index if index.isdigit() else index
            return ("[%s]" if t[0] == "[" else "<%s>") % name
        return t + "_" if t in HYLO_WORDS or re.fullmatch(r"[nN][0-9]+", t) else t
    return TOKEN.sub(replace, line)


PREFIX_TOKEN = re.compile(r"<->\(|->\(|[&|~]\(|\[ [^\]]* \]\(|< [^>]* >\(|,|\)|[^\s,()]+")
TPTP_CONNECTIVES = {"&(": " & ", "|(": " | ", "->(": " => ", "<->(": " <=> "}


def tptp_line(line, number):
    """The formula of a line in prefix form as an annotated TPTP formula, token by token, so
    that any depth converts: prefix form is fully parenthesised, as TPTP needs it."""
    out = ["tff(f%d, conjecture, " % number]
    pending = []
    for t in PREFIX_TOKEN.findall(line):
        if t in TPTP_CONNECTIVES:
            out.append("(")
            pending.append(TPTP_CONNECTIVES[t])
        elif t == "~(":
            out.append("~ (")
            pending.append(None)
        elif t[0] in "[<" and t.endswith("("):
            agent = t[2:-3]
            index = agent[1:] if agent.startswith("#") else agent
            if index == "1":
                out.append("{$box} @ (" if t[0] == "[" else "{$dia} @ (")
            else:
                index = index if index.isdigit() or index[0].islower() else "'" + index + "'"
                out.append(("{$box(#%s)} @ (" if t[0] == "[" else "{$dia(#%s)} @ (") % index)
            pending.append(None)
        elif t == ",":
            out.append(pending[-1])
        elif t == ")":
            out.append(")")
            pending.pop()
        elif t in ("TRUE", "FALSE"):
            out.append("$true" if t == "TRUE" else "$false")
        else:
            out.append(t if t[0].islower() else "'" + t + "'")
    out.append(").")
    return "".join(out)


def modalfmt(program, arguments, out):
    with open(out, "wb") as sink:
        proc = subprocess.run([program] + arguments, stdout=sink, stderr=subprocess.PIPE)
    # A meta-variable that the input never defined is an error that writes nothing; the
    # inputs have a few, and the formulas written are the same either way.
    if proc.returncode not in (0, 1):
        sys.exit("modalfmt %s failed: %s" % (" ".join(arguments), proc.stderr.decode()[:2000]))


def write_notations(program, path, folder):
    """The file's formulas in every notation: {notation: path}."""
    base = os.path.join(folder, os.path.basename(path))
    paths = {n: base + "." + n for n in NOTATIONS}
    if all(os.path.exists(p) for p in paths.values()):
        return paths
    modalfmt(program, ["--to=infix", path], paths["modal"] + ".lines")
    with open(paths["modal"] + ".lines", encoding="utf-8") as lines, \
            open(paths["modal"], "w", encoding="utf-8") as out:
        for line in lines:
            out.write(line.rstrip("\n") + ";\n")
    os.remove(paths["modal"] + ".lines")
    # tptp writes one problem to an output: the file of many formulas is made from the prefix
    # form, which is what --from=prefix reads too.
    modalfmt(program, [path], paths["prefix"])
    with open(paths["prefix"], encoding="utf-8") as prefix, \
            open(paths["tptp"], "w", encoding="utf-8") as out:
        for number, line in enumerate(prefix, 1):
            out.write(tptp_line(line, number) + "\n")
    modalfmt(program, ["--to=json", path], paths["json"])
    modalfmt(program, ["--to=unicode", path], paths["unicode"])
    numbers = {}
    with open(paths["unicode"], encoding="utf-8") as unicode, \
            open(paths["lwb"], "w", encoding="utf-8") as lwb, \
            open(paths["intohylo"], "w", encoding="utf-8") as hylo:
        hylo.write("begin\n")
        first = True
        for line in unicode:
            line = line.rstrip("\n")
            lwb.write(lwb_line(line, numbers) + "\n")
            hylo.write(("" if first else ";\n") + hylo_line(line))
            first = False
        hylo.write("\nend\n")
    return paths


def check(program, paths, folder):
    """Every notation reads without an error to as many formulas as the modal text; tptp,
    unicode, prefix and json, which keep every name, to the same ones."""
    outputs = {}
    for n in NOTATIONS:
        out = os.path.join(folder, "check." + n)
        proc = subprocess.run([program, "--from=" + n, paths[n]], stdout=open(out, "wb"),
                              stderr=subprocess.PIPE)
        if proc.returncode != 0:
            sys.exit("--from=%s %s: %s" % (n, paths[n], proc.stderr.decode()[:2000]))
        with open(out, "rb") as f:
            outputs[n] = f.read()
        os.remove(out)
    for n in NOTATIONS:
        same = outputs[n] == outputs["modal"] if n in ("tptp", "unicode", "prefix", "json") else \
            outputs[n].count(b"\n") == outputs["modal"].count(b"\n")
        if not same:
            sys.exit("--from=%s reads %s otherwise than the modal reader" % (n, paths[n]))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = benchtools.arguments(__doc__, root)
    ap.add_argument("--scale", default="1", help="the size of the inputs (gen.py --scale)")
    a = ap.parse_args()

    program = os.path.abspath(a.program)
    files = a.files.split(",")
    data = os.path.join(a.work, "data-" + a.scale)
    benchtools.inputs(a.shared, data, files, a.scale)
    folder = os.path.join(a.work, "notations-" + a.scale)
    os.makedirs(folder, exist_ok=True)

    unit = "instructions (10^9)" if a.callgrind else "CPU s"
    print("| file | " + " | ".join("%s %s" % (n, unit) for n in NOTATIONS) + " | " +
          " | ".join("%s / modal" % n for n in NOTATIONS[1:]) + " |")
    print("|---|" + "---:|" * (2 * len(NOTATIONS) - 1))
    for f in files:
        paths = write_notations(program, os.path.join(data, f + ".txt"), folder)
        check(program, paths, folder)
        measured = {n: [] for n in NOTATIONS}
        with tempfile.TemporaryDirectory() as scratch:
            for _ in range(1 if a.callgrind else a.runs):
                for n in NOTATIONS:
                    arguments = ["--from=" + n, paths[n]]
                    measured[n].append(benchtools.instructions(program, arguments, scratch) / 1e9
                                       if a.callgrind else benchtools.cpu_time(program, arguments))
        med = {n: statistics.median(m) for n, m in measured.items()}
        print("| %s | %s | %s |" % (
            f, " | ".join("%.3f" % med[n] for n in NOTATIONS),
            " | ".join("%.2f" % (med[n] / med["modal"]) for n in NOTATIONS[1:])), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
