"""A command of a check that must end by itself: a run that outlasts its time
or ends by a signal is a failure of the check, named after what it did."""

import subprocess


def bounded_run(failures, what, command, seconds, cwd=None):
    """The finished run, or None with the failure recorded."""
    try:
        result = subprocess.run(command, capture_output=True, timeout=seconds, cwd=cwd)
    except subprocess.TimeoutExpired:
        failures.append("%s: still running after %d s" % (what, seconds))
        return None
    if result.returncode < 0:
        failures.append("%s: ended by signal %d" % (what, -result.returncode))
        return None
    return result
