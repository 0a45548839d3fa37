-- The table functions, collectgarbage, the coroutine functions, loadstring of
-- long texts and the file handles' metatable, printed so that the engine's
-- output can be compared byte for byte with the reference lua5.1.

local function show(...)
    local parts = {}
    for i = 1, select("#", ...) do
        local v = select(i, ...)
        parts[#parts + 1] = type(v) == "string" and string.format("%q", v) or tostring(v)
    end
    print(select("#", ...), table.concat(parts, "|"))
end

-- Without the chunk name, which the engine gives differently.
local function strip(message)
    return type(message) == "string" and (message:gsub('%[string ".-"%]:', ""):gsub("[^:]*%.lua:", "")) or message
end

local function try(f, ...)
    local results = {pcall(f, ...)}
    results[2] = strip(results[2])
    show(unpack(results, 1, table.maxn(results)))
end

local function list(t, n)
    local parts = {}
    for i = 1, n or table.maxn(t) do parts[i] = tostring(t[i]) end
    return table.concat(parts, ",")
end

-- insert and remove at the first, a middle and the last position, past the
-- ends and with wrong arguments.
for _, position in ipairs({1, 3, 5, 6, 8, 0, -1}) do
    local t = {10, 20, 30, 40, 50}
    try(table.insert, t, position, "v")
    print("insert", position, list(t, 9), #t)
end
for _, position in ipairs({1, 3, 5, 6, 0, -1}) do
    local t = {10, 20, 30, 40, 50}
    try(table.remove, t, position)
    print("remove", position, list(t, 6), #t)
end
local t = {1, 2} table.insert(t, "end") print(list(t))
try(table.insert, {}, 1, 2, 3)
try(table.insert, {})
try(table.insert, 5, 1)
try(table.insert, {}, "x", 1)
try(table.remove, {})
try(table.remove, {}, 1)
try(table.remove, {1, 2, 3})
try(table.remove, "x")
local holes = {1, nil, 3} table.insert(holes, 2, "h") print(list(holes, 5))

-- concat with separators, ranges and values that are no strings.
try(table.concat, {1, 2.5, "x", 4})
try(table.concat, {1, 2, 3}, ", ")
try(table.concat, {1, 2, 3, 4, 5}, "-", 2, 4)
try(table.concat, {1, 2, 3}, "-", 3, 2)
try(table.concat, {1, 2, 3}, "-", 3, 3)
try(table.concat, {1, 2, 3}, "", 0, 2)
try(table.concat, {1, {}, 3})
try(table.concat, {1, 2}, {})
try(table.concat, "x")
try(table.concat, {}, "-")
try(table.concat, {"a", "b"}, 7)
local long = {} for i = 1, 20000 do long[i] = i % 97 end
local joined = table.concat(long, ";") print(#joined, joined:sub(1, 40), joined:sub(-40))
local separator = string.rep("=+", 5000)
joined = table.concat({1, "a", 2.5, ""}, separator) print(#joined, joined:sub(9995, 10010), joined:sub(-5))
try(table.concat, {"a", "b", "c"}, 2.5, 2)
try(table.concat, {"a", "b"}, nil)

-- maxn over numbers, other keys and negative ones.
try(table.maxn, {})
try(table.maxn, {1, 2, 3, [10] = 1, [2.5] = 1, x = 1})
try(table.maxn, {[-5] = 1})
try(table.maxn, {[1e300] = 1, [-math.huge] = 2})
try(table.maxn, nil)

-- foreach and foreachi: a result that is not nil ends the walk.
local walked = {} try(table.foreachi, {"a", "b", "c"}, function(i, v) walked[#walked + 1] = i .. v end) print(table.concat(walked, " "))
try(table.foreachi, {"a", "b", "c"}, function(i, v) if i == 2 then return v .. "!" end end)
try(table.foreachi, {1, 2}, rawequal)
try(table.foreachi, {1, 2}, 5)
local seen = 0 try(table.foreach, {x = 1, y = 2, 3}, function(k, v) seen = seen + v end) print(seen)
try(table.foreach, {x = 1}, function(k, v) return k .. v end)
try(table.foreach, 5, print)

-- collectgarbage with each option.
try(collectgarbage, "collect")
try(collectgarbage)
local count = collectgarbage("count") print(type(count), count > 0)
try(collectgarbage, "step")
try(collectgarbage, "stop")
try(collectgarbage, "restart")
try(collectgarbage, "setpause", 200)
try(collectgarbage, "setstepmul", 200)
try(collectgarbage, "nonsense")
try(collectgarbage, 5)
local weak = setmetatable({}, {__mode = "v"}) weak[1] = {} collectgarbage() print(weak[1])
local stepped repeat stepped = collectgarbage("step", 1) until stepped print(stepped)

-- resume and wrap: values both ways, yields, errors, status names.
local co = coroutine.create(function(a, b)
    local c = coroutine.yield(a + b)
    local d, e = coroutine.yield(c * 2)
    return d, e, "done"
end)
show(coroutine.resume(co, 1, 2))
show(coroutine.resume(co, 10))
show(coroutine.resume(co, "x", "y"))
show(coroutine.resume(co))
print(coroutine.status(co))
local okInside, inside = coroutine.resume(coroutine.create(function() error("inside") end)) print(okInside, strip(inside))
local okObject, object = coroutine.resume(coroutine.create(function() error({}) end)) print(okObject, type(object))
try(coroutine.resume, 5)
try(coroutine.resume)
local running = coroutine.create(function() return coroutine.resume(coroutine.running()) end)
show(coroutine.resume(running))
local outer
outer = coroutine.create(function()
    local inner = coroutine.create(function() return coroutine.resume(outer) end)
    return coroutine.resume(inner)
end)
show(coroutine.resume(outer))
local gen = coroutine.wrap(function(n) for i = 1, n do coroutine.yield(i) end return "end" end)
show(gen(3), gen(), gen(), gen())
try(gen)
local failing = coroutine.wrap(function() error("wrapped") end)
local ok, message = pcall(failing) print(ok, strip(message))
local tableError = coroutine.wrap(function() error({code = 7}) end)
local ok2, object = pcall(tableError) print(ok2, type(object), object.code)
try(coroutine.wrap, print)
try(coroutine.wrap, 5)
try(coroutine.wrap)
print(select("#", coroutine.wrap(function() end)()))
local nested = coroutine.wrap(function()
    local inner = coroutine.wrap(function() coroutine.yield("a") coroutine.yield("b") end)
    coroutine.yield(inner() .. inner())
end)
print(nested())
show(coroutine.resume(coroutine.create(function(...) return select("#", ...), ... end), nil, nil))
local deep = 0
local function descend() deep = deep + 1 return coroutine.wrap(descend)() end
local okDeep, deepMessage = pcall(descend) print(okDeep, strip(deepMessage):match("C stack overflow$"), deep > 100)

-- loadstring of texts longer than one piece, a long string and a syntax
-- error far into the text.
local body = string.rep("x = x + 1 ", 20000) .. "return x"
local f = assert(loadstring("local x = 0 " .. body)) print(f())
local quoted = string.rep("ab", 100000)
print(#assert(loadstring("return [[" .. quoted .. "]]"))())
show(loadstring(string.rep(" ", 70000) .. "x = = 1"))
show(loadstring(string.rep("--\n", 40000) .. "return 1 +"))
local pieces = {"return ", string.rep("1 + ", 30000), "1"}
local index = 0
print(assert(load(function() index = index + 1 return pieces[index] end))())

-- The file handles' metatable as scripts see it.
local meta = getmetatable(io.stdout)
print(type(meta), meta == getmetatable(io.stderr), type(meta.write), type(meta.__index), meta.__index == meta)
print(type(meta.close), type(meta.lines), type(meta.read), type(meta.seek), type(meta.setvbuf), type(meta.flush))
local scratch = io.tmpfile() meta.write(scratch, "written through the metatable") scratch:seek("set") print(scratch:read("*a"))
print(tostring(io.stdout):match("^file %(0x%x+%)$") ~= nil, io.type(io.stdout), io.type(meta))
try(setmetatable, io.stdout, {})

-- Called by name, the errors name the function and the script position.
try(function() coroutine.resume(5) end)
try(function() return gen() end)
try(function() coroutine.wrap(print) end)
try(function() table.insert(5, 1) end)
try(function() table.concat({{}}) end)
try(function() collectgarbage("x") end)
try(function() table.foreachi({}, 5) end)
