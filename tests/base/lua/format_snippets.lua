-- string.format, os.date and the reading functions of files, printed so that
-- the engine's output can be compared byte for byte with the reference lua5.1.

local function show(...)
    local parts = {}
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        parts[#parts + 1] = type(v) == "string" and string.format("%q", v) or tostring(v)
    end
    print(select("#", ...), table.concat(parts, "|"))
end

-- Without the chunk name, which the engine gives differently.
local function try(f, ...)
    local results = {pcall(f, ...)}
    if type(results[2]) == "string" then
        results[2] = results[2]:match("^.-:%d+: (.*)$") or results[2]
    end
    show(unpack(results, 1, table.maxn(results)))
end

-- Every conversion of numbers with flags, widths and precisions, over
-- numbers at and past the ends of the integer conversions.
local numbers = { 0, 1, -1, 7.5, -2.5, 3.14159265358979, 255, 65, 1e10, 1e-5, 2^31, -2^31, 2^53, 2^63,
    -2^63, 2^64, 1e300, -1e300, "10", " 0x1F ", "1e2" }
local numberConversions = { "%d", "%5d", "%-5d|", "%05d", "%+d", "% d", "%i", "%.3d", "%x", "%X", "%#x",
    "%08X", "%o", "%#o", "%u", "%e", "%.3e", "%E", "%f", "%.0f", "%10.4f", "%-10.2f|", "%+.1f",
    "%g", "%#g", "%G", "%.14g", "%99.99f", "%-+ #05.2f", "%.99e" }
for _, conversion in ipairs(numberConversions) do
    for _, n in ipairs(numbers) do
        try(string.format, conversion, n)
    end
end
try(string.format, "%d|%x|%o|%u|%c", 1/0, -1/0, 1/0, -1/0, 1/0)
-- Characters of the ASCII range only: the log takes UTF-8 text.
for _, n in ipairs({ 0, 65, 76.5, "66", 126, 2^31, -2^31 - 1, 1e10 }) do
    try(string.format, "[%c][%3c][%-3c]", n, n, n)
end

-- Strings, short and past the length that is added as it stands, with NUL
-- bytes and the characters that %q escapes.
local long = string.rep("0123456789", 12) .. "\0tail"
local strings = { "", "abc", "a\0b", "quote \" backslash \\ cr \r lf \n nul \0 end", long, 12, 2.5 }
for _, conversion in ipairs({ "%s", "%10s", "%-10s|", "%.2s", "%5.1s", "%.0s", "%99s", "%q", "[%s]" }) do
    for _, s in ipairs(strings) do
        try(string.format, conversion, s)
    end
end
try(string.format, "%q", string.rep("\0\r\n\"\\x", 1000))

-- Texts around the conversions, several items, and what is refused.
try(string.format, "plain text")
try(string.format, "a\0b%%c%s\0", "d")
try(string.format, "%s=%d, %s=%5.2f; %q %%", "x", 3, "y", 2.345, "z\n")
try(string.format, "%c%c%c", 76, 117, 97)
try(string.format, "%c|", 0)
try(string.format, 12)
try(string.format, "%5", 1)
try(string.format, "%")
try(string.format, "%y", 1)
try(string.format, "%-----5d", 1)
try(string.format, "%------5d", 1)
try(string.format, "%100d", 1)
try(string.format, "%1.100f", 1)
try(string.format, "%d")
try(string.format, "%d %d", 1)
try(string.format, "%d", "x")
try(string.format, "%s", {})
try(string.format, "%s", nil)
try(string.format, "%q", nil)
try(string.format)
show(("%5.1f|%s"):format(2.25, "method"))
local items, values = {}, {}
for i = 1, 300 do
    items[i] = "%3d:%-4s"
    values[#values + 1] = i
    values[#values + 1] = tostring(i * 7)
end
local many = string.format(table.concat(items, ","), unpack(values))
show(#many, many:sub(1, 40), many:sub(-40))

-- os.date at fixed times, in universal time and in the process's own zone.
local times = { 0, 1, 86399, 951782400, 1234567890, 2^31 - 1, 2^31, -1, -86400 * 365 * 70, 4102444800, "86400" }
local dateFormats = { "!%c", "!%Y-%m-%d %H:%M:%S", "!%a %A %b %B %p %j %U %W %w %y %%",
    "!%x %X %D %e %h %C %g %G %u %V %r %R %T %I %M", "!%z %Z", "!%n%t|", "!", "!plain", "!%", "!a%",
    "!%Q %E %O %5", "!a\0b", "%Y-%m-%d %H:%M:%S", "%c", "%j" }
for _, t in ipairs(times) do
    for _, format in ipairs(dateFormats) do
        try(os.date, format, t)
    end
    for _, format in ipairs({ "!*t", "*t" }) do
        local fields = os.date(format, t)
        show(fields.year, fields.month, fields.day, fields.hour, fields.min, fields.sec, fields.wday,
            fields.yday, fields.isdst)
    end
end
try(os.date, "!%c", 1e300)
try(os.date, "!*t", -1e300)
try(os.date, "!%c", 0/0)
try(os.date, "!%c", "x")
try(os.date, {})
show(#os.date(), #os.date(nil), type(os.date("*t").year), os.date("!%Y", nil) == os.date("!%Y"))
local longFormat = string.rep("%Y-%m-%d %H:%M:%S|", 500)
local longDate = os.date("!" .. longFormat, 1234567890)
show(#longDate, longDate:sub(1, 40), longDate == string.rep("2009-02-13 23:31:30|", 500))

-- Reading a file: lines ending in a line break, a carriage return and none,
-- lines as long as the reading buffers and longer, numbers, counts and all.
local function file(text)
    local f = assert(io.tmpfile())
    f:write(text)
    f:seek("set")
    return f
end

local function lengths(f, ...)
    local results = { f:read(...) }
    for i = 1, table.maxn(results) do
        local v = results[i]
        results[i] = type(v) == "string" and (#v < 40 and string.format("%q", v) or "#" .. #v .. ":" .. v:sub(-8)) or tostring(v)
    end
    print(table.maxn(results), table.concat(results, "|"))
end

local text = "one\ntwo\r\n\n  12.5e2 rest\n-7 0x10 nan x\nlast without break"
local f = file(text)
lengths(f)
lengths(f, "*l", "*l")
lengths(f, "*n", 2, "*l")
lengths(f, "*n", "*n", "*n")
lengths(f, "*l", 0, "*a", "*a", 0, 5, "*l")
lengths(f)
lengths(f, "*n")
lengths(file("0x1p4 +.5 -inf INFINITY 0x1.8P1 1e+ 2e-3x .e5"), "*n", "*n", "*n", "*n", "*n", "*n", "*n", "*n", "*l")
for _, text in ipairs({ "nan(12)", "1ex", "infix", "1e400", "-1e-400", "0x", "+", "0x1p", "  \n\t-0" }) do
    lengths(file(text), "*n", "*l")
end
f:seek("set", 4)
lengths(f, 3, 0, 100)
f:seek("set")
for line in f:lines() do show(line) end
f:seek("set")
lengths(f, "*a")
f:seek("set", 2)
lengths(f, -1)
try(f.read, f, "*x")
try(f.read, f, "x")
try(f.read, f, {})
try(f.read, f, true)
try(f.read, "file")
-- Called by name, the errors name the function.
try(function() return f:read("*x") end)
try(function() return f:read({}) end)
try(function() return ("%d"):format("x") end)
try(function() return string.format("%y", 1) end)
try(function() return os.date("%c", "x") end)
f:close()
try(f.read, f)
try(f.lines, f)

for _, size in ipairs({ 8191, 8192, 8193, 65535, 65536, 65537, 200000 }) do
    local line = string.rep("abcdefghij", math.ceil(size / 10)):sub(1, size)
    local g = file(line .. "\n" .. line .. "\r\n" .. line)
    lengths(g, "*l", "*l", "*l", "*l")
    g:seek("set")
    local n, total = 0, 0
    for l in g:lines() do n, total = n + 1, total + #l end
    show(size, n, total)
    g:seek("set")
    lengths(g, size, size + 1, "*a")
    g:seek("set")
    lengths(g, "*a", "*a")
    g:close()
end

-- The default input as a file handle, and a file written and read again.
local h = file("first\nsecond\nthird")
io.input(h)
show(io.read())
show(io.read("*l", 3))
for line in io.lines() do show(line) end
show(io.read("*a"), io.read(), io.read(0))
h:close()
try(io.read)
try(io.lines)
local w = assert(io.tmpfile())
w:write("written ", 42, " ", 2.5, "\n", string.rep("x", 100000))
w:seek("set")
lengths(w, "*l", 10, "*a")
w:close()

-- Reading from a handle open for writing only fails with the system's reason.
show(io.stdout:read())
show(io.stderr:read("*a"))
