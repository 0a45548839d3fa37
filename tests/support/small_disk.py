"""A full disk for the Python tests: a tmpfs filled up to a few KiB where one
can be mounted (root, and a machine that allows it), and a file-size limit
with SIGXFSZ ignored, so that a write past it fails as one on a full disk
does, or at its default."""
import contextlib
import os
import resource
import signal
import subprocess


@contextlib.contextmanager
def full_disk(folder):
    """A tmpfs over the folder for the block; None where none can be
    mounted."""
    os.makedirs(folder, exist_ok=True)
    mounted = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64m", "tmpfs", folder],
                             capture_output=True).returncode == 0
    try:
        yield folder if mounted else None
    finally:
        if mounted:
            subprocess.run(["umount", "-l", folder], check=True)


def fill(folder, free):
    """Takes all of the folder's disk but free bytes."""
    stat = os.statvfs(folder)
    with open(os.path.join(folder, "filler"), "wb") as filler:
        filler.truncate(0)
        filler.write(bytes(max(0, stat.f_bavail * stat.f_frsize - free)))


def file_size_limit(limit, handler=signal.SIG_IGN):
    """What a child runs before its program to be limited to files of limit
    bytes, with SIGXFSZ handled so (the programs themselves ignore it)."""
    def limited():
        resource.setrlimit(resource.RLIMIT_FSIZE, (limit, limit))
        signal.signal(signal.SIGXFSZ, handler)
    return limited
