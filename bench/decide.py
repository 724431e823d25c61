#!/usr/bin/env python3
"""Decides a benchmark of K with modalprove and with other provers beside it.

    bench/decide.py [--shared ../shared] [--modalprove build-release/modalprove]
                    [--modalfmt build-release/modalfmt] [--limit 60] [--jobs 6]
                    [--provers modalprove,eprover,spass,konclude] [--suite lwb|3cnf|qbf]
                    [--without TECHNIQUES]

The suites: lwb, the LWB benchmark of shared/lwb-k; 3cnf, random 3CNF_K formulas; qbf,
modal encodings of random QBF (see their functions below). Each formula is one run of each
prover, `jobs` runs at a time, each with a
wall-clock limit of `limit` seconds and 2 GiB of address space. E and SPASS get modalfmt's
--to=fol translation; Konclude, a description-logic reasoner, gets an OWL/XML ontology with
one class equivalent to the negated formula as an ALC concept ([a]F is ObjectAllValuesFrom,
<a>F ObjectSomeValuesFrom) and classifies it with two workers (with one it hangs): the
formula is provable when the class is equivalent to owl:Nothing. modalprove gets the formula
itself (with --without, some of its techniques off). Prints, per family and prover, how many were decided and how many answers
disagree with the file's label (which must be none), then the median and total CPU time
ratio modalprove / peer on the formulas that both decided, the largest peak resident size,
and the CPU time of modalprove for each n of each family.
"""

import argparse
import collections
import concurrent.futures
import json
import os
import random
import resource
import signal
import statistics
import subprocess
import sys
import tempfile
import threading

sys.setrecursionlimit(100000)

GIB = 1 << 30


def limited(seconds):
    def set_limits():
        resource.setrlimit(resource.RLIMIT_AS, (2 * GIB, 2 * GIB))
        # A reasoner with two workers spends CPU time twice as fast: the wall clock decides.
        resource.setrlimit(resource.RLIMIT_CPU, (4 * int(seconds) + 1, 4 * int(seconds) + 1))
        os.setsid()
    return set_limits


def run(command, seconds):
    """Runs command; returns (stdout, CPU seconds, peak RSS in MiB, timed out)."""
    with tempfile.TemporaryFile() as out:
        p = subprocess.Popen(command, stdout=out, stderr=subprocess.DEVNULL,
                             preexec_fn=limited(seconds))
        timedout = []

        def kill():
            timedout.append(True)
            try:
                os.killpg(p.pid, signal.SIGKILL)
            except ProcessLookupError:
                pass
        timer = threading.Timer(seconds + 1, kill)
        timer.start()
        try:
            _, status, usage = os.wait4(p.pid, 0)
        finally:
            timer.cancel()
        p.returncode = status
        out.seek(0)
        text = out.read().decode(errors="replace")
        if timedout:
            text = ""
        return text, usage.ru_utime + usage.ru_stime, usage.ru_maxrss / 1024, bool(timedout)


def concept(f):
    """The OWL/XML class expression of a formula in modalfmt's JSON."""
    op = f["op"]
    if op == "var":
        return '<Class IRI="#%s"/>' % f["name"]
    if op == "true":
        return '<Class abbreviatedIRI="owl:Thing"/>'
    if op == "false":
        return '<Class abbreviatedIRI="owl:Nothing"/>'
    args = [concept(a) for a in f["args"]]
    if op == "not":
        return "<ObjectComplementOf>%s</ObjectComplementOf>" % args[0]
    if op == "and":
        return "<ObjectIntersectionOf>%s%s</ObjectIntersectionOf>" % tuple(args)
    if op == "or":
        return "<ObjectUnionOf>%s%s</ObjectUnionOf>" % tuple(args)
    if op == "imp":
        return "<ObjectUnionOf><ObjectComplementOf>%s</ObjectComplementOf>%s</ObjectUnionOf>" % (
            args[0], args[1])
    if op == "equiv":
        return "<ObjectIntersectionOf>%s%s</ObjectIntersectionOf>" % (
            concept({"op": "imp", "args": f["args"]}),
            concept({"op": "imp", "args": f["args"][::-1]}))
    role = '<ObjectProperty IRI="#r_%s"/>' % f["agent"]
    tag = "ObjectAllValuesFrom" if op == "box" else "ObjectSomeValuesFrom"
    return "<%s>%s%s</%s>" % (tag, role, args[0], tag)


def ontology(f):
    return ('<?xml version="1.0"?>\n<Ontology xmlns="http://www.w3.org/2002/07/owl#" '
            'ontologyIRI="http://example.org/formula">\n'
            '<Prefix name="owl" IRI="http://www.w3.org/2002/07/owl#"/>\n'
            '<Declaration><Class IRI="#F"/></Declaration>\n'
            '<EquivalentClasses><Class IRI="#F"/><ObjectComplementOf>%s</ObjectComplementOf>'
            '</EquivalentClasses>\n</Ontology>\n' % concept(f))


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
    if prover == "konclude":
        if not text:
            return None
        for block in text.split("<EquivalentClasses>")[1:]:
            block = block.split("</EquivalentClasses>")[0]
            if "owl#Nothing" in block and '"#F"' in block:
                return "p"
        return "n" if "</Ontology>" in text else None
    if "Proof found" in text:
        return "p"
    if "Completion found" in text:
        return "n"
    return None


def lwbsuite(shared):
    """(family, n, formula in LWB's notation, label): the LWB benchmark for K."""
    folder = os.path.join(shared, "lwb-k")
    for name in sorted(os.listdir(folder)):
        if name.endswith(".txt"):
            lines = [line.split(": ", 1)[1].strip() for line in open(os.path.join(folder, name))
                     if line[:1].isdigit()]
            for n, f in enumerate(lines, 1):
                yield name[:-4], n, f, name[-5]


def randomclause(rng, variables, depth, modal, agents):
    literals = []
    for _ in range(3):
        if depth > 0 and rng.random() < modal:
            atom = "box%d (%s)" % (rng.randrange(agents) + 1,
                                   randomclause(rng, variables, depth - 1, modal, agents))
        else:
            atom = "p%d" % rng.randrange(variables)
        literals.append(("~" if rng.random() < 0.5 else "") + "(" + atom + ")")
    return " v ".join(literals)


def cnfsuite(seed=1):
    """Random 3CNF_K: clauses of three literals, each modal with probability 1/2 above depth
    0, over 1 or 2 agents, at modal depths 1 and 2 and several numbers of clauses for 3
    variables, and larger ones at depth 2 for 5 variables. The question is whether the
    conjunction is satisfiable, put as the validity of its negation; there is no label, so
    the provers' answers are compared with each other."""
    rng = random.Random(seed)
    settings = [(3, depth, agents, clauses) for depth in (1, 2) for agents in (1, 2)
                for clauses in (10, 20, 30, 40, 60)]
    settings += [(5, 2, agents, clauses) for agents in (1, 2) for clauses in (50, 100, 150)]
    for variables, depth, agents, clauses in settings:
        family = "3cnf_v%d_d%d_m%d_L%d" % (variables, depth, agents, clauses)
        for n in range(1, 6):
            body = " & ".join("(%s)" % randomclause(rng, variables, depth, 0.5, agents)
                              for _ in range(clauses))
            yield family, n, "~(%s)" % body, None


def qbftrue(prefix, clauses, assignment=()):
    i = len(assignment)
    if i == len(prefix):
        return all(any((lit > 0) == assignment[abs(lit) - 1] for lit in c) for c in clauses)
    branches = (qbftrue(prefix, clauses, assignment + (v,)) for v in (False, True))
    return all(branches) if prefix[i] == "A" else any(branches)


def qbfsuite(seed=2):
    """Random QBF with alternating quantifiers, forall first, and 3-literal clauses, encoded
    in K: a world at depth i has two successors, x(i+1) true and false, for a universal and
    one for an existential, the values of x1..xi carry on to every successor, and every world
    at depth n makes the clauses true. The QBF is true exactly when that is satisfiable; the
    label comes from evaluating the QBF by brute force."""
    rng = random.Random(seed)
    for nvars in (4, 8, 12, 16, 20):
        for n in range(1, 11):
            prefix = ["A" if i % 2 == 0 else "E" for i in range(nvars)]
            clauses = [[rng.choice((1, -1)) * rng.randrange(1, nvars + 1) for _ in range(3)]
                       for _ in range(int(0.8 * nvars))]
            parts = []
            for i in range(nvars):
                x = "x%d" % (i + 1)
                level = "dia (%s) & dia (~%s)" % (x, x) if prefix[i] == "A" else "dia true"
                keep = ["(x%d -> box x%d) & (~x%d -> box ~x%d)" % (j, j, j, j)
                        for j in range(1, i + 1)]
                parts.append("box " * i + "(" + " & ".join([level] + keep) + ")")
            matrix = " & ".join("(" + " v ".join(("~" if l < 0 else "") + "x%d" % abs(l)
                                                 for l in c) + ")" for c in clauses)
            parts.append("box " * nvars + "(" + matrix + ")")
            label = "n" if qbftrue(prefix, clauses) else "p"
            yield "qbf_v%02d" % nvars, n, "~(%s)" % " & ".join(parts), label


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser()
    ap.add_argument("--shared", default=os.path.join(root, "..", "shared"))
    ap.add_argument("--modalprove", default=os.path.join(root, "build-release", "modalprove"))
    ap.add_argument("--modalfmt", default=os.path.join(root, "build-release", "modalfmt"))
    ap.add_argument("--limit", type=float, default=60)
    ap.add_argument("--jobs", type=int, default=6)
    ap.add_argument("--provers", default="modalprove,eprover,spass,konclude")
    ap.add_argument("--suite", default="lwb", choices=("lwb", "3cnf", "qbf"))
    ap.add_argument("--without", default="")
    args = ap.parse_args()
    provers = args.provers.split(",")
    work = tempfile.mkdtemp(prefix="decide-")
    suite = {"lwb": lambda: lwbsuite(args.shared), "3cnf": cnfsuite, "qbf": qbfsuite}[args.suite]
    entries = list(suite())
    labels = {(f, n): label for f, n, _, label in entries}
    counts = collections.Counter(f for f, _, _, _ in entries)

    tasks = []
    for family, n, text, _ in entries:
        base = os.path.join(work, "%s_%d" % (family, n))
        with open(base + ".lwb", "w") as out:
            out.write(text + "\n")
        fol = subprocess.run([args.modalfmt, "--from=lwb", "--to=fol", base + ".lwb"],
                             capture_output=True, text=True, check=True).stdout
        with open(base + ".p", "w") as out:
            out.write(fol)
        if "konclude" in provers:
            tree = subprocess.run([args.modalfmt, "--from=lwb", "--to=json", base + ".lwb"],
                                  capture_output=True, text=True, check=True).stdout
            with open(base + ".owl", "w") as out:
                out.write(ontology(json.loads(tree)))
        for prover in provers:
            if prover == "modalprove":
                command = [args.modalprove, "--from=lwb", "--time-limit=%g" % args.limit,
                           base + ".lwb"]
                if args.without:
                    command.insert(1, "--without=" + args.without)
            elif prover == "eprover":
                command = ["eprover", "--auto", "-s", "--cpu-limit=%d" % args.limit,
                           base + ".p"]
            elif prover == "konclude":
                command = ["sh", "-c", "Konclude classification -w 2 -i %s.owl -o %s.out "
                           ">/dev/null 2>&1 && cat %s.out" % (base, base, base)]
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

    families = sorted(counts)
    print("%s: %d formulas, limit %g s, %d at a time%s" % (
        args.suite, len(entries), args.limit, args.jobs,
        ", modalprove --without=" + args.without if args.without else ""))
    print("%-20s" % "family" + "".join("%14s" % p for p in provers))
    totals = collections.Counter()
    wrong = collections.Counter()
    for family in families:
        row = "%-20s" % family
        for p in provers:
            decided = bad = 0
            for n in range(1, counts[family] + 1):
                got = results[(family, n, p)][0]
                # Without a label, an answer is wrong where it disagrees with another's.
                expected = labels[(family, n)] or next(
                    (results[(family, n, q)][0] for q in provers
                     if q != p and results[(family, n, q)][0]), None)
                decided += got is not None
                bad += got is not None and expected is not None and got != expected
            totals[p] += decided
            wrong[p] += bad
            row += "%14s" % ("%d%s" % (decided, " (%d WRONG)" % bad if bad else ""))
        print(row)
    print("%-20s" % "decided" + "".join("%14d" % totals[p] for p in provers))
    print("%-20s" % ("wrong" if args.suite != "3cnf" else "disagreeing") +
          "".join("%14d" % wrong[p] for p in provers))
    keys = [(f, n) for f in families for n in range(1, counts[f] + 1)]
    for p in provers:
        rss = max(results[k + (p,)][2] for k in keys)
        print("peak RSS of %s: %.0f MiB" % (p, rss))
    if "modalprove" in provers:
        for p in provers:
            if p == "modalprove":
                continue
            both = [(results[k + ("modalprove",)][1], results[k + (p,)][1]) for k in keys
                    if results[k + ("modalprove",)][0] and results[k + (p,)][0]]
            if both:
                ratios = [max(a, 1e-3) / max(b, 1e-3) for a, b in both]
                print("modalprove / %s on %d formulas both decided: median CPU ratio %.3f, "
                      "total %.2f s / %.2f s" % (p, len(both), statistics.median(ratios),
                                                 sum(a for a, _ in both),
                                                 sum(b for _, b in both)))
        print("CPU seconds of modalprove by n (- for undecided):")
        for f in families:
            cells = []
            for n in range(1, counts[f] + 1):
                v, cpu, _ = results[(f, n, "modalprove")]
                cells.append("%.2f" % cpu if v else "-")
            print("%-20s %s" % (f, " ".join(cells)))
    return 1 if any(wrong.values()) and args.suite != "3cnf" else 0


if __name__ == "__main__":
    sys.exit(main())
