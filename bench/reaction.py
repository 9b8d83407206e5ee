#!/usr/bin/env python3
"""How soon yb15 acts on its time limit and on Ctrl-C, on the programs that
make one statement (or the load) run longest between two looks at the clock.

    reaction.py [path/to/yb15]

For each program: the time limit is set to LIMIT seconds (or SIGINT is sent
after LIMIT seconds) and the delay from that moment to the report on the
console is measured, over several runs; the largest delay is printed as a
markdown table.  The programs are written to a temporary folder.
"""
import os
import signal
import subprocess
import sys
import tempfile
import time

YB15 = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build/yb15")
LIMIT = 1.0
RUNS = 5


def longexpression(d):
    # The program writes a 9 MB expression and reads it back with INPUT #.
    return open(os.path.join(os.path.dirname(__file__), "..", "tests", "hostile",
                             "time_inputexpression.bas")).read()


PROGRAMS = {
    "INPUT # of a 9 MB expression of LEN% calls": longexpression,
    "DIM of 4194304 strings, again and again": lambda d: "10 DIM A$(4194304)\nGOTO 10\n",
    "joins of half-megabyte strings": lambda d: (
        "B$ = 'x'\nFOR I% = 1 TO 18\nB$ = B$ + B$\nNEXT I%\n10 A$ = B$ + B$ + B$\nGOTO 10\n"),
    "load of 2000000 labels": lambda d: "".join("%d\n" % i for i in range(1, 2000001)),
    "load of 60 MB of DATA": lambda d: ("DATA " + "1234567," * 100 + "0\n") * 75000,
}


def react(program, how):
    """Seconds from the limit (or the signal) to the report."""
    args = [YB15, "-o/dev/null", program]
    if how == "limit":
        args.insert(1, "--time-limit=%g" % LIMIT)
    start = time.monotonic()
    p = subprocess.Popen(args, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, cwd=os.path.dirname(program))
    if how == "sigint":
        time.sleep(LIMIT)
        start = time.monotonic() - LIMIT
        p.send_signal(signal.SIGINT)
    out = b""
    for line in p.stdout:
        out += line
        if b"code error=" in line or b"Stop code=" in line:
            break
    reported = time.monotonic()
    p.wait()
    return reported - start - LIMIT, out


def main():
    rows = []
    with tempfile.TemporaryDirectory() as d:
        for name, make in PROGRAMS.items():
            path = os.path.join(d, "p.bas")
            with open(path, "w") as f:
                f.write(make(d))
            for how in ("limit", "sigint"):
                worst = max(react(path, how)[0] for _ in range(RUNS))
                rows.append((name, how, worst))
                print("reaction.py: %s, %s: %.0f ms" % (name, how, worst * 1000), file=sys.stderr)
    print("| program | stopped by | largest delay (ms) |")
    print("|---|---|---:|")
    for name, how, worst in rows:
        print("| %s | %s | %.0f |" % (name, "time limit" if how == "limit" else "Ctrl-C", worst * 1000))


main()
