#!/usr/bin/env python3
"""Times modalrepl against the two comparison programs, side by side, and modalfmt beside it.

    bench/compare.py [--shared ../shared] [--work build-release/bench]
                     [--program build-release/modalrepl] [--modalfmt build-release/modalfmt]
                     [--runs 5] [--files mixed,wide,nnf,lwb,deep] [--scale 1]
                     [--baseline OLD-MODALREPL]

Builds the comparison programs (shared/peer/build.sh) and the inputs (shared/bench/gen.py)
into the work folder unless they are there already, checks with shared/bench/run.py that all
programs print the same bytes, then runs every program on every file `runs` times, the
programs interleaved so that a noisy machine hurts them alike. Prints the median CPU time
(user + sys) of each, the ratios modalrepl / modal-bison and modalrepl / modal-fast, MB/s of
input and the peak resident size. modalfmt runs with --to=prefix, which writes the formulas
that modalrepl echoes; its time is shown with the ratio modalfmt / modalrepl. It reports the
meta-variables that some inputs use without assigning them, and says so by its status 1.
With --baseline, an earlier build of modalrepl runs in the same rounds, so that a change is
measured before and after under the same load: its time, the ratio modalrepl / baseline and
its peak resident size are added to each row, and a second table shows the baseline against
the two comparison programs from the same rounds.
"""

import argparse
import os
import statistics
import subprocess
import sys

FILES = "mixed,wide,nnf,lwb,deep"


def run_once(command, path):
    """Returns (cpu seconds, peak RSS KiB, exit status) of one run with output discarded. The
    peak comes from /usr/bin/time: a child forked from this script would start with the
    script's own resident set."""
    with open(path, "rb") as inp, open(os.devnull, "wb") as out:
        proc = subprocess.Popen(["/usr/bin/time", "-f", "%x %M"] + command, stdin=inp,
                                stdout=out, stderr=subprocess.PIPE)
        report = proc.stderr.read().split()
        _, status, usage = os.wait4(proc.pid, 0)
    code, peak = int(report[-2]), int(report[-1])
    return usage.ru_utime + usage.ru_stime, peak, code or os.waitstatus_to_exitcode(status)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    root = os.path.dirname(here)
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--shared", default=os.path.join(root, "..", "shared"))
    ap.add_argument("--work", default=os.path.join(root, "build-release", "bench"))
    ap.add_argument("--program", default=os.path.join(root, "build-release", "modalrepl"))
    ap.add_argument("--modalfmt", help="default: modalfmt beside --program")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--files", default=FILES)
    ap.add_argument("--scale", default="1")
    ap.add_argument("--baseline", help="an earlier modalrepl to time in the same rounds")
    a = ap.parse_args()

    peers = os.path.join(a.work, "peers")
    data = os.path.join(a.work, "data-" + a.scale)
    if not os.path.exists(os.path.join(peers, "modal-fast")):
        subprocess.run([os.path.join(a.shared, "peer", "build.sh"), peers], check=True,
                       stdout=subprocess.DEVNULL)
    files = a.files.split(",")
    if not all(os.path.exists(os.path.join(data, f + ".txt")) for f in files):
        subprocess.run([sys.executable, os.path.join(a.shared, "bench", "gen.py"), data,
                        "--scale", a.scale, "--only", a.files], check=True,
                       stdout=subprocess.DEVNULL)

    modalfmt = a.modalfmt or os.path.join(os.path.dirname(os.path.abspath(a.program)), "modalfmt")
    programs = [("modalrepl", [os.path.abspath(a.program)]),
                ("modal-bison", [os.path.join(peers, "modal-bison")]),
                ("modal-fast", [os.path.join(peers, "modal-fast")]),
                ("modalfmt", [os.path.abspath(modalfmt), "--to=prefix"])]
    if a.baseline:
        programs.append(("baseline", [os.path.abspath(a.baseline)]))
    # An error in the input is no failure of modalfmt's.
    accepted = {"modalfmt": (0, 1)}

    # Agreement on valid input; run.py exits non-zero when the outputs differ.
    agree = subprocess.run([sys.executable, os.path.join(a.shared, "bench", "run.py"), data,
                            "--no-time", "--files", a.files, "--peers", peers,
                            "--program", "modalrepl=" + programs[0][1][0]])
    if agree.returncode != 0:
        print("warning: outputs differ or a program failed (see above)")

    print()
    print("| file | MB | modalrepl s | bison s | fast s | / bison | / fast | modalrepl MB/s "
          "| RSS MiB modalrepl / bison / fast | modalfmt s | modalfmt / modalrepl |" +
          (" baseline s | modalrepl / baseline | baseline RSS MiB |" if a.baseline else ""))
    print("|---|---:|---:|---:|---:|---:|---:|---:|---|---:|---:|" +
          ("---:|---:|---:|" if a.baseline else ""))
    baselinerows = []
    for f in files:
        path = os.path.join(data, f + ".txt")
        mb = os.path.getsize(path) / 1e6
        times = {name: [] for name, _ in programs}
        rss = {name: 0 for name, _ in programs}
        status = {name: 0 for name, _ in programs}
        for _ in range(a.runs):
            for name, program in programs:
                cpu, peak, code = run_once(program, path)
                times[name].append(cpu)
                rss[name] = max(rss[name], peak)
                if code not in accepted.get(name, (0,)):
                    status[name] = status[name] or code
        med = {name: statistics.median(t) for name, t in times.items()}
        def show(name):
            return "%.3f" % med[name] if status[name] == 0 else "fails (%d)" % status[name]
        def ratio(other, of="modalrepl"):
            good = status[other] == 0 and status[of] == 0 and med[other] > 0
            return "%.2f" % (med[of] / med[other]) if good else "–"
        row = "| %s | %.1f | %s | %s | %s | %s | %s | %.1f | %.1f / %.1f / %.1f | %s | %s |" % (
            f, mb, show("modalrepl"), show("modal-bison"), show("modal-fast"), ratio("modal-bison"),
            ratio("modal-fast"), mb / med["modalrepl"] if med["modalrepl"] > 0 else 0,
            rss["modalrepl"] / 1024, rss["modal-bison"] / 1024, rss["modal-fast"] / 1024,
            show("modalfmt"), ratio("modalrepl", "modalfmt"))
        if a.baseline:
            row += " %s | %s | %.1f |" % (show("baseline"), ratio("baseline"),
                                         rss["baseline"] / 1024)
        print(row, flush=True)
        if a.baseline:
            baselinerows.append("| %s | %.1f | %s | %s | %s | %.1f / %.1f / %.1f |" % (
                f, mb, show("baseline"), ratio("modal-bison", "baseline"),
                ratio("modal-fast", "baseline"), rss["baseline"] / 1024, rss["modal-bison"] / 1024,
                rss["modal-fast"] / 1024))
    if a.baseline:
        # The same rounds seen from the baseline, for a table of it beside the one above.
        print()
        print("| file | MB | baseline s | / bison | / fast | RSS MiB baseline / bison / fast |")
        print("|---|---:|---:|---:|---:|---|")
        for r in baselinerows:
            print(r)
    return 0


if __name__ == "__main__":
    sys.exit(main())
