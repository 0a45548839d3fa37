-- String pattern functions, rep, unpack and xpcall, printed so that the
-- engine's output can be compared byte for byte with the reference lua5.1.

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
    local ok, message = pcall(f, ...)
    show(ok, type(message) == "string" and (message:match("^.-:%d+: (.*)$") or message) or message)
end

local subjects = { "", "hello world", "  key = value  ", "a,b,,c", "THE (quick) fox", "x = [[a]] [b]",
    "f(a(b)c)d", "\0nul\0", "12.5e3 -7 0x1F", "THE (quick) fox\n\tjumps", "aaa", "ab\0cd" }

local patterns = { "", "o", "l+", "l*", "l-", "l?", "^h", "d$", "^$", ".", "%a+", "%A+", "%d+", "%D",
    "%l+", "%u+", "%s+", "%S+", "%w+", "%W", "%x+", "%p", "%c", "%z", "[aeiou]+", "[^aeiou ]+",
    "[%a_][%w_]*", "[a-f]+", "[%]]", "[]]", "[^]]+", "[a-]", "[-a]", "(%w+) = (%w+)", "()ll()", "(h)(e)",
    "((l)(o))", "%((%w+)%)", "%b()", "%b[]", "%f[%w]%w+", "%f[%W]", "%f[%a]", "(a)%1", "(l)%1",
    "[%d%.]+", "-?%d+", "0x%x+", "%.", "%%", "a*", "a-b", ".-", ".*", "(.-)%s*$", "^%s*(.-)%s*$",
    "[%z]", "%z+", "(o)(r)(l)", "%s*=%s*", "$", "^", "[^%s]+$", "a+$", "(a*(.)%w(%s*))",
    "%f[%z]", "[a-c-e]", "[%a-z]", "()", "(()a)" }

for _, s in ipairs(subjects) do
    for _, p in ipairs(patterns) do
        show(string.find(s, p))
        show(string.find(s, p, 3))
        show(string.find(s, p, -4))
        show(string.match(s, p))
        show(string.match(s, p, 2))
        local n = 0
        for a, b, c in string.gmatch(s, p) do
            n = n + 1
            if n > 50 then break end
            show(a, b, c)
        end
        show(string.gsub(s, p, "<%0>"))
        show(string.gsub(s, p, "%%", 2))
        show(pcall(string.gsub, s, p, "%1"))
    end
end

-- Plain finds, start positions and anchors.
show(string.find("a.b.c", ".", 1, true))
show(string.find("a.b.c", ".", 3, true))
show(string.find("abc", "", 10))
show(string.find("abc", "", 4))
show(string.find("abc", "c", -1))
show(string.find("abc", "a", -10))
show(string.find("abc", "b", 0))
show(string.find("abcabc", "abc", 2))
show(string.find("a\0b", "\0", 1, true))
show(string.find("a\0b", "%z"))
show(string.find("aaab", "aab"))
show(string.find("ab", "abc"))
show(string.find("a+b", "+", 1, true))
show(string.find("a+b", "a+b"))
show(("xyz"):find("y"))
show(string.find(12345, 34))
show(string.match("  trim  ", "^%s*(.-)%s*$"))
show(string.match("2024-05-06", "(%d+)-(%d+)-(%d+)"))
show(string.match("key=val", "^(%w+)=(%w*)$"))
show(string.match("hello", "()", 3))
show(string.match("hello", "^(h?)"))
show(string.match("hello", ".-(l+)(.*)"))

-- gmatch does not anchor; an empty match moves on by one.
for w in string.gmatch("^a ^b", "^%a") do show(w) end
for k, v in string.gmatch("a=1, b=2, c=3", "(%w+)=(%w+)") do show(k, v) end
for p in string.gmatch("abc", "()") do show(p) end
for w in string.gmatch("one two", "%a*") do show(w) end

-- gsub with counts, functions, tables and odd replacements.
show(string.gsub("hello world", "o", "0", 1))
show(string.gsub("hello world", "o", "0", 0))
show(string.gsub("hello world", "o", "0", -1))
show(string.gsub("hello world", "", "-"))
show(string.gsub("hello world", "^", ">"))
show(string.gsub("hello world", "$", "<"))
show(string.gsub("hello", "l+", function(m) return #m end))
show(string.gsub("hello", "l", function() return nil end))
show(string.gsub("hello", "l", function() return false end))
show(string.gsub("$name is $age", "%$(%w+)", { name = "Ann", age = 7 }))
show(string.gsub("abc", "%w", "%0%0"))
show(string.gsub("abc", "(%w)", "[%1]"))
show(string.gsub("abc", "%w", "%%"))
show(string.gsub("abc", "b", "x%"))
show(string.gsub("abc", "b", 5))
show(string.gsub(123, 2, 9))
show(string.gsub("abc", "()b", "%1"))
show(string.gsub("a b c", " ", "%a"))
show(string.gsub("hello world", "(o)", "%1%1", 1.9))
try(string.gsub, "abc", "b", true)
try(string.gsub, "abc", "b", function() return {} end)
try(string.gsub, "abc", "(b)", "%2")
try(string.gsub, "abc", "b", "%9")

-- Malformed patterns give Lua 5.1's errors.
for _, p in ipairs({ "%", "[a", "[^", "(", ")", "a)", "%b", "%bx", "%f", "%fa", "%1", "(a)%2",
    "(a%1)", "[%", "[\0-\31]", "((((((((((((((((((((((((((((((((((a))))))))))))))))))))))))))))))))))" }) do
    try(string.find, "abc a", p)
    try(string.match, "abc", p)
    try(string.gsub, "abc", p, "x")
    try(function() for x in string.gmatch("abc", p) do end end)
end

-- Argument errors.
try(string.find)
try(string.find, "a")
try(string.find, "a", {})
try(string.match, nil, "a")
try(string.gsub, "a", "a")
try(string.gmatch, "a")
try(string.rep)
try(string.rep, "a")

-- Nesting within the matcher's bound.
show(string.find(string.rep("a", 150), string.rep("a?", 150) .. "$"))
show(string.find(string.rep("a", 12), string.rep("a?", 12) .. string.rep("a", 12)))
show(string.find("b" .. string.rep("a", 150), string.rep("a*", 150) .. "$"))
show(string.match(string.rep("(", 30) .. string.rep(")", 30), "%b()"))
show(string.find(string.rep("ab", 1000), string.rep("ab", 500) .. "$"))
show(#string.gsub(string.rep("x", 10000), "x", "yy"))

-- string.rep.
show(string.rep("ab", 3))
show(string.rep("ab", 0))
show(string.rep("ab", -1))
show(string.rep("", 5))
show(string.rep("a\0", 2))
show(#string.rep("abc", 100000))
show(string.rep(7, 2))
show(string.rep("x", 2.9))
show(("ab"):rep(2))

-- unpack.
show(unpack({ 1, 2, 3 }))
show(unpack({ 1, 2, 3 }, 2))
show(unpack({ 1, 2, 3 }, 2, 5))
show(unpack({ 1, 2, 3 }, 3, 1))
show(unpack({}, 1, 0))
show(unpack({ 1, nil, 3 }, -1, 1))
show(unpack({ n = 1, 5 }))
try(unpack, {}, 1, 1e6)
try(unpack)
try(unpack, "abc")
try(unpack, {}, "x")

-- xpcall.
show(xpcall(function() return 1, 2 end, print))
show(xpcall(function() error("e1", 0) end, function(m) return "handled: " .. m end))
show(xpcall(function() error({}) end, function(m) return type(m) end))
show(xpcall(function() error("e2", 0) end, function(m) return m, "second" end))
show(xpcall(function() error("e3", 0) end, function(m) error("again", 0) end))
show(pcall(xpcall, function() end))

-- gsub's copies of long texts: the match again, the text after the last
-- match, long replacement values.
local text = string.rep("ab", 30000) .. "tail"
show(#text:gsub("^(a)", "%0%0"), (text:gsub("^(a)", "%0%0")):sub(1, 6), (text:gsub("^a", "%0%0")):sub(-8))
show((text:gsub("b", {b = string.rep("B", 50)}, 3)):sub(1, 160))
show((text:gsub("t.*", "%0%0")):sub(-10), #text:gsub("t.*", "%0%0"))
show(#text:gsub("a", function() return 12.5 end), (text:gsub("a", 7, 2)):sub(1, 8))
