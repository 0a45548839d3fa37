-- Printed by our engine and by the reference interpreter lua5.1; the two
-- outputs must be the same bytes.
print(tostring(2.5), tostring(1e100), tostring(-0.1), tostring(1 / 3), tostring(100), tostring(2 ^ 53))
print(string.format("%5.2f|%g|%e|%d|%x|%q|%s|%10.4s|", 3.14159, 0.1, 12345.678, 42, 255, "a\nb\"c\0d", 1.5, "abcdefg"))
print(tonumber("2.5"), tonumber("0x10"), tonumber("2,5"), tonumber("  7  "), tonumber("1e3"), tonumber(".5"))
print(string.find("hello world", "o w"), string.match("key=value", "(%w+)=(%w+)"), string.gsub("abc", "%w", "%0%0"))
print(("x = 1.5, y = 2"):match("y = (%d+)"), string.format("%.3f", 2 / 3), ("a,b,,c"):gsub(",", ";"))
local words = {} for word in ("one two  three"):gmatch("%a+") do words[#words + 1] = word end print(table.concat(words, "|"))
print(string.find("a.b", ".", 1, true), ("%d"):rep(3, "-"), ("[x]"):match("^%[(.-)%]$"))
local t = {5, 2, 8, 1, 9, 3} table.sort(t) print(table.concat(t, " "))
local u = {"b", "A", "c", "a", "B"} table.sort(u) print(table.concat(u, " "))
local w = {3, 1, 2} table.sort(w, function(a, b) return a > b end) print(table.concat(w, ","))
print(2.5 .. "", 10 / 4, 7 % 3, -7 % 3, math.floor(-2.5), math.huge, -math.huge, 1e15, 1e16, 0.1 + 0.2)
print(os.date("!%Y-%m-%d %H:%M:%S %A %B", 86400 * 365 + 3600))
print(string.upper("abc"), string.lower("ÄBC"), #"ä", string.byte("ä", 1, -1))
local bytes = {} for i = 0, 255 do bytes[#bytes + 1] = string.char(i) end bytes = table.concat(bytes)
local function hex(s) return (s:gsub(".", function(c) return string.format("%02x", c:byte()) end)) end
print(hex(bytes:upper()), hex(bytes:lower()), hex(bytes:reverse()), hex(("a\0B"):upper()))
print(("").upper(""), string.lower(12.5), string.reverse(""), string.reverse("a"), #string.upper(string.rep("x", 70000)))
print(pcall(string.upper), pcall(string.lower, {}), pcall(string.reverse, nil))
n = 2.5
-- table.sort in the sandbox is Lua's own sort over a checked order: equal
-- keys keep Lua 5.1's order, and its errors are Lua's.
local seed = 7
local function nextRandom() seed = (seed * 16807) % 2147483647 return seed end
local records = {} for i = 1, 200 do records[i] = {key = nextRandom() % 10, id = i} end
table.sort(records, function(a, b) return a.key < b.key end)
local ids = {} for i, r in ipairs(records) do ids[i] = r.id end print(table.concat(ids, " "))
local big = {} for i = 1, 5000 do big[i] = nextRandom() % 1000 end table.sort(big) print(big[1], big[2500], big[5000])
local texts = {} for i = 1, 300 do texts[i] = tostring(nextRandom() % 97) end table.sort(texts) print(table.concat(texts, " ", 1, 20))
local ordered = setmetatable({}, {__lt = function(a, b) return a.v < b.v end})
local objects = {} for i = 1, 50 do objects[i] = setmetatable({v = (i * 37) % 50, id = i}, getmetatable(ordered)) end
table.sort(objects) print(objects[1].id, objects[25].id, objects[50].id)
print(pcall(table.sort, {1, "x", 3}))
print(pcall(table.sort, 5))
print(pcall(table.sort, {3, 2, 1}, 5))
print(pcall(table.sort, {3, 1, 2, 5, 4, 7, 6, 9, 8, 10, 12, 11}, function(a, b) return true end))
print(pcall(table.sort, {3, 2, 1}, function(a, b) error("in the order", 2) end))
local sorted = {5, 1, 4} table.sort(sorted, nil) print(table.concat(sorted, " "))
