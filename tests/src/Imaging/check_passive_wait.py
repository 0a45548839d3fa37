"""The programs that run the processing chain start the OpenMP runtime with
passive waiting, unless the user chose a policy: the runtime itself reports
the spin count it took from the policy (OMP_DISPLAY_ENV=verbose), 0 for
passive, before any code of the program runs.

usage: check_passive_wait.py PROGRAM [ARGUMENT]...
"""
import os
import re
import subprocess
import sys

command = sys.argv[1:]
# The runtime's own spin counts: passive, active, and its default.
cases = [
    ("no policy set", None, "0"),
    ("the user's active policy", "active", "30000000000"),
    ("the user's passive policy", "passive", "0"),
]
failed = False
for name, chosen, expected in cases:
    env = dict(os.environ, OMP_DISPLAY_ENV="verbose")
    env.pop("OMP_WAIT_POLICY", None)
    env.pop("GOMP_SPINCOUNT", None)
    # The GUI program needs no display to start its runtime; it may stop then.
    env.pop("DISPLAY", None)
    if chosen is not None:
        env["OMP_WAIT_POLICY"] = chosen
    run = subprocess.run(command, env=env, capture_output=True, text=True, timeout=60)
    # The runtime reports once per start: the last report is the one the
    # program runs with.
    found = re.findall(r"GOMP_SPINCOUNT = '(\d+)'", run.stderr + run.stdout)
    if not found or found[-1] != expected:
        print(f"{os.path.basename(command[0])}, {name}: spin counts {found}, expected {expected} last")
        failed = True
sys.exit(1 if failed else 0)
