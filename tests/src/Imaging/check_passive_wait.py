"""The programs that run the processing chain start the OpenMP runtime with
passive waiting, unless the user chose a policy: the runtime itself reports
the spin count it took from the policy (OMP_DISPLAY_ENV=verbose), 0 for
passive, before any code of the program runs. With --waits-on-input, the
program's ARGUMENTs make it wait on its input, and its restarted process
must keep the program's name (ps, top and pkill find it by that name).

usage: check_passive_wait.py [--waits-on-input] PROGRAM [ARGUMENT]...
"""
import os
import re
import subprocess
import sys
import time

waits_on_input = sys.argv[1] == "--waits-on-input"
command = sys.argv[2:] if waits_on_input else sys.argv[1:]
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
    run = subprocess.run(command, env=env, stdin=subprocess.DEVNULL, capture_output=True, text=True, timeout=60)
    # The runtime reports once per start: the last report is the one the
    # program runs with.
    found = re.findall(r"GOMP_SPINCOUNT = '(\d+)'", run.stderr + run.stdout)
    if not found or found[-1] != expected:
        print(f"{os.path.basename(command[0])}, {name}: spin counts {found}, expected {expected} last")
        failed = True


def restarted_name():
    """The name of the program's process once it runs with the policy."""
    env = dict(os.environ)
    env.pop("OMP_WAIT_POLICY", None)
    with subprocess.Popen(command, env=env, stdin=subprocess.PIPE, stdout=subprocess.DEVNULL) as program:
        try:
            deadline = time.monotonic() + 60
            while time.monotonic() < deadline and program.poll() is None:
                with open(f"/proc/{program.pid}/environ", "rb") as environ:
                    if b"OMP_WAIT_POLICY=passive" in environ.read().split(b"\0"):
                        with open(f"/proc/{program.pid}/comm") as comm:
                            return comm.read().strip()
                time.sleep(0.01)
            return None
        finally:
            program.kill()


if waits_on_input:
    name = restarted_name()
    expected = os.path.basename(command[0])[:15]
    if name != expected:
        print(f"the restarted program is named {name!r}, expected {expected!r}")
        failed = True
sys.exit(1 if failed else 0)
