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
n = 2.5
