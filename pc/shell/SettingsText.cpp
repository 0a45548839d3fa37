/*
 * Splits a settings file into lines and edits single entries while the bytes of the other lines
 * stay as they were. Each line carries its raw body and line end, from which Bytes rebuilds the
 * file, and a UTF-8 text, from which Classify takes its kind, group and name. Set, Remove and
 * RemoveGroup find lines by those normalized names, and Decoded gives the toolkit's parser a
 * cleaned copy that is not written back. An edit must therefore change text and body together.
 */
#include "pc/shell/SettingsText.h"

#include "common/Log.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

void AppendUtf8(std::string& out, char32_t point) {
    // NUL characters are dropped from the decoded text only; the line's body keeps them.
    if (point == 0)
        return;
    if (point < 0x80) {
        out += static_cast<char>(point);
    } else if (point < 0x800) {
        out += static_cast<char>(0xC0 | (point >> 6));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else if (point < 0x10000) {
        out += static_cast<char>(0xE0 | (point >> 12));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (point >> 18));
        out += static_cast<char>(0x80 | ((point >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((point >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (point & 0x3F));
    }
}

// The code points of valid UTF-8; false at the first byte that is not.
bool DecodeUtf8(const std::string& bytes, std::u32string* points) {
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        const int length = lead < 0x80           ? 1
                           : (lead >> 5) == 0x6  ? 2
                           : (lead >> 4) == 0xE  ? 3
                           : (lead >> 3) == 0x1E ? 4
                                                 : 0;
        if (length == 0 || i + static_cast<std::size_t>(length) > bytes.size())
            return false;
        // The shift leaves the payload bits of the lead byte: 0x1F for two bytes, 0x0F for three,
        // 0x07 for four.
        char32_t point = length == 1 ? lead : lead & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + static_cast<std::size_t>(k)]);
            if ((next & 0xC0) != 0x80)
                return false;
            point = (point << 6) | (next & 0x3F);
        }
        // The least code point each length may hold, indexed by length, rejects overlong forms: C0
        // AF decodes to 0x2F, below 0x80. Surrogates and values above 0x10FFFF are refused as
        // well.
        constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF))
            return false;
        if (points != nullptr)
            points->push_back(point);
        i += static_cast<std::size_t>(length);
    }
    return true;
}

// "/a/b" from "a//b/", as the toolkit resolves a group's path.
std::string Normalize(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // With <= the part after the last slash is handled too; start then becomes size + 1 and the
    // loop ends. The root comes out as an empty string, and a ".." there has no effect:
    // "../a/./b/../c" gives "/a/c".
    while (start <= path.size()) {
        const std::size_t slash = std::min(path.find('/', start), path.size());
        const std::string part = path.substr(start, slash - start);
        if (part == "..") {
            if (!parts.empty())
                parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        start = slash + 1;
    }
    std::string normal;
    for (const std::string& part : parts)
        normal += "/" + part;
    return normal;
}

// A name with the backslashes that take the next character as it is
// resolved.
std::string Unescape(const std::string& name) {
    std::string plain;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // The test itself steps over the backslash, so the next character is copied even if it is
        // another backslash; a lone one at the end is dropped.
        if (name[i] == '\\' && ++i == name.size())
            break;
        plain += name[i];
    }
    return plain;
}

// Where the first c not taken by a backslash is, from start; npos if none.
std::size_t FindUnescaped(const std::string& text, char c, std::size_t start) {
    for (std::size_t i = start; i < text.size(); ++i) {
        if (text[i] == '\\')
            ++i;
        else if (text[i] == c)
            return i;
    }
    return std::string::npos;
}

} // namespace

SettingsText::SettingsText(const std::string& bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        encoding_ = Encoding::Utf16LittleEndian;
        byteOrderMark_ = bytes.substr(0, 2);
    } else if (bytes.starts_with("\xFE\xFF")) {
        encoding_ = Encoding::Utf16BigEndian;
        byteOrderMark_ = bytes.substr(0, 2);
    } else if (bytes.starts_with("\xEF\xBB\xBF")) {
        byteOrderMark_ = bytes.substr(0, 3);
    }
    // Lines end where the toolkit ends them: at "\r\n", "\n" and a lone "\r".
    const std::string newline = Encode("\n");
    // Encode depends on encoding_, so both marks can be made only after the byte order mark was
    // examined. They are one byte long, or two in UTF-16.
    const std::string carriageReturn = Encode("\r");
    const std::size_t unit = newline.size();
    const auto isAt = [&](std::size_t at, const std::string& mark) {
        return at + unit <= bytes.size() && bytes.compare(at, unit, mark) == 0;
    };
    std::string group;
    for (std::size_t start = byteOrderMark_.size(); start < bytes.size();) {
        std::size_t end = start;
        // UTF-16 is searched in whole units, since a plain byte search could match across two
        // characters: big-endian 01 00 0A 00 holds the bytes 00 0A, but no newline.
        if (encoding_ == Encoding::Bytes)
            end = std::min(bytes.find_first_of("\r\n", start), bytes.size());
        else
            while (end + unit <= bytes.size() && !isAt(end, newline) && !isAt(end, carriageReturn))
                end += unit;
        // No line end was found, so the rest, with an odd last byte if there is one, becomes a
        // last line whose end is empty. The step below then carries start past the size and ends
        // the loop.
        if (end + unit > bytes.size())
            end = bytes.size();
        Line line;
        line.body = bytes.substr(start, end - start);
        if (end < bytes.size())
            line.end = isAt(end, carriageReturn) && isAt(end + unit, newline) ? carriageReturn + newline
                                                                              : bytes.substr(end, unit);
        line.text = Decode(line.body);
        Classify(line, group);
        // A header changes the group for the lines after it; other kinds hand on the group they
        // were given.
        group = line.group;
        start = end + (line.end.empty() ? unit : line.end.size());
        lines_.push_back(std::move(line));
    }
}

SettingsText::Entry SettingsText::EntryOf(const std::string& written) {
    Entry entry;
    // The loop binds to a member of the temporary, which keeps the whole object alive; going
    // through an accessor that returns a reference would not.
    for (const Line& line : SettingsText(written).lines_) {
        if (line.kind == Kind::Header)
            entry.headers.push_back({line.group, line.text});
        // The headers met so far are carried over into the new value. With several entries the
        // last one wins, and without one the name stays empty.
        if (line.kind == Kind::Entry)
            entry = {line.group, line.name, entry.headers, line.text};
    }
    return entry;
}

void SettingsText::Classify(Line& line, const std::string& group) {
    // Whatever returns early below stays a Comment: blank lines, real comments and malformed lines
    // alike. Set and Remove leave such lines alone, but RemoveGroup takes them with their group.
    line.kind = Kind::Comment;
    line.group = group;
    const std::string& text = line.text;
    std::size_t start = 0;
    while (start < text.size() && IsSpace(text[start]))
        ++start;
    if (start == text.size() || text[start] == ';' || text[start] == '#')
        return;
    if (text[start] == '[') {
        // A header without its "]" the toolkit skips: its lines stay in the
        // group before.
        const std::size_t close = FindUnescaped(text, ']', start + 1);
        if (close == std::string::npos)
            return;
        line.kind = Kind::Header;
        // Escapes are resolved before the path is split, so an escaped slash separates groups too.
        // "[Proxy//Http/]" gives "/Proxy/Http".
        line.group = Normalize(Unescape(text.substr(start + 1, close - start - 1)));
        return;
    }
    const std::size_t equals = FindUnescaped(text, '=', start);
    if (equals == std::string::npos)
        return;
    std::size_t nameEnd = equals;
    while (nameEnd > start && IsSpace(text[nameEnd - 1]))
        --nameEnd;
    line.kind = Kind::Entry;
    line.name = Unescape(text.substr(start, nameEnd - start));
}

std::string SettingsText::Decode(const std::string& body) const {
    std::string text;
    if (encoding_ == Encoding::Bytes) {
        // The choice is made for each line: one that is not valid UTF-8 is read byte by byte as
        // Latin-1, so a lone E9 becomes C3 A9, while its neighbours are still read as UTF-8.
        if (DecodeUtf8(body, nullptr)) {
            text = body;
            std::erase(text, '\0');
            return text;
        }
        for (const char byte : body)
            AppendUtf8(text, static_cast<unsigned char>(byte));
        return text;
    }
    const bool little = encoding_ == Encoding::Utf16LittleEndian;
    const auto unitAt = [&](std::size_t i) -> char32_t {
        const auto first = static_cast<unsigned char>(body[i]);
        const auto second = static_cast<unsigned char>(body[i + 1]);
        return little ? first | (second << 8) : (first << 8) | second;
    };
    // An odd last byte is no character; it stays in the line's bytes.
    for (std::size_t i = 0; i + 1 < body.size(); i += 2) {
        const char32_t unit = unitAt(i);
        // A pair needs four bytes, hence i + 3. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
        // 0x1F600; a surrogate without its partner becomes the replacement character.
        if (unit >= 0xD800 && unit < 0xDC00 && i + 3 < body.size()) {
            const char32_t low = unitAt(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        AppendUtf8(text, unit >= 0xD800 && unit < 0xE000 ? kReplacement : unit);
    }
    return text;
}

std::string SettingsText::Encode(const std::string& utf8) const {
    // Without a UTF-16 mark new text is written as UTF-8, even if the line it replaces was read as
    // Latin-1.
    if (encoding_ == Encoding::Bytes)
        return utf8;
    std::u32string points;
    DecodeUtf8(utf8, &points);
    std::string bytes;
    const auto put = [&](char32_t unit) {
        const char high = static_cast<char>(unit >> 8);
        const char low = static_cast<char>(unit & 0xFF);
        bytes += encoding_ == Encoding::Utf16LittleEndian ? std::string{low, high} : std::string{high, low};
    };
    for (const char32_t point : points) {
        if (point < 0x10000) {
            put(point);
        } else {
            // The reverse of the pairing in Decode: 0x1F600 less 0x10000 is 0xF600, whose upper
            // bits give D83D and lower ten bits DE00.
            put(0xD800 + ((point - 0x10000) >> 10));
            put(0xDC00 + ((point - 0x10000) & 0x3FF));
        }
    }
    return bytes;
}

std::string SettingsText::Decoded() const {
    // The toolkit reports each line it cannot take in a box of its own: an
    // entry without "=", a header without "]" or with more after it, and each
    // repeated entry. Those reach it empty or cut to what it takes, so that
    // it parses the same values without a word; the file keeps them as they
    // are, and the log says so once.
    std::map<std::pair<std::string, std::string>, std::size_t> lastOfName;
    // Later lines overwrite earlier ones, so the index left is that of the last entry of each
    // name, the same one Set changes.
    for (std::size_t i = 0; i < lines_.size(); ++i)
        if (lines_[i].kind == Kind::Entry)
            lastOfName[{lines_[i].group, lines_[i].name}] = i;
    std::size_t size = 0;
    for (const Line& line : lines_)
        size += line.text.size() + 1;
    std::string text;
    text.reserve(size);
    std::size_t unread = 0;
    for (std::size_t i = 0; i < lines_.size(); ++i) {
        const Line& line = lines_[i];
        std::string_view parsed = line.text;
        const std::size_t start = parsed.find_first_not_of(" \t\v\f\r");
        if (line.kind == Kind::Header) {
            // Classify made this a header only after finding its "]", so start stands on the "["
            // and close is a valid position.
            const std::size_t close = FindUnescaped(line.text, ']', start + 1);
            const std::size_t rest = line.text.find_first_not_of(" \t", close + 1);
            if (rest != std::string::npos && line.text[rest] != ';' && line.text[rest] != '#') {
                parsed = parsed.substr(0, close + 1);
                ++unread;
            }
        } else if (line.kind == Kind::Entry
                       ? lastOfName[{line.group, line.name}] != i
                       : start != std::string_view::npos && parsed[start] != ';' && parsed[start] != '#') {
            // Of "a=1" and a later "a=2" in one group, the first is emptied and the second passes.
            // A Comment line is emptied only when it has text that does not begin with ";" or "#".
            parsed = {};
            ++unread;
        }
        // Each line of the file yields one line here, even if empty, so the parser's line numbers
        // agree with the file's.
        text.append(parsed).append(1, '\n');
    }
    if (unread > 0) {
        // The flag is shared by the whole process: later calls, for other objects too, log nothing
        // even if their count differs.
        static std::once_flag logged;
        std::call_once(logged, [unread] {
            Log::Write(Log::warning, "Settings",
                       "The settings file holds " + std::to_string(unread) +
                           " lines that are not read as settings; they are kept as they are");
        });
    }
    return text;
}

std::string SettingsText::Bytes() const {
    // Built from body and end, not from text, which lacks what decoding dropped or replaced. With
    // no edits the result equals the bytes given to the constructor.
    std::size_t size = byteOrderMark_.size();
    for (const Line& line : lines_)
        size += line.body.size() + line.end.size();
    std::string bytes;
    bytes.reserve(size);
    bytes.append(byteOrderMark_);
    for (const Line& line : lines_)
        bytes.append(line.body).append(line.end);
    return bytes;
}

void SettingsText::Set(const Entry& entry) {
    // Searched from the end, because with repeated entries the last one is the one Decoded lets
    // through. The line end, group and name stay valid, so only text and body are replaced.
    for (std::size_t i = lines_.size(); i-- > 0;) {
        Line& line = lines_[i];
        if (line.kind == Kind::Entry && line.group == entry.group && line.name == entry.name) {
            line.text = entry.line;
            line.body = Encode(entry.line);
            return;
        }
    }
    // After the group's last entry or, when it has none, its header; the
    // root's entries stand before the first header.
    std::size_t at = lines_.size();
    // For a root without entries the backward walk moves at to each earlier header in turn and
    // ends on the first one. For another group that is not found, at stays at the end of the file.
    bool inGroup = false;
    for (std::size_t i = lines_.size(); i-- > 0 && !inGroup;) {
        if (lines_[i].group == entry.group && lines_[i].kind != Kind::Comment) {
            at = i + 1;
            inGroup = true;
        } else if (entry.group.empty() && lines_[i].kind == Kind::Header) {
            at = i;
        }
    }
    // Only headers the file lacks are added. If the entry brings headers for "/A" and "/A/B" and
    // the file has "/A", just the second goes in, and the entry follows it.
    if (!inGroup)
        for (const Header& header : entry.headers)
            if (!HasHeader(header.group))
                Insert(at++, header.line, header.group);
    Insert(at, entry.line, entry.group);
}

bool SettingsText::HasHeader(const std::string& group) const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [&](const Line& line) { return line.kind == Kind::Header && line.group == group; });
}

void SettingsText::Insert(std::size_t at, const std::string& text, const std::string& group) {
    const auto ended =
        std::find_if(lines_.begin(), lines_.end(), [](const Line& line) { return !line.end.empty(); });
    // The first line end in the file sets the style, so a file with "\r\n" keeps it; a file
    // without line ends gets "\n" in its own encoding.
    const std::string usual = ended != lines_.end() ? ended->end : Encode("\n");
    // An unterminated last line must be ended first, or the new text would run on in the same
    // line.
    if (at > 0 && lines_[at - 1].end.empty())
        lines_[at - 1].end = usual;
    Line line;
    line.text = text;
    line.body = Encode(text);
    line.end = at > 0 ? lines_[at - 1].end : usual;
    // The group matters for an entry, which takes it as given; a header sets its own from its
    // text.
    Classify(line, group);
    lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

void SettingsText::Remove(const std::string& group, const std::string& name) {
    // Repeated entries all go, since removing just the last would bring an earlier value into
    // force.
    std::erase_if(lines_, [&](const Line& line) {
        return line.kind == Kind::Entry && line.group == group && line.name == name;
    });
}

// Takes the group's headers, entries and comments, and its subgroups. The added slash spares
// neighbours: removing "/Proxy" keeps "/Proxy2". An empty group means the root and removes every
// line, as all other groups begin with a slash.
void SettingsText::RemoveGroup(const std::string& group) {
    std::erase_if(
        lines_, [&](const Line& line) { return line.group == group || line.group.starts_with(group + "/"); });
}
