#!/usr/bin/env python3
"""How time and peak memory grow with nesting depth and with the number of commands.

    bench/scaling.py [--program build-release/modalrepl] [--work build-release/scaling] [--runs 3]

Writes inputs of 10^5, 10^6 and 10^7 levels for several nesting shapes, and sessions of 10^4
and 10^7 short commands, runs the program on each (output discarded) and prints the median
CPU time (user + sys) and the peak resident size, with the ratio of each to the smallest size
of its row. Linear time shows as a time ratio near the size ratio; bounded memory as a memory
ratio near 1 for the command sessions.
"""

import argparse
import os
import statistics
import subprocess
import sys

SHAPES = {
    "negations": lambda n: "~" * n + "p;\n",
    "boxes": lambda n: "[a]" * n + "p;\n",
    "diamonds": lambda n: "<>" * n + "p;\n",
    "parentheses": lambda n: "(" * n + "p" + ")" * n + ";\n",
    "right implications": lambda n: "p -> " * n + "q;\n",
    "left conjunctions": lambda n: "p & " * n + "p;\n",
    "normal form": lambda n: "NNF(" + "~[a]" * n + "p);\n",
    "stored and fetched": lambda n: "$x = " + "~" * n + "p; $x & $x;\n",
}
COMMANDS = lambda n: "p & [a]q;\n" * n


def measure(program, path, runs):
    """Median CPU seconds and peak MiB. The peak comes from /usr/bin/time: a child forked from
    this script would start with the script's own resident set."""
    times, peak = [], 0
    for _ in range(runs):
        with open(path, "rb") as inp, open(os.devnull, "wb") as out:
            proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", program], stdin=inp,
                                    stdout=out, stderr=subprocess.PIPE)
            report = proc.stderr.read()
            _, status, usage = os.wait4(proc.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            return None, None
        times.append(usage.ru_utime + usage.ru_stime)
        peak = max(peak, int(report.split()[-1]))
    return statistics.median(times), peak / 1024


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--program", default=os.path.join(root, "build-release", "modalrepl"))
    ap.add_argument("--work", default=os.path.join(root, "build-release", "scaling"))
    ap.add_argument("--runs", type=int, default=3)
    a = ap.parse_args()
    os.makedirs(a.work, exist_ok=True)

    rows = [(name, make, [10**5, 10**6, 10**7]) for name, make in SHAPES.items()]
    rows.append(("short commands", COMMANDS, [10**4, 10**7]))

    print("| input | size | CPU s | time ratio | peak MiB | memory ratio |")
    print("|---|---:|---:|---:|---:|---:|")
    for name, make, sizes in rows:
        base = None
        for n in sizes:
            path = os.path.join(a.work, "%s-%d.txt" % (name.replace(" ", "-"), n))
            if not os.path.exists(path):
                with open(path, "w") as f:
                    f.write(make(n))
            cpu, mib = measure(a.program, path, a.runs)
            if cpu is None:
                print("| %s | %d | fails | | | |" % (name, n), flush=True)
                continue
            if base is None:
                base = (cpu, mib)
            print("| %s | %.0e | %.3f | %.1f | %.1f | %.2f |" % (
                name, n, cpu, cpu / base[0] if base[0] > 0 else 0, mib, mib / base[1]), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
