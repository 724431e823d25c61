#!/usr/bin/env python3
"""Times each of modalfmt's writers against its prefix writer, on the same formulas.

    bench/writers.py [--shared ../shared] [--work build-release/bench]
                     [--program build-release/modalfmt]
                     [--runs 7] [--files mixed,wide,nnf,lwb,deep] [--to dot,fol]
                     [--nnf] [--callgrind]

Makes the inputs (shared/bench/gen.py) in the work folder unless they are there, then runs
`modalfmt --to=W FILE` for every writer W and `modalfmt --to=prefix FILE`, all of them in
turn in each round, so that a change of the machine's load falls on every command alike,
and prints the median CPU time (user + sys) of each and its ratio to prefix's. tptp and fol
write each formula to a file of its own (`-o DIR`): they are set against
`--to=prefix -o DIR` (the column "/ prefix -o") and against prefix to standard output. Each
command that writes files starts from an empty folder, emptied outside the time measured.
No command stops at a limit of its output (`--max-output=0`); with --nnf every command
writes the normal forms (`--nnf`). With --callgrind it counts
instructions with valgrind instead, which a noisy machine does not disturb; a count is from
one run.

A file of the inputs has formulas that some writers refuse (lwb has no named agents) and
meta-variables that it never defines: modalfmt then exits with 1, and that run counts as well.
"""

import os
import shutil
import statistics
import sys
import tempfile

import benchtools

# Writers to standard output, and those whose formulas each go to a file of their own.
STREAMED = ["infix", "unicode", "latex", "modal", "json", "dot", "lwb", "intohylo"]
FILED = ["tptp", "fol"]
# A refused formula or an undefined meta-variable is an input error.
ACCEPTED = (0, 1)


def commands(writers, path, folder, nnf):
    """{name: (arguments, folder that it writes or None)} for the writers and the prefix
    commands that they are set against."""
    # dot writes ten times the bytes of prefix, and would stop at the default limit.
    extra = ["--max-output=0"] + (["--nnf"] if nnf else [])
    made = {"prefix": (["--to=prefix", path] + extra, None)}
    for w in writers:
        if w in FILED:
            out = os.path.join(folder, w)
            made[w] = (["--to=" + w, path, "-o", out + "/"] + extra, out)
    if any(w in FILED for w in writers):
        # The slash makes it a folder for prefix too.
        out = os.path.join(folder, "prefix-o")
        made["prefix -o"] = (["--to=prefix", path, "-o", out + "/"] + extra, out)
    for w in writers:
        if w not in FILED:
            made[w] = (["--to=" + w, path] + extra, None)
    return made


def measure(program, arguments, out, scratch, callgrind):
    if out is not None:
        shutil.rmtree(out, ignore_errors=True)
    if callgrind:
        return benchtools.instructions(program, arguments, scratch, ACCEPTED) / 1e9
    return benchtools.cpu_time(program, arguments, ACCEPTED)


def table(header, rows):
    print("| " + " | ".join(header) + " |")
    print("|---|" + "---:|" * (len(header) - 1))
    for row in rows:
        print("| " + " | ".join(row) + " |")


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = benchtools.arguments(__doc__, root)
    ap.set_defaults(runs=7)
    ap.add_argument("--to", default=",".join(STREAMED + FILED),
                    help="the writers to set against prefix")
    ap.add_argument("--nnf", action="store_true", help="write the normal forms")
    a = ap.parse_args()

    program = os.path.abspath(a.program)
    writers = a.to.split(",")
    unknown = [w for w in writers if w not in STREAMED + FILED]
    if unknown:
        sys.exit("no writer to measure: " + ", ".join(unknown))
    files = a.files.split(",")
    paths = benchtools.inputs(a.shared, os.path.join(a.work, "data-1"), files)
    filed = [w for w in writers if w in FILED]

    os.makedirs(a.work, exist_ok=True)
    medians = {}
    for f, path in zip(files, paths):
        with tempfile.TemporaryDirectory(dir=a.work) as scratch:
            made = commands(writers, path, scratch, a.nnf)
            measured = {name: [] for name in made}
            for _ in range(1 if a.callgrind else a.runs):
                for name, (arguments, out) in made.items():
                    measured[name].append(measure(program, arguments, out, scratch,
                                                  a.callgrind))
        medians[f] = {name: statistics.median(m) for name, m in measured.items()}
        print("%s done" % f, file=sys.stderr, flush=True)

    print("%s, %s%s\n" % ("instructions (10^9)" if a.callgrind else "CPU s",
                          "one run each" if a.callgrind else
                          "median of %d interleaved runs" % a.runs, ", --nnf" if a.nnf else ""))
    table(["command"] + files, [[name] + ["%.3f" % medians[f][name] for f in files]
                                for name in medians[files[0]]])
    print()
    rows = [[w, "prefix"] + ["%.3f" % (medians[f][w] / medians[f]["prefix"]) for f in files]
            for w in writers]
    rows += [[w, "prefix -o"] + ["%.3f" % (medians[f][w] / medians[f]["prefix -o"])
                                 for f in files] for w in filed]
    table(["writer", "against"] + files, rows)
    return 0


if __name__ == "__main__":
    sys.exit(main())
