#!/usr/bin/env python3
"""Decides the LWB benchmark for K with modalprove and with first-order provers beside it.

    bench/decide.py [--shared ../shared] [--modalprove build-release/modalprove]
                    [--modalfmt build-release/modalfmt] [--limit 60] [--jobs 6]
                    [--provers modalprove,eprover,spass] [--without TECHNIQUES]

Each formula of shared/lwb-k is one run of each prover, `jobs` runs at a time, each with a
wall-clock limit of `limit` seconds and 2 GiB of address space. E and SPASS get modalfmt's
--to=fol translation; modalprove gets the formula itself (with --without, some of its
techniques off). Prints, per family and prover, how many were decided and how many answers
disagree with the file's label (which must be none), then the median and total CPU time
ratio modalprove / peer on the formulas that both decided, the largest peak resident size,
and the CPU time of modalprove for each n of each family.
"""

import argparse
import collections
import concurrent.futures
import os
import resource
import statistics
import subprocess
import sys
import tempfile

GIB = 1 << 30


def limited(seconds):
    def set_limits():
        resource.setrlimit(resource.RLIMIT_AS, (2 * GIB, 2 * GIB))
        resource.setrlimit(resource.RLIMIT_CPU, (int(seconds) + 1, int(seconds) + 1))
    return set_limits


def run(command, seconds):
    """Runs command; returns (stdout, CPU seconds, peak RSS in MiB, timed out)."""
    with tempfile.TemporaryFile() as out:
        p = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL,
                             preexec_fn=limited(seconds))
        timedout = False
        try:
            _, status, usage = os.wait4(p.pid, 0)
        except KeyboardInterrupt:
            p.kill()
            raise
        p.returncode = status
        out.seek(0)
        text = out.read().decode(errors="replace")
        return text, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, timedout


def verdict(prover, text):
    """'p' for provable, 'n' for not, None for undecided."""
    if prover == "modalprove":
        if "SZS status Theorem" in text:
            return "p"
        if "SZS status CounterSatisfiable" in text:
            return "n"
        return None
    if prover == "eprover":
        if "SZS status Theorem" in text:
            return "p"
        if "SZS status CounterSatisfiable" in text:
            return "n"
        return None
    if "Proof found" in text:
        return "p"
    if "Completion found" in text:
        return "n"
    return None


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser()
    ap.add_argument("--shared", default=os.path.join(root, "..", "shared"))
    ap.add_argument("--modalprove", default=os.path.join(root, "build-release", "modalprove"))
    ap.add_argument("--modalfmt", default=os.path.join(root, "build-release", "modalfmt"))
    ap.add_argument("--limit", type=float, default=60)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--provers", default="modalprove,eprover,spass")
    ap.add_argument("--without", default="")
    args = ap.parse_args()
    provers = args.provers.split(",")
    folder = os.path.join(args.shared, "lwb-k")
    work = tempfile.mkdtemp(prefix="decide-")

    tasks = []
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        family = name[:-4]
        path = os.path.join(folder, name)
        formulas = [line.split(": ", 1)[1] for line in open(path) if line[:1].isdigit()]
        fol = subprocess.run([args.modalfmt, "--from=lwb", "--to=fol", path],
                             capture_output=True, text=True, check=True).stdout.splitlines()
        for n, (f, problem) in enumerate(zip(formulas, fol), 1):
            base = os.path.join(work, "%s_%d" % (family, n))
            with open(base + ".lwb", "w") as out:
                out.write(f)
            with open(base + ".p", "w") as out:
                out.write(problem + "\n")
            for prover in provers:
                if prover == "modalprove":
                    command = [args.modalprove, "--from=lwb", "--time-limit=%g" % args.limit,
                               base + ".lwb"]
                    if args.without:
                        command.insert(1, "--without=" + args.without)
                elif prover == "eprover":
                    command = ["eprover", "--auto", "-s", "--cpu-limit=%d" % args.limit,
                               base + ".p"]
                else:
                    command = ["SPASS", "-TPTP", "-TimeLimit=%d" % args.limit, base + ".p"]
                tasks.append((family, n, prover, command))

    results = {}
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        futures = {pool.submit(run, t[3], args.limit): t for t in tasks}
        for future in concurrent.futures.as_completed(futures):
            family, n, prover, _ = futures[future]
            text, cpu, rss, _ = future.result()
            results[(family, n, prover)] = (verdict(prover, text), cpu, rss)

    families = sorted({t[0] for t in tasks})
    print("%-12s" % "family" + "".join("%16s" % p for p in provers))
    totals = collections.Counter()
    wrong = collections.Counter()
    for family in families:
        label = family[-1]
        row = "%-12s" % family
        for p in provers:
            got = [results[(family, n, p)][0] for n in range(1, 22)]
            decided = sum(1 for g in got if g is not None)
            bad = sum(1 for g in got if g is not None and g != label)
            totals[p] += decided
            wrong[p] += bad
            row += "%16s" % ("%d%s" % (decided, " (%d WRONG)" % bad if bad else ""))
        print(row)
    print("%-12s" % "decided" + "".join("%16d" % totals[p] for p in provers))
    print("%-12s" % "wrong" + "".join("%16d" % wrong[p] for p in provers))
    for p in provers:
        rss = max(results[(f, n, p)][2] for f in families for n in range(1, 22))
        print("peak RSS of %s: %.0f MiB" % (p, rss))
    if "modalprove" in provers:
        for p in provers:
            if p == "modalprove":
                continue
            both = [(results[(f, n, "modalprove")][1], results[(f, n, p)][1])
                    for f in families for n in range(1, 22)
                    if results[(f, n, "modalprove")][0] and results[(f, n, p)][0]]
            if both:
                ratios = [max(a, 1e-3) / max(b, 1e-3) for a, b in both]
                print("modalprove / %s on %d formulas both decided: median CPU ratio %.3f, "
                      "total %.2f s / %.2f s" % (p, len(both), statistics.median(ratios),
                                                 sum(a for a, _ in both),
                                                 sum(b for _, b in both)))
        print("CPU seconds of modalprove by n (- for undecided):")
        for f in families:
            cells = []
            for n in range(1, 22):
                v, cpu, _ = results[(f, n, "modalprove")]
                cells.append("%.2f" % cpu if v else "-")
            print("%-12s %s" % (f, " ".join(cells)))
    return 1 if any(wrong.values()) else 0


if __name__ == "__main__":
    sys.exit(main())
