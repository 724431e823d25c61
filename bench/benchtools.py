"""What the benchmark scripts of modalfmt share: the command line they have in common, the
benchmark inputs, and the two ways of measuring a run (CPU time, instructions)."""

import argparse
import os
import subprocess
import sys

FILES = "mixed,wide,nnf,lwb,deep"


def arguments(doc, root):
    """A parser with the options that every script has, its help the script's docstring."""
    ap = argparse.ArgumentParser(description=doc, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("--shared", default=os.path.join(root, "..", "shared"),
                    help="the shared folder, whose bench/gen.py makes the inputs")
    ap.add_argument("--work", default=os.path.join(root, "build-release", "bench"),
                    help="where the inputs and what is made of them are kept")
    ap.add_argument("--program", default=os.path.join(root, "build-release", "modalfmt"),
                    help="the modalfmt to measure")
    ap.add_argument("--runs", type=int, default=5, help="runs of each command, interleaved")
    ap.add_argument("--files", default=FILES, help="the benchmark inputs, by name")
    ap.add_argument("--callgrind", action="store_true",
                    help="count instructions with valgrind instead, one run each")
    return ap


def inputs(shared, data, files, scale="1"):
    """Makes the benchmark inputs `files` in `data` unless they are there; their paths."""
    paths = [os.path.join(data, f + ".txt") for f in files]
    if not all(os.path.exists(p) for p in paths):
        subprocess.run([sys.executable, os.path.join(shared, "bench", "gen.py"), data,
                        "--scale", scale, "--only", ",".join(files)], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    return paths


def cpu_time(program, arguments, accepted=(0,)):
    """The user and system time of one run, its output thrown away; it fails unless the run
    exits with one of `accepted`."""
    with open(os.devnull, "wb") as out:
        proc = subprocess.Popen([program] + arguments, stdout=out, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(proc.pid, 0)
    if os.waitstatus_to_exitcode(status) not in accepted:
        sys.exit("%s %s failed" % (program, " ".join(arguments)))
    return usage.ru_utime + usage.ru_stime


def instructions(program, arguments, folder, accepted=(0,)):
    """The instructions of one run under callgrind, which writes its report into `folder`."""
    report = os.path.join(folder, "callgrind.out")
    proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=" + report,
                           program] + arguments, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    if proc.returncode not in accepted:
        sys.exit("%s %s failed under valgrind" % (program, " ".join(arguments)))
    with open(report) as f:
        totals = [line for line in f if line.startswith("totals:") or line.startswith("summary:")]
    os.remove(report)
    return int(totals[-1].split()[1])
