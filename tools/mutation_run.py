#!/usr/bin/python3
"""Runs kd-tool over damaged copies of good scan files and tallies how each run
ended: accepted, refused with a reason, refused without one, crashed, over
the time limit, or out of memory; with the peak memory of each kind.

    mutation_run.py KD_TOOL WORK_FOLDER SEEDS_FOLDER... [--count N] [--jobs N] [--seed N]

The seeds are the .zscan and .zm files of the SEEDS_FOLDERs (for example the
fixtures that make_zscan.py and make_zm.py write). Damage: byte and bit flips,
cuts, splices of two files and, for .zscan files, changes made with h5py
(datasets with another shape, type or filter, huge declared dimensions,
missing objects, links, attributes of the wrong kind). .zscan files go
through "info" and "process", .zm files through "info" and "convert". A
local tool: the table tests in tests/ stay the quick checks of CI."""
import argparse
import collections
import concurrent.futures
import json
import os
import random
import resource
import shutil
import signal
import subprocess
import sys
import threading
import time

import h5py
import numpy as np

TIME_LIMIT = 20.0
MEMORY_LIMIT = 4 << 30  # address space of one run


def flip_bytes(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 8)):
        data[rng.randrange(512, len(data))] = rng.randrange(256)
    return bytes(data)


def flip_bits(data, rng):
    data = bytearray(data)
    for _ in range(rng.randint(1, 4)):
        data[rng.randrange(512, len(data))] ^= 1 << rng.randrange(8)
    return bytes(data)


def cut(data, rng):
    return data[:rng.randrange(16, len(data))]


def splice(data, other, rng):
    return data[:rng.randrange(512, len(data))] + other[rng.randrange(0, len(other)):]


def objects(f):
    found = []
    f.visit(lambda name: found.append(name))
    return found


def structure_change(path, rng):
    """One h5py change of the file at path; returns its description."""
    with h5py.File(path, "r+") as f:
        names = objects(f)
        datasets = [n for n in names if isinstance(f.get(n, getlink=False), h5py.Dataset)]
        action = rng.choice(["shape", "type", "filter", "delete", "link", "attribute", "rank"])
        if action == "attribute":
            target = f[rng.choice(["/", "/Measuring/RawData"] + [n for n in names if n.count("/") < 3])]
            name = rng.choice(list(target.attrs.keys()) or ["Version"])
            value = rng.choice([np.arange(7, dtype="i4"), np.float64(1e300), np.int8(-1), b"\xff" * 300])
            if name in target.attrs:
                del target.attrs[name]
            target.attrs[name] = value
            return "attribute " + name
        if action in ("delete", "link"):
            name = rng.choice(names)
            del f[name]
            if action == "link":
                f[name] = rng.choice([h5py.SoftLink("/" + rng.choice(names)), h5py.SoftLink("/nowhere"),
                                      h5py.ExternalLink("missing.h5", "/x")])
            return action + " " + name
        name = rng.choice(datasets)
        old = f[name]
        shape, dtype = old.shape, old.dtype
        data = old[()] if old.size < (1 << 22) else None
        del f[name]
        if action == "shape":
            rank = max(len(shape), 1)
            dims = tuple(rng.choice([0, 1, 2, 1 << rng.randrange(8, 31), rng.randrange(1, 70000)])
                         for _ in range(rank))
            chunks = tuple(max(1, min(d, 4096)) for d in dims)
            f.create_dataset(name, shape=dims, dtype=dtype, chunks=chunks if all(dims) else None)
        elif action == "type":
            new = rng.choice(["f8", "i1", "u8", "S3", [("a", "i4"), ("b", "f8")]])
            f.create_dataset(name, shape=shape, dtype=new)
        elif action == "filter":
            kwargs = rng.choice([{"compression": "lzf"}, {"shuffle": True}, {"fletcher32": True},
                                 {"scaleoffset": 0} if dtype.kind in "iu" else {"compression": "gzip"}])
            if data is None or not shape:
                f.create_dataset(name, shape=shape, dtype=dtype)
            else:
                f.create_dataset(name, data=data, chunks=True, **kwargs)
        else:  # rank
            f.create_dataset(name, shape=rng.choice([(), (3,), (2, 2, 2), (1, 1)]), dtype=dtype)
        return action + " " + name


def make_damaged(seed, seeds, out, rng):
    with open(seed, "rb") as f:
        data = f.read()
    kind = rng.choice(["bytes", "bits", "cut", "splice"] + (["h5py"] * 3 if seed.endswith(".zscan") else []))
    if kind == "h5py":
        shutil.copyfile(seed, out)
        try:
            return "h5py " + structure_change(out, rng)
        except Exception:  # h5py refused the change itself: damage the bytes instead
            kind = "bytes"
    if kind == "splice":
        others = [s for s in seeds if s.endswith(os.path.splitext(seed)[1])]
        with open(rng.choice(others), "rb") as f:
            data = splice(data, f.read(), rng)
    else:
        data = {"bytes": flip_bytes, "bits": flip_bits, "cut": cut}[kind](data, rng)
    with open(out, "wb") as f:
        f.write(data)
    return kind


def limit_memory():
    resource.setrlimit(resource.RLIMIT_AS, (MEMORY_LIMIT, MEMORY_LIMIT))
    resource.setrlimit(resource.RLIMIT_CORE, (0, 0))


def run(command, cwd):
    """exit status, signal, seconds, peak kilobytes, last stderr line, timed out."""
    start = time.monotonic()
    process = subprocess.Popen(command, cwd=cwd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                               preexec_fn=limit_memory, start_new_session=True)
    timed_out = threading.Event()

    def kill():
        timed_out.set()
        os.killpg(process.pid, signal.SIGKILL)

    timer = threading.Timer(TIME_LIMIT, kill)
    timer.start()
    stderr = process.stderr.read().decode("utf-8", "replace")
    _, status, usage = os.wait4(process.pid, 0)
    timer.cancel()
    process.returncode = status  # reaped here, for its resource usage
    lines = [line for line in stderr.splitlines() if line.startswith("kd-tool ")]
    return (os.WEXITSTATUS(status) if os.WIFEXITED(status) else None,
            os.WTERMSIG(status) if os.WIFSIGNALED(status) else None,
            time.monotonic() - start, usage.ru_maxrss, lines[-1] if lines else "", timed_out.is_set())


def classify(exit_code, signal_number, line, timed_out):
    if timed_out:
        return "timeout"
    if signal_number is not None:
        return "crash"
    if exit_code == 0:
        return "accepted"
    if exit_code == 1:
        reason = line.split(": ", 1)[1] if ": " in line else ""
        if "bad_alloc" in line or "memory" in line:
            return "out of memory"
        return "refused" if reason.strip() else "refused without reason"
    return "exit %s" % exit_code


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("kd_tool")
    parser.add_argument("work")
    parser.add_argument("seeds", nargs="+")
    parser.add_argument("--count", type=int, default=2000, help="damaged .zscan files")
    parser.add_argument("--zm-count", type=int, default=1000, help="damaged .zm files")
    parser.add_argument("--jobs", type=int, default=3)
    parser.add_argument("--seed", type=int, default=21)
    args = parser.parse_args()
    kd_tool = os.path.abspath(args.kd_tool)
    candidates = sorted(os.path.join(folder, name) for folder in args.seeds for name in os.listdir(folder)
                        if name.endswith((".zscan", ".zm")))
    # Damage is made from good files only: those the tool accepts as they are.
    seeds = [s for s in candidates if os.path.getsize(s) > 1024 and
             subprocess.run([kd_tool, "info", s], capture_output=True).returncode == 0]
    print("%d good seed files of %d" % (len(seeds), len(candidates)), file=sys.stderr)
    os.makedirs(args.work, exist_ok=True)
    rng = random.Random(args.seed)

    jobs = []
    for suffix, commands, count in ((".zscan", ("info", "process"), args.count),
                                    (".zm", ("info", "convert"), args.zm_count)):
        kind_seeds = [s for s in seeds if s.endswith(suffix)]
        for index in range(count if kind_seeds else 0):
            seed = rng.choice(kind_seeds)
            path = os.path.join(args.work, "m%05d%s" % (index, suffix))
            damage = make_damaged(seed, seeds, path, rng)
            for command in commands:
                jobs.append((suffix, command, path, os.path.basename(seed), damage))

    def execute(job):
        suffix, command, path, seed, damage = job
        out = path + "." + command + ".out"
        line = [kd_tool, command, path] + ([out] if command in ("process", "convert") else [])
        exit_code, signal_number, seconds, peak, message, timed_out = run(line, args.work)
        if os.path.isdir(out):
            shutil.rmtree(out, ignore_errors=True)
        elif os.path.isfile(out):
            os.remove(out)
        outcome = classify(exit_code, signal_number, message, timed_out)
        return {"file": os.path.basename(path), "kind": suffix, "command": command, "seed": seed,
                "damage": damage, "outcome": outcome, "seconds": round(seconds, 3), "peakKiB": peak,
                "message": message}

    results = []
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for result in pool.map(execute, jobs):
            results.append(result)
    with open(os.path.join(args.work, "results.json"), "w") as f:
        json.dump(results, f, indent=1)

    table = collections.defaultdict(collections.Counter)
    peaks = collections.defaultdict(int)
    slowest = collections.defaultdict(float)
    for r in results:
        key = (r["kind"], r["command"])
        table[key][r["outcome"]] += 1
        table[key]["runs"] += 1
        slowest[key] = max(slowest[key], r["seconds"])
        if r["outcome"] == "refused":
            peaks[key] = max(peaks[key], r["peakKiB"])
    outcomes = ["runs", "accepted", "refused", "refused without reason", "crash", "timeout", "out of memory"]
    print("| file | command | " + " | ".join(outcomes) + " | slowest s | peak MB of a refusal |")
    print("|" + "---|" * (len(outcomes) + 4))
    for key in sorted(table):
        counts = table[key]
        extra = sorted(k for k in counts if k not in outcomes)
        print("| %s | %s | %s | %.1f | %.0f |%s" % (key[0], key[1], " | ".join(str(counts[o]) for o in outcomes),
                                                   slowest[key], peaks[key] / 1024.0,
                                                   (" other: " + ", ".join("%s %d" % (k, counts[k]) for k in extra))
                                                   if extra else ""))
    bad = [r for r in results if r["outcome"] not in ("accepted", "refused")]
    for r in bad[:40]:
        print("%s %s %s (%s from %s): %s" % (r["outcome"], r["command"], r["file"], r["damage"], r["seed"],
                                             r["message"]))
    return 1 if any(r["outcome"] in ("crash", "timeout", "refused without reason") for r in results) else 0


if __name__ == "__main__":
    sys.exit(main())
