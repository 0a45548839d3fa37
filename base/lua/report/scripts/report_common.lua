-- What the three report scripts share: reading the generator's prm_ globals,
-- the pictures, and writing "report.html" into prm_reportdir in one of three
-- layouts. Every text that comes from the scan is HTML-escaped.
local R = {}

-- JSON ----------------------------------------------------------------------

R.null = setmetatable({}, {__tostring = function() return "null" end})
-- Objects carry this metatable, so that an empty object is no empty array.
R.object = {}

local function utf8_char(code)
    if code < 0x80 then
        return string.char(code)
    elseif code < 0x800 then
        return string.char(0xC0 + math.floor(code / 0x40), 0x80 + code % 0x40)
    elseif code < 0x10000 then
        return string.char(0xE0 + math.floor(code / 0x1000), 0x80 + math.floor(code / 0x40) % 0x40,
                           0x80 + code % 0x40)
    end
    return string.char(0xF0 + math.floor(code / 0x40000), 0x80 + math.floor(code / 0x1000) % 0x40,
                       0x80 + math.floor(code / 0x40) % 0x40, 0x80 + code % 0x40)
end

local escapes = {['"'] = '"', ['\\'] = '\\', ['/'] = '/', b = '\b', f = '\f', n = '\n', r = '\r', t = '\t'}

-- Decodes a JSON text; null becomes R.null. Raises on malformed text.
function R.decode_json(text)
    local pos = 1
    local value

    local function fail(what)
        error(string.format("report: malformed JSON (%s at byte %d)", what, pos), 0)
    end
    local function skip()
        pos = string.find(text, "[^ \t\r\n]", pos) or (#text + 1)
    end
    local function literal(word, result)
        if string.sub(text, pos, pos + #word - 1) ~= word then fail("unknown word") end
        pos = pos + #word
        return result
    end
    local function hex4()
        local digits = string.match(text, "^%x%x%x%x", pos)
        if not digits then fail("bad \\u escape") end
        pos = pos + 4
        return tonumber(digits, 16)
    end
    local function str()
        local parts = {}
        pos = pos + 1
        while true do
            local stop = string.find(text, '["\\]', pos)
            if not stop then fail("unterminated string") end
            table.insert(parts, string.sub(text, pos, stop - 1))
            pos = stop + 1
            if string.sub(text, stop, stop) == '"' then break end
            local kind = string.sub(text, pos, pos)
            pos = pos + 1
            if kind == "u" then
                local code = hex4()
                if code >= 0xD800 and code < 0xDC00 and string.sub(text, pos, pos + 1) == "\\u" then
                    pos = pos + 2
                    code = 0x10000 + (code - 0xD800) * 0x400 + (hex4() - 0xDC00)
                end
                table.insert(parts, utf8_char(code))
            elseif escapes[kind] then
                table.insert(parts, escapes[kind])
            else
                fail("bad escape")
            end
        end
        return table.concat(parts)
    end
    local function container(close, read_entry)
        local result = {}
        pos = pos + 1
        skip()
        if string.sub(text, pos, pos) == close then
            pos = pos + 1
            return result
        end
        while true do
            read_entry(result)
            skip()
            local c = string.sub(text, pos, pos)
            pos = pos + 1
            if c == close then return result end
            if c ~= "," then fail("expected , or " .. close) end
        end
    end
    value = function()
        skip()
        local c = string.sub(text, pos, pos)
        if c == "{" then
            return setmetatable(container("}", function(object)
                skip()
                if string.sub(text, pos, pos) ~= '"' then fail("expected a key") end
                local key = str()
                skip()
                if string.sub(text, pos, pos) ~= ":" then fail("expected :") end
                pos = pos + 1
                object[key] = value()
            end), R.object)
        elseif c == "[" then
            return container("]", function(array) table.insert(array, value()) end)
        elseif c == '"' then
            return str()
        elseif c == "t" then
            return literal("true", true)
        elseif c == "f" then
            return literal("false", false)
        elseif c == "n" then
            return literal("null", R.null)
        end
        local number = string.match(text, "^-?%d+%.?%d*[eE]?[-+]?%d*", pos)
        if not number then fail("unexpected character") end
        pos = pos + #number
        return tonumber(number)
    end

    local result = value()
    skip()
    if pos <= #text then fail("trailing text") end
    return result
end

-- Texts ---------------------------------------------------------------------

local entities = {["&"] = "&amp;", ["<"] = "&lt;", [">"] = "&gt;", ['"'] = "&quot;", ["'"] = "&#39;"}

function R.escape(text)
    return (string.gsub(tostring(text), "[&<>\"']", entities))
end

local function sorted_keys(object)
    local keys = {}
    for key in pairs(object) do table.insert(keys, key) end
    table.sort(keys, function(a, b) return tostring(a) < tostring(b) end)
    return keys
end

local function is_array(value)
    return type(value) == "table" and value ~= R.null and getmetatable(value) ~= R.object
end

local function scalar_text(value)
    if type(value) == "table" and value ~= R.null then
        return is_array(value) and "[]" or "{}"
    end
    return tostring(value)
end

-- Rows of (path, text) for every scalar below a JSON value.
function R.flatten(value, prefix, rows)
    rows = rows or {}
    if type(value) ~= "table" or value == R.null or next(value) == nil then
        table.insert(rows, {prefix or "", scalar_text(value)})
    elseif is_array(value) then
        for i, item in ipairs(value) do R.flatten(item, (prefix or "") .. "[" .. i .. "]", rows) end
    else
        for _, key in ipairs(sorted_keys(value)) do
            R.flatten(value[key], prefix and (prefix .. "." .. key) or key, rows)
        end
    end
    return rows
end

-- The report's content ------------------------------------------------------

local function parse(name)
    local text = _G[name]
    if text == nil or text == "" then return R.null end
    return R.decode_json(text)
end

local function file_exists(path)
    local file = io.open(path, "rb")
    if file then file:close() end
    return file ~= nil
end

-- Pictures of the view that is active, saved into the report folder. They
-- need the view classes; without them (or without section data) the report
-- has no pictures.
local function save_pictures(folder)
    local pictures = {}
    if Visualization == nil then return pictures end
    local visu = Visualization()
    local function keep(name, title)
        if file_exists(folder .. name) then table.insert(pictures, {file = name, title = title}) end
    end
    if prm_show2D == "1" then
        for _, direction in ipairs({"x", "y", "z"}) do
            local ok, section = pcall(visu.GetCrossSection, visu, direction)
            if ok and section then
                local name = "section_" .. direction .. ".png"
                section:SaveToPNG(folder .. name)
                keep(name, "Cross section " .. string.upper(direction))
            end
        end
    end
    if prm_show3D == "1" then
        local ok, shot = pcall(visu.GetScreenshot, visu)
        if ok and shot then
            shot:SaveToPNG(folder .. "view3d.png")
            keep("view3d.png", "3D view")
        end
    end
    return pictures
end

-- Marker positions, distances and drill-hole sizes are stored in millimetres;
-- the report shows them as the cursor rows are shown, in the unit of the
-- program's unit system with that unit after the number.
local MARKER_LENGTHS = {X = true, Y = true, Z = true, Value = true, Depth = true, Diameter = true,
                        SafetyMarginDepth = true, SafetyMarginDiameter = true}

local function length_text(mm)
    if type(mm) ~= "number" then return scalar_text(mm) end
    local unit = prm_pos_unit or ""
    local text
    if unit == "in" then
        text = string.format("%.1f", mm / 25.4)
    else
        text = string.format("%.0f", mm)
    end
    -- A value that rounds to nothing shows no sign.
    if string.match(text, "^%-[0.]+$") then text = string.sub(text, 2) end
    return unit ~= "" and text .. " " .. unit or text
end

local function cell_text(column, value)
    return MARKER_LENGTHS[column] and length_text(value) or scalar_text(value)
end

local function marker_list(title, value)
    local list = {title = title, color = "", columns = {}, rows = {}}
    if type(value) ~= "table" or value == R.null then return list end
    if type(value.Color) == "string" then list.color = value.Color end
    local values = is_array(value.Values) and value.Values or {}
    local scalars = false
    local seen = {}
    for _, item in ipairs(values) do
        if type(item) == "table" and item ~= R.null and not is_array(item) then
            for key in pairs(item) do
                if not seen[key] then
                    seen[key] = true
                    table.insert(list.columns, key)
                end
            end
        elseif item ~= R.null then
            scalars = true
        end
    end
    table.sort(list.columns)
    if scalars then table.insert(list.columns, 1, "Value") end
    for _, item in ipairs(values) do
        if item ~= R.null then
            local row = {}
            for i, column in ipairs(list.columns) do
                if type(item) == "table" then
                    row[i] = item[column] ~= nil and cell_text(column, item[column]) or ""
                else
                    row[i] = column == "Value" and cell_text(column, item) or ""
                end
            end
            table.insert(list.rows, row)
        end
    end
    return list
end

function R.collect()
    local info = parse("prm_usersettings")
    if type(info) ~= "table" or info == R.null then info = {} end
    local file_name = string.match(prm_scanfile or "", "([^/]*)$") or ""
    local unit = prm_pos_unit or ""
    local report = {
        name = type(info.ScanName) == "string" and info.ScanName ~= "" and info.ScanName or file_name,
        file = prm_scanfile or "",
        comment = type(info.Comment) == "string" and info.Comment or "",
        metadata = R.flatten(parse("prm_metadata")),
        calibration = R.flatten(parse("prm_depthcalib")),
        view = {
            {"Cursor X", (prm_cursorpos_x or "") .. " " .. unit},
            {"Cursor Y", (prm_cursorpos_y or "") .. " " .. unit},
            {"Cursor Z", (prm_cursorpos_z or "") .. " " .. unit},
            {"Slice thickness", (prm_thickness_z or "") .. " " .. unit},
        },
        markers = {
            marker_list("Distances", parse("prm_distances")),
            marker_list("Drill holes", parse("prm_drillholes")),
            marker_list("Annotations", parse("prm_annotations")),
        },
    }
    report.pictures = save_pictures(prm_reportdir)
    return report
end

-- Writing -------------------------------------------------------------------

-- A layout gives the document's opening (up to and including <body>), the
-- attributes of tables and images and the closing.
function R.write(layout)
    local report = R.collect()
    local out = {}
    local function put(...)
        for i = 1, select("#", ...) do table.insert(out, (select(i, ...))) end
    end
    local e = R.escape
    local function key_value_table(rows)
        if #rows == 0 then
            put("<p>none</p>\n")
            return
        end
        put("<table", layout.table, ">\n")
        for _, row in ipairs(rows) do
            put("<tr><th>", e(row[1]), "</th><td>", e(row[2]), "</td></tr>\n")
        end
        put("</table>\n")
    end

    put(layout.open(e(report.name)))
    put("<h1>", e(report.name), "</h1>\n")
    put("<p>Scan file: ", e(report.file), "</p>\n")
    put("<h2>Comment</h2>\n<p class=\"comment\">", e(report.comment), "</p>\n")
    put("<h2>View</h2>\n")
    key_value_table(report.view)
    for _, picture in ipairs(report.pictures) do
        put("<div", layout.figure, "><img src=\"", e(picture.file), "\" alt=\"", e(picture.title), "\"",
            layout.image, "><p>", e(picture.title), "</p></div>\n")
    end
    put("<h2>Markers</h2>\n")
    for _, list in ipairs(report.markers) do
        put("<h3>", e(list.title), "</h3>\n")
        if list.color ~= "" then put("<p>Colour: ", e(list.color), "</p>\n") end
        if #list.rows == 0 then
            put("<p>none</p>\n")
        else
            put("<table", layout.table, ">\n<tr>")
            for _, column in ipairs(list.columns) do put("<th>", e(column), "</th>") end
            put("</tr>\n")
            for _, row in ipairs(list.rows) do
                put("<tr>")
                for _, cell in ipairs(row) do put("<td>", e(cell), "</td>") end
                put("</tr>\n")
            end
            put("</table>\n")
        end
    end
    put("<h2>Depth calibration</h2>\n")
    key_value_table(report.calibration)
    put("<h2>Scan metadata</h2>\n")
    key_value_table(report.metadata)
    put("</body>\n</html>\n")

    local path = prm_reportdir .. "report.html"
    local file = assert(io.open(path, "wb"))
    assert(file:write(table.concat(out)))
    assert(file:close())
end

local head = '<head>\n<meta http-equiv="Content-Type" content="text/html; charset=utf-8">\n<title>'

R.layouts = {
    plain = {
        open = function(title)
            return '<!DOCTYPE html>\n<html lang="en">\n' .. head .. title .. '</title>\n<style>\n' ..
                       'body { font-family: sans-serif; margin: 2em; }\n' ..
                       'table { border-collapse: collapse; margin-bottom: 1em; }\n' ..
                       'th, td { border: 1px solid #999; padding: 0.2em 0.5em; text-align: left; }\n' ..
                       '.comment { white-space: pre-wrap; }\n' ..
                       '</style>\n</head>\n<body>\n'
        end,
        table = "",
        figure = ' class="figure"',
        image = "",
    },
    print = {
        open = function(title)
            return '<!DOCTYPE html>\n<html lang="en">\n' .. head .. title .. '</title>\n<style>\n' ..
                       '@page { size: A4; margin: 2cm; }\n' ..
                       'body { font-family: serif; font-size: 10pt; }\n' ..
                       'h1 { font-size: 16pt; } h2 { font-size: 12pt; page-break-after: avoid; }\n' ..
                       'table { border-collapse: collapse; width: 100%; page-break-inside: avoid; }\n' ..
                       'th, td { border: 0.5pt solid black; padding: 2pt 4pt; text-align: left; }\n' ..
                       '.figure { page-break-inside: avoid; } img { max-width: 100%; }\n' ..
                       '.comment { white-space: pre-wrap; }\n' ..
                       '</style>\n</head>\n<body>\n'
        end,
        table = "",
        figure = ' class="figure"',
        image = "",
    },
    -- Word reads HTML with its own namespaces; inline attributes only.
    doc = {
        open = function(title)
            return '<html xmlns:o="urn:schemas-microsoft-com:office:office" ' ..
                       'xmlns:w="urn:schemas-microsoft-com:office:word">\n' .. head .. title ..
                       '</title>\n</head>\n<body style="font-family: Arial; font-size: 10pt">\n'
        end,
        table = ' border="1" cellspacing="0" cellpadding="3"',
        figure = "",
        image = ' width="480"',
    },
}

return R
