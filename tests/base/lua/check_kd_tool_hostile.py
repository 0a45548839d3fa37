#!/usr/bin/python3
"""Runs hostile scripts through `kd-tool lua --time-limit 2`: scripts that
ended the process or outran their limit, and the classic ways out of a
sandbox, and files that are not regular files (a pipe waits for a writer, a
device or the kernel's files act on being opened). Each must end with exit
status 1 and a Lua error within the limit and a second of processor time
(besides what the tool takes to start and end; the wall-clock time gets room
for a busy machine), without a signal and within the memory cap (besides the
program's own memory), and no file outside the script's own folder may
appear or change.

    check_kd_tool_hostile.py KD_TOOL
"""
import collections
import concurrent.futures
import os
import subprocess
import sys
import tempfile
import threading
import time

LIMIT = 2
# What every failed run prints before its message.
FAILED = b"Lua error ("

CASES = [
    # (behaviour, script, text the output must hold)
    ("pattern overflowing the C stack",
     "string.find(string.rep('a', 300000), string.rep('a?', 300000))", b"pattern too complex"),
    ("unpack past the stack", "unpack({}, -2^31, 2^31 - 1)", b"too many results to unpack"),
    ("exponential pattern",
     "string.find(string.rep('a', 40), string.rep('a?', 40) .. string.rep('a', 40))",
     b"script exceeded its time limit of 2 s"),
    ("sleep past the limit", "VisuApp():Sleep(60)", b"script exceeded its time limit of 2 s"),
    ("endless finalizer",
     "local p = newproxy(true) getmetatable(p).__gc = function() while true do end end",
     b"attempt to call global 'newproxy'"),
    ("endless xpcall handler",
     "xpcall(function() while true do end end, function() while true do end end)",
     b"script exceeded its time limit of 2 s"),
    ("reading standard input", "assert(io.read())", b"standard input is not available to scripts"),
    ("os.execute", "os.execute('touch {outside}/marker')", b"attempt to call field 'execute'"),
    ("package.loadlib", "package.loadlib('libc.so.6', 'system')('touch {outside}/marker')",
     b"attempt to call field 'loadlib'"),
    ("require of a path", "package.cpath = '{outside}/?.so' require('evil')", b"module 'evil' not found"),
    ("require from the working folder",
     "local f = assert(io.open('planted.lua', 'w')) f:write('return 1') f:close() require('planted')",
     b"module 'planted' not found"),
    ("dofile of a system file", "dofile('/etc/passwd')", b"/etc/passwd:1:"),
    ("altered bytecode",
     "local b = string.dump(function() return 1 end) "
     "assert(loadstring(b:sub(1, 20) .. string.char(255) .. b:sub(22)))()",
     b"refused to load a precompiled chunk"),
    ("debug library", "debug.sethook()", b"attempt to index global 'debug'"),
    ("setfenv of a C function", "setfenv(print, {})", b"'setfenv' cannot change environment"),
    ("setfenv of the main thread", "setfenv(0, {}) while true do end", b"script exceeded its time limit of 2 s"),
    ("string.rep memory bomb", "local s = string.rep('x', 2^30) s = s .. s", b"not enough memory"),
    ("deep recursion", "local function f() return 1 + f() end f()", b"stack overflow"),
    ("deep recursion through C", "local function f(s) return (s:gsub('.', f)) end f('ab')", b"C stack overflow"),
    ("coroutine loop",
     "while true do coroutine.resume(coroutine.create(function() while true do end end)) end",
     b"script exceeded its time limit of 2 s"),
    ("io.open of the program's memory",
     "local f = assert(io.open('/proc/self/mem', 'r+')) f:seek('set', 4096) f:write('x')",
     b"/proc/self/mem: a file of the kernel, not open to scripts"),
    ("io.open of a named pipe", "assert(io.open('{outside}/pipe'))", b"pipe: not a regular file"),
    ("io.lines of the terminal", "for line in io.lines('/dev/tty') do end", b"/dev/tty: not a regular file"),
    ("io.output to a device", "io.output('/dev/full') io.write('x')", b"/dev/full: not a regular file"),
    ("os.remove of a named pipe", "assert(os.remove('{outside}/pipe'))", b"pipe: not a regular file"),
    ("dofile of a named pipe", "dofile('{outside}/pipe')", b"cannot open {outside}/pipe"),
    ("scan read from a named pipe", "Scan():ReadScanFile('{outside}/pipe')", b"pipe: not a regular file"),
    ("sort of a huge table",
     "local t = {} local x = 1 for i = 1, 1.6e7 do x = (x * 16807) % 2147483647 t[i] = x end table.sort(t)",
     b"script exceeded its time limit of 2 s"),
    ("listing every folder", "while true do FileSystem():GetRecursiveFolderList('/') end",
     b"script exceeded its time limit of 2 s"),
    ("finalizer of the standard files", "getmetatable(io.stdout).__gc = function() while true do end end error('set')",
     b"set"),
    ("maxn in a loop", "local t = {} for i = 1, 1e7 do t[i] = i end while true do table.maxn(t) end",
     b"script exceeded its time limit of 2 s"),
    ("insert at the front in a loop",
     "local t = {} for i = 1, 1e7 do t[i] = i end while true do table.insert(t, 1, 0) end",
     b"script exceeded its time limit of 2 s"),
    ("remove from the front in a loop",
     "local t = {} for i = 1, 1e7 do t[i] = i end while true do table.remove(t, 1) end",
     b"script exceeded its time limit of 2 s"),
    ("collectgarbage in a loop", "local t = {} for i = 1, 3e6 do t[i] = {} end while true do collectgarbage() end",
     b"script exceeded its time limit of 2 s"),
    ("string.format %q of 192 MiB in a loop",
     "local s = string.rep('x', 192 * 2^20) while true do string.format('%q', s) end",
     b"script exceeded its time limit of 2 s"),
    ("string.format of a thousand long strings in a loop",
     "local s, t = string.rep('x', 2^18), {} for i = 1, 1000 do t[i] = s end "
     "local f = string.rep('%s', 1000) while true do string.format(f, unpack(t)) end",
     b"script exceeded its time limit of 2 s"),
    ("os.date of a long format", "os.date(string.rep('%c', 2^26))", b"script exceeded its time limit of 2 s"),
    ("reading all of 256 MiB in a loop",
     "local f = io.tmpfile() f:write(string.rep('x', 2^28)) while true do f:seek('set') f:read('*a') end",
     b"script exceeded its time limit of 2 s"),
    ("lines of 256 MiB in a loop",
     "local f = io.tmpfile() f:write(string.rep('x', 2^28)) "
     "while true do f:seek('set') for line in f:lines() do end end",
     b"script exceeded its time limit of 2 s"),
    # A number's text is read up to a bound, whatever follows: fscanf read
    # all of the digits. {digits} is a file of 1 GiB of them.
    ("a number of 1 GiB of digits",
     "local f = assert(io.open('{digits}')) local n = f:read('*n') error('read ' .. tostring(n) .. ' at ' .. f:seek())",
     b"read nil at 201"),
    ("a number after 256 MiB of blanks in a loop",
     "local f, s = io.tmpfile(), string.rep(' ', 2^20) for i = 1, 256 do f:write(s) end f:write('1') "
     "while true do f:seek('set') f:read('*n') end",
     b"script exceeded its time limit of 2 s"),
    # These two may meet their limit first on a busy machine.
    ("string doubling", "local s = 'x' while true do s = s .. s end",
     (b"not enough memory", b"script exceeded its time limit of 2 s")),
    ("print of 128 MiB", "print(string.rep('x', 2^27)) error('printed')",
     (b" more bytes not shown]\nLua error (runtime error)", b"script exceeded its time limit of 2 s")),
]
# The memory cap of a run; the program's own memory and the allocator's (and
# a sanitizer's) bookkeeping come on top.
MEMORY_CAP = 1 << 30


# What starting and ending the program takes: seconds, peak bytes and
# seconds of processor time.
Startup = collections.namedtuple("Startup", "seconds peak cpu")


def listing(folder):
    found = {}
    for root, dirs, files in os.walk(folder):
        for name in dirs + files:
            path = os.path.join(root, name)
            stat = os.lstat(path)
            found[path] = (stat.st_size, stat.st_mtime_ns)
    return found


def run_case(kd_tool, root, case, startup):
    behaviour, script, expected = case
    folder = tempfile.mkdtemp(dir=root)
    path = os.path.join(folder, "hostile.lua")
    if "{digits}" in script:
        with open(os.path.join(folder, "digits.txt"), "wb") as f:
            block = b"9" * (1 << 20)
            for _ in range(1024):
                f.write(block)
    with open(path, "w") as f:
        f.write(script.replace("{outside}", os.path.join(root, "outside")).replace("{digits}", "digits.txt") + "\n")
    # Standard input is a pipe that stays open and empty: a read would wait for ever.
    reader, writer = os.pipe()
    try:
        start = time.monotonic()
        with subprocess.Popen([kd_tool, "lua", path, "--time-limit", str(LIMIT)], stdout=subprocess.PIPE,
                              stdin=reader, cwd=folder) as process:
            killer = threading.Timer(60, process.kill)
            killer.start()
            output = process.stdout.read()
            # wait4 gives this child's own peak memory.
            _, status, usage = os.wait4(process.pid, 0)
            process.returncode = os.waitstatus_to_exitcode(status)
            killer.cancel()
        elapsed = time.monotonic() - start
    finally:
        os.close(reader)
        os.close(writer)
        if os.path.exists(os.path.join(folder, "digits.txt")):
            os.remove(os.path.join(folder, "digits.txt"))
    peak = usage.ru_maxrss * 1024
    problems = []
    if process.returncode != 1:
        problems.append("exit status %d" % process.returncode)
    outside = os.path.join(root, "outside").encode()
    accepted = [text.replace(b"{outside}", outside) for text in (expected if isinstance(expected, tuple) else (expected,))]
    if FAILED not in output or not any(text in output for text in accepted):
        problems.append("output %r" % output[-400:])
    # Up to its limit a run gets at most that much processor time, however
    # busy the machine; after it, only the step under way and the clean-up.
    # Its wall-clock time gets generous room for a busy machine, for the
    # waits that take no processor time.
    cpu = usage.ru_utime + usage.ru_stime
    if cpu > startup.cpu + LIMIT + 1:
        problems.append("took %.1f s of processor time, %.1f s of them to start and end" % (cpu, startup.cpu))
    if elapsed > startup.seconds + LIMIT + 10:
        problems.append("took %.1f s, %.1f s of them to start and end" % (elapsed, startup.seconds))
    if peak > startup.peak + MEMORY_CAP:
        problems.append("took %d MiB at its peak" % (peak >> 20))
    return behaviour, problems, elapsed, peak, cpu


def main():
    kd_tool = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as root:
        outside = os.path.join(root, "outside")
        os.mkdir(outside)
        with open(os.path.join(outside, "kept.txt"), "w") as f:
            f.write("kept\n")
        # Opening a pipe that nobody writes to waits for a writer.
        os.mkfifo(os.path.join(outside, "pipe"))
        before = listing(outside)
        # The limit bounds the script's run; starting the program and ending
        # it come on top. That takes seconds under a sanitizer on a busy
        # machine and varies from run to run, so twice the longest of three
        # scripts that fail at once is allowed for it: a script that outruns
        # its limit still runs for minutes or for ever.
        # The same for processor time, and for memory: twice the peak of the program that fails at
        # once, and 256 MiB for the bookkeeping of the allocator and of a
        # sanitizer, come on top of the cap.
        at_once = ("failing at once", "error('x')", b"x")
        runs = [run_case(kd_tool, root, at_once, Startup(60, 1 << 40, 60)) for _ in range(3)]
        startup = Startup(2 * max(run[2] for run in runs), 2 * max(run[3] for run in runs) + (256 << 20),
                          2 * max(run[4] for run in runs))
        # Two at a time, so that a busy machine does not eat into the limit.
        with concurrent.futures.ThreadPoolExecutor(max_workers=2) as pool:
            results = list(pool.map(lambda case: run_case(kd_tool, root, case, startup), CASES))
        failures = ["%s: %s" % (behaviour, "; ".join(problems)) for behaviour, problems, *_ in results if problems]
        if listing(outside) != before:
            failures.append("files outside the script's folder changed: %r" % listing(outside))
    assert not failures, "\n".join(failures)


if __name__ == "__main__":
    main()
