#include "base/lua/StringFunctions.h"

#include "base/lua/State.h"

#include <lua.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

// Errors leave these functions through luaL_error, which unwinds with
// longjmp: nothing below holds an object with a destructor.
namespace Lua {
namespace {

constexpr char kEscape = '%';
// A find pattern without any of these is searched for as plain text.
constexpr char kSpecials[] = "^$*+?.([%-";
// How deep the matcher may call itself for one match, as in Lua 5.2 and later.
constexpr int kMaxMatchDepth = 200;
// The capture length of a capture still open and of a position capture "()".
constexpr std::ptrdiff_t kCaptureUnfinished = -1;
constexpr std::ptrdiff_t kCapturePosition = -2;

struct MatchState {
    lua_State* L;
    const char* sourceBegin;
    const char* sourceEnd;
    int level; // captures opened so far
    int depthLeft;
    // A pattern item tried or a byte compared is a step.
    StepCounter counter;
    struct {
        const char* begin;
        std::ptrdiff_t length;
    } capture[LUA_MAXCAPTURES];
};

int Byte(char c) { return static_cast<unsigned char>(c); }

MatchState NewMatchState(lua_State* L, const char* source, std::size_t length) {
    return MatchState{L, source, source + length, 0, kMaxMatchDepth, StepCounter(L), {}};
}

void StartMatch(MatchState& ms) {
    ms.level = 0;
    ms.depthLeft = kMaxMatchDepth;
}

void Step(MatchState& ms, std::uint64_t steps = 1) { ms.counter.Step(steps); }

int CheckCapture(MatchState& ms, int digit) {
    const int index = digit - '1';
    if (index < 0 || index >= ms.level || ms.capture[index].length == kCaptureUnfinished)
        return luaL_error(ms.L, "invalid capture index");
    return index;
}

int CaptureToClose(MatchState& ms) {
    for (int level = ms.level - 1; level >= 0; --level)
        if (ms.capture[level].length == kCaptureUnfinished)
            return level;
    return luaL_error(ms.L, "invalid pattern capture");
}

// The end of the single-character class that starts at p.
const char* ClassEnd(MatchState& ms, const char* p) {
    switch (*p++) {
    case kEscape:
        if (*p == '\0')
            luaL_error(ms.L, "malformed pattern (ends with '%%')");
        return p + 1;
    case '[':
        if (*p == '^')
            ++p;
        // The first character after "[" or "[^" belongs to the set, even "]".
        do {
            if (*p == '\0')
                luaL_error(ms.L, "malformed pattern (missing ']')");
            if (*(p++) == kEscape && *p != '\0')
                ++p;
        } while (*p != ']');
        return p + 1;
    default:
        return p;
    }
}

// c against a class letter such as "a" or "S" (upper case: the complement);
// any other letter stands for itself. The C library's classes of the C locale.
bool MatchClass(int c, int letter) {
    bool result = false;
    switch (std::tolower(letter)) {
    case 'a':
        result = std::isalpha(c);
        break;
    case 'c':
        result = std::iscntrl(c);
        break;
    case 'd':
        result = std::isdigit(c);
        break;
    case 'l':
        result = std::islower(c);
        break;
    case 'p':
        result = std::ispunct(c);
        break;
    case 's':
        result = std::isspace(c);
        break;
    case 'u':
        result = std::isupper(c);
        break;
    case 'w':
        result = std::isalnum(c);
        break;
    case 'x':
        result = std::isxdigit(c);
        break;
    case 'z':
        result = c == 0;
        break;
    default:
        return letter == c;
    }
    return std::isupper(letter) ? !result : result;
}

// c against the set from p ("[") to last ("]").
bool MatchBracketClass(int c, const char* p, const char* last) {
    bool inSet = true;
    if (*(p + 1) == '^') {
        inSet = false;
        ++p;
    }
    while (++p < last) {
        if (*p == kEscape) {
            ++p;
            if (MatchClass(c, Byte(*p)))
                return inSet;
        } else if (*(p + 1) == '-' && p + 2 < last) {
            p += 2;
            if (Byte(*(p - 2)) <= c && c <= Byte(*p))
                return inSet;
        } else if (Byte(*p) == c) {
            return inSet;
        }
    }
    return !inSet;
}

bool SingleMatch(int c, const char* p, const char* classEnd) {
    switch (*p) {
    case '.':
        return true;
    case kEscape:
        return MatchClass(c, Byte(*(p + 1)));
    case '[':
        return MatchBracketClass(c, p, classEnd - 1);
    default:
        return Byte(*p) == c;
    }
}

const char* Match(MatchState& ms, const char* s, const char* p);

// "%bxy": from an x at s to its balancing y.
const char* MatchBalance(MatchState& ms, const char* s, const char* p) {
    if (*p == '\0' || *(p + 1) == '\0')
        luaL_error(ms.L, "unbalanced pattern");
    if (s >= ms.sourceEnd || *s != *p)
        return nullptr;
    const char open = *p;
    const char close = *(p + 1);
    int depth = 1;
    while (++s < ms.sourceEnd) {
        Step(ms);
        if (*s == close) {
            if (--depth == 0)
                return s + 1;
        } else if (*s == open) {
            ++depth;
        }
    }
    return nullptr;
}

// The longest run of the class first, then shorter ones.
const char* MaxExpand(MatchState& ms, const char* s, const char* p, const char* classEnd) {
    std::ptrdiff_t count = 0;
    while (s + count < ms.sourceEnd && SingleMatch(Byte(s[count]), p, classEnd)) {
        ++count;
        Step(ms);
    }
    for (; count >= 0; --count)
        if (const char* result = Match(ms, s + count, classEnd + 1))
            return result;
    return nullptr;
}

// The shortest run of the class first, then longer ones.
const char* MinExpand(MatchState& ms, const char* s, const char* p, const char* classEnd) {
    for (;;) {
        if (const char* result = Match(ms, s, classEnd + 1))
            return result;
        if (s < ms.sourceEnd && SingleMatch(Byte(*s), p, classEnd))
            ++s;
        else
            return nullptr;
    }
}

const char* StartCapture(MatchState& ms, const char* s, const char* p, std::ptrdiff_t what) {
    if (ms.level >= LUA_MAXCAPTURES)
        luaL_error(ms.L, "too many captures");
    ms.capture[ms.level].begin = s;
    ms.capture[ms.level].length = what;
    ++ms.level;
    const char* result = Match(ms, s, p);
    if (!result)
        --ms.level;
    return result;
}

const char* EndCapture(MatchState& ms, const char* s, const char* p) {
    const int level = CaptureToClose(ms);
    ms.capture[level].length = s - ms.capture[level].begin;
    const char* result = Match(ms, s, p);
    if (!result)
        ms.capture[level].length = kCaptureUnfinished;
    return result;
}

// "%1" to "%9": the text of an earlier capture again.
const char* MatchCapture(MatchState& ms, const char* s, int digit) {
    const int index = CheckCapture(ms, digit);
    const auto length = static_cast<std::size_t>(ms.capture[index].length);
    Step(ms, length);
    if (static_cast<std::size_t>(ms.sourceEnd - s) >= length &&
        std::memcmp(ms.capture[index].begin, s, length) == 0)
        return s + length;
    return nullptr;
}

// The pattern items from p on against the text from s on; the end of the
// match or null. Items that need no choice loop here; choices recurse.
const char* MatchItems(MatchState& ms, const char* s, const char* p) {
    for (;;) {
        Step(ms);
        switch (*p) {
        case '(':
            if (*(p + 1) == ')')
                return StartCapture(ms, s, p + 2, kCapturePosition);
            return StartCapture(ms, s, p + 1, kCaptureUnfinished);
        case ')':
            return EndCapture(ms, s, p + 1);
        case '\0':
            return s;
        case '$':
            if (*(p + 1) == '\0')
                return s == ms.sourceEnd ? s : nullptr;
            break;
        case kEscape:
            if (*(p + 1) == 'b') {
                s = MatchBalance(ms, s, p + 2);
                if (!s)
                    return nullptr;
                p += 4;
                continue;
            }
            if (*(p + 1) == 'f') {
                p += 2;
                if (*p != '[')
                    luaL_error(ms.L, "missing '[' after '%%f' in pattern");
                const char* classEnd = ClassEnd(ms, p);
                const char previous = s == ms.sourceBegin ? '\0' : *(s - 1);
                const char current = s < ms.sourceEnd ? *s : '\0';
                if (MatchBracketClass(Byte(previous), p, classEnd - 1) ||
                    !MatchBracketClass(Byte(current), p, classEnd - 1))
                    return nullptr;
                p = classEnd;
                continue;
            }
            if (std::isdigit(Byte(*(p + 1)))) {
                s = MatchCapture(ms, s, Byte(*(p + 1)));
                if (!s)
                    return nullptr;
                p += 2;
                continue;
            }
            break;
        default:
            break;
        }
        // A single-character class, maybe with a repetition mark after it.
        const char* classEnd = ClassEnd(ms, p);
        const bool matches = s < ms.sourceEnd && SingleMatch(Byte(*s), p, classEnd);
        switch (*classEnd) {
        case '?':
            if (matches)
                if (const char* result = Match(ms, s + 1, classEnd + 1))
                    return result;
            p = classEnd + 1;
            continue;
        case '*':
            return MaxExpand(ms, s, p, classEnd);
        case '+':
            return matches ? MaxExpand(ms, s + 1, p, classEnd) : nullptr;
        case '-':
            return MinExpand(ms, s, p, classEnd);
        default:
            if (!matches)
                return nullptr;
            ++s;
            p = classEnd;
            continue;
        }
    }
}

const char* Match(MatchState& ms, const char* s, const char* p) {
    if (ms.depthLeft-- == 0)
        luaL_error(ms.L, "pattern too complex");
    const char* result = MatchItems(ms, s, p);
    ++ms.depthLeft;
    return result;
}

void PushCapture(MatchState& ms, int index, const char* s, const char* e) {
    if (index >= ms.level) {
        if (index != 0)
            luaL_error(ms.L, "invalid capture index");
        // Without captures, the whole match stands for the first.
        lua_pushlstring(ms.L, s, static_cast<std::size_t>(e - s));
        return;
    }
    const std::ptrdiff_t length = ms.capture[index].length;
    if (length == kCaptureUnfinished)
        luaL_error(ms.L, "unfinished capture");
    if (length == kCapturePosition)
        lua_pushinteger(ms.L, ms.capture[index].begin - ms.sourceBegin + 1);
    else
        lua_pushlstring(ms.L, ms.capture[index].begin, static_cast<std::size_t>(length));
}

// The captures, or the whole match (s to e) when there are none and s is given.
int PushCaptures(MatchState& ms, const char* s, const char* e) {
    const int count = ms.level == 0 && s ? 1 : ms.level;
    luaL_checkstack(ms.L, count, "too many captures");
    for (int i = 0; i < count; ++i)
        PushCapture(ms, i, s, e);
    return count;
}

const char* FindPlain(MatchState& ms, const char* text, std::size_t textLength, const char* word,
                      std::size_t wordLength) {
    if (wordLength == 0)
        return text;
    if (wordLength > textLength)
        return nullptr;
    const char* last = text + (textLength - wordLength);
    for (const char* at = text; at <= last; ++at) {
        at = static_cast<const char*>(std::memchr(at, word[0], static_cast<std::size_t>(last - at) + 1));
        if (!at)
            return nullptr;
        Step(ms, wordLength);
        if (std::memcmp(at + 1, word + 1, wordLength - 1) == 0)
            return at;
    }
    return nullptr;
}

// A position counted from 1, negative ones from the end, as a 0-based offset
// into a text of length bytes, kept inside 0..length.
std::size_t StartOffset(lua_Integer position, std::size_t length) {
    if (position < 0)
        position += static_cast<lua_Integer>(length) + 1;
    if (position < 1)
        return 0;
    return std::min(static_cast<std::size_t>(position - 1), length);
}

int FindOrMatch(lua_State* L, bool find) {
    std::size_t textLength = 0;
    std::size_t patternLength = 0;
    const char* text = luaL_checklstring(L, 1, &textLength);
    const char* pattern = luaL_checklstring(L, 2, &patternLength);
    const std::size_t start = StartOffset(luaL_optinteger(L, 3, 1), textLength);
    MatchState ms = NewMatchState(L, text, textLength);
    if (find && (lua_toboolean(L, 4) || !std::strpbrk(pattern, kSpecials))) {
        if (const char* at = FindPlain(ms, text + start, textLength - start, pattern, patternLength)) {
            lua_pushinteger(L, at - text + 1);
            lua_pushinteger(L, static_cast<lua_Integer>(at - text + patternLength));
            return 2;
        }
    } else {
        const bool anchored = *pattern == '^';
        if (anchored)
            ++pattern;
        const char* s = text + start;
        do {
            StartMatch(ms);
            if (const char* end = Match(ms, s, pattern)) {
                if (!find)
                    return PushCaptures(ms, s, end);
                lua_pushinteger(L, s - text + 1);
                lua_pushinteger(L, end - text);
                return PushCaptures(ms, nullptr, nullptr) + 2;
            }
        } while (s++ < ms.sourceEnd && !anchored);
    }
    lua_pushnil(L);
    return 1;
}

int Find(lua_State* L) { return FindOrMatch(L, true); }

int MatchFunction(lua_State* L) { return FindOrMatch(L, false); }

// The iterator of gmatch; upvalues: the text, the pattern, the offset where
// the next search starts.
int NextMatch(lua_State* L) {
    std::size_t textLength = 0;
    const char* text = lua_tolstring(L, lua_upvalueindex(1), &textLength);
    const char* pattern = lua_tostring(L, lua_upvalueindex(2));
    MatchState ms = NewMatchState(L, text, textLength);
    for (const char* s = text + lua_tointeger(L, lua_upvalueindex(3)); s <= ms.sourceEnd; ++s) {
        StartMatch(ms);
        if (const char* end = Match(ms, s, pattern)) {
            // An empty match moves the next search on by one.
            lua_pushinteger(L, end - text + (end == s ? 1 : 0));
            lua_replace(L, lua_upvalueindex(3));
            return PushCaptures(ms, s, end);
        }
    }
    return 0;
}

int GMatch(lua_State* L) {
    luaL_checkstring(L, 1);
    luaL_checkstring(L, 2);
    lua_settop(L, 2);
    lua_pushinteger(L, 0);
    lua_pushcclosure(L, &NextMatch, 3);
    return 1;
}

// Adds the text as one piece, copied at memory speed (luaL_addlstring adds
// it byte by byte).
void AddPiece(MatchState& ms, luaL_Buffer& buffer, const char* text, std::size_t length) {
    Step(ms, length);
    lua_pushlstring(ms.L, text, length);
    luaL_addvalue(&buffer);
}

// A replacement text: "%0" to "%9" stand for the match and its captures, "%"
// before any other character for that character.
void AddReplacementText(MatchState& ms, luaL_Buffer& buffer, const char* s, const char* e) {
    std::size_t length = 0;
    const char* replacement = lua_tolstring(ms.L, 3, &length);
    Step(ms, length);
    for (std::size_t i = 0; i < length; ++i) {
        if (replacement[i] != kEscape) {
            luaL_addchar(&buffer, replacement[i]);
            continue;
        }
        // A "%" at the end takes the string's terminating NUL, as Lua 5.1 does.
        ++i;
        if (!std::isdigit(Byte(replacement[i])))
            luaL_addchar(&buffer, replacement[i]);
        else if (replacement[i] == '0')
            AddPiece(ms, buffer, s, static_cast<std::size_t>(e - s));
        else {
            PushCapture(ms, replacement[i] - '1', s, e);
            luaL_addvalue(&buffer);
        }
    }
}

void AddReplacement(MatchState& ms, luaL_Buffer& buffer, const char* s, const char* e) {
    lua_State* L = ms.L;
    switch (lua_type(L, 3)) {
    case LUA_TNUMBER:
    case LUA_TSTRING:
        AddReplacementText(ms, buffer, s, e);
        return;
    case LUA_TFUNCTION: {
        lua_pushvalue(L, 3);
        const int count = PushCaptures(ms, s, e);
        lua_call(L, count, 1);
        break;
    }
    case LUA_TTABLE:
        PushCapture(ms, 0, s, e);
        lua_gettable(L, 3);
        break;
    default:
        break;
    }
    if (!lua_toboolean(L, -1)) {
        // nil or false keeps the matched text.
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<std::size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    Step(ms, lua_objlen(L, -1));
    luaL_addvalue(&buffer);
}

int GSub(lua_State* L) {
    std::size_t textLength = 0;
    const char* s = luaL_checklstring(L, 1, &textLength);
    const char* pattern = luaL_checkstring(L, 2);
    const int replacementType = lua_type(L, 3);
    const int maxReplacements = luaL_optint(L, 4, static_cast<lua_Integer>(textLength) + 1);
    luaL_argcheck(L,
                  replacementType == LUA_TNUMBER || replacementType == LUA_TSTRING ||
                      replacementType == LUA_TFUNCTION || replacementType == LUA_TTABLE,
                  3, "string/function/table expected");
    const bool anchored = *pattern == '^';
    if (anchored)
        ++pattern;
    MatchState ms = NewMatchState(L, s, textLength);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    int replaced = 0;
    while (replaced < maxReplacements) {
        StartMatch(ms);
        const char* end = Match(ms, s, pattern);
        if (end) {
            ++replaced;
            AddReplacement(ms, buffer, s, end);
        }
        if (end && end > s)
            s = end;
        else if (s < ms.sourceEnd)
            luaL_addchar(&buffer, *s++);
        else
            break;
        if (anchored)
            break;
    }
    AddPiece(ms, buffer, s, static_cast<std::size_t>(ms.sourceEnd - s));
    luaL_pushresult(&buffer);
    lua_pushinteger(L, replaced);
    return 2;
}

// The whole result is allocated at once, so a repetition past the state's
// memory cap fails before any copying, and the copy doubles what it has.
int Repeat(lua_State* L) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    const int count = luaL_checkint(L, 2);
    if (count <= 0 || length == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    const std::size_t total = length * static_cast<std::size_t>(count);
    char* result = NewResultBlock(L, total);
    std::memcpy(result, text, length);
    for (std::size_t filled = length; filled < total;) {
        const std::size_t piece = std::min(filled, total - filled);
        std::memcpy(result + filled, result, piece);
        filled += piece;
        State::CheckStop(L);
    }
    lua_pushlstring(L, result, total);
    return 1;
}

// A result of length bytes, byte i being byteAt(i), built in one block and
// weighed byte by byte: Lua's own upper, lower and reverse add their bytes one
// by one to a buffer that merges its pieces as it grows, seconds and several
// times the result's memory for a long string, where the hook cannot break.
template <class ByteAt> int PushBuilt(lua_State* L, std::size_t length, ByteAt byteAt) {
    char* result = NewResultBlock(L, length);
    StepCounter counter(L);
    for (std::size_t i = 0; i < length; ++i) {
        result[i] = byteAt(i);
        counter.Step(1);
    }
    lua_pushlstring(L, result, length);
    return 1;
}

int Upper(lua_State* L) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    return PushBuilt(L, length,
                     [text](std::size_t i) { return static_cast<char>(std::toupper(Byte(text[i]))); });
}

int Lower(lua_State* L) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    return PushBuilt(L, length,
                     [text](std::size_t i) { return static_cast<char>(std::tolower(Byte(text[i]))); });
}

int Reverse(lua_State* L) {
    std::size_t length = 0;
    const char* text = luaL_checklstring(L, 1, &length);
    return PushBuilt(L, length, [text, length](std::size_t i) { return text[length - 1 - i]; });
}

constexpr lua_Number kTwoTo63 = 9223372036854775808.0;

// As a C cast to unsigned: numbers from 2^63 on are converted less 2^63,
// with the top bit set again.
unsigned long UnsignedOf(lua_Number number) {
    if (!(number >= kTwoTo63))
        return static_cast<unsigned long>(IntegerOf(number));
    return static_cast<unsigned long>(IntegerOf(number - kTwoTo63)) ^ (1UL << 63);
}

// As a C cast to int, for "%c".
int CharacterOf(lua_Number number) {
    return number >= INT_MIN && number < -static_cast<lua_Number>(INT_MIN) ? static_cast<int>(number)
                                                                           : INT_MIN;
}

constexpr char kFormatFlags[] = "-+ #0";
// The longest conversion: "%", the flags, two digits of width, ".", two of
// precision, the integer length "l", the letter and the terminating NUL.
constexpr std::size_t kMaxConversion = sizeof(kFormatFlags) + 10;
// Room for the longest text of one conversion, as in Lua 5.1.
constexpr std::size_t kMaxItem = 512;

// The conversion that starts after the "%" at p, copied into conversion;
// the position of its letter.
const char* ScanConversion(lua_State* L, const char* p, char* conversion) {
    const char* start = p;
    while (*p != '\0' && std::strchr(kFormatFlags, *p))
        ++p;
    if (static_cast<std::size_t>(p - start) >= sizeof(kFormatFlags))
        luaL_error(L, "invalid format (repeated flags)");
    for (int digits = 0; digits < 2 && std::isdigit(Byte(*p)); ++digits)
        ++p;
    if (*p == '.') {
        ++p;
        for (int digits = 0; digits < 2 && std::isdigit(Byte(*p)); ++digits)
            ++p;
    }
    if (std::isdigit(Byte(*p)))
        luaL_error(L, "invalid format (width or precision too long)");
    conversion[0] = kEscape;
    std::memcpy(conversion + 1, start, static_cast<std::size_t>(p - start) + 1);
    conversion[p - start + 2] = '\0';
    return p;
}

// Puts the C length modifier of a long before the conversion's letter.
void AddIntegerLength(char* conversion) {
    const std::size_t length = std::strlen(conversion);
    conversion[length] = conversion[length - 1];
    conversion[length - 1] = 'l';
    conversion[length + 1] = '\0';
}

void AddQuoted(ResultWriter& result, const char* text, std::size_t length) {
    result.Add('"');
    for (std::size_t i = 0; i < length; ++i) {
        switch (text[i]) {
        case '"':
        case '\\':
        case '\n':
            result.Add('\\');
            result.Add(text[i]);
            break;
        case '\r':
            result.Add("\\r", 2);
            break;
        case '\0':
            result.Add("\\000", 4);
            break;
        default:
            result.Add(text[i]);
            break;
        }
    }
    result.Add('"');
}

// Lua 5.1's format, item by item; a long string is added as it stands, as
// Lua does for "%s" without a precision.
void WriteFormat(lua_State* L, ResultWriter& result) {
    const int top = lua_gettop(L);
    int argument = 1;
    std::size_t formatLength = 0;
    const char* format = luaL_checklstring(L, argument, &formatLength);
    const char* end = format + formatLength;
    while (format < end) {
        if (*format != kEscape) {
            result.Add(*format++);
            continue;
        }
        if (*++format == kEscape) {
            result.Add(*format++);
            continue;
        }
        if (++argument > top)
            luaL_argerror(L, argument, "no value");
        char conversion[kMaxConversion];
        char item[kMaxItem];
        format = ScanConversion(L, format, conversion);
        result.Item();
        switch (*format++) {
        case 'c':
            std::snprintf(item, sizeof item, conversion, CharacterOf(luaL_checknumber(L, argument)));
            break;
        case 'd':
        case 'i':
            AddIntegerLength(conversion);
            std::snprintf(item, sizeof item, conversion, IntegerOf(luaL_checknumber(L, argument)));
            break;
        case 'o':
        case 'u':
        case 'x':
        case 'X':
            AddIntegerLength(conversion);
            std::snprintf(item, sizeof item, conversion, UnsignedOf(luaL_checknumber(L, argument)));
            break;
        case 'e':
        case 'E':
        case 'f':
        case 'g':
        case 'G':
            std::snprintf(item, sizeof item, conversion, static_cast<double>(luaL_checknumber(L, argument)));
            break;
        case 'q': {
            std::size_t length = 0;
            const char* text = luaL_checklstring(L, argument, &length);
            AddQuoted(result, text, length);
            continue;
        }
        case 's': {
            std::size_t length = 0;
            const char* text = luaL_checklstring(L, argument, &length);
            if (!std::strchr(conversion, '.') && length >= 100) {
                result.Add(text, length);
                continue;
            }
            std::snprintf(item, sizeof item, conversion, text);
            break;
        }
        default:
            luaL_error(L, "invalid option '%%%c' to 'format'", *(format - 1));
        }
        // Up to the first NUL, as in Lua 5.1: "%c" of 0 adds nothing.
        result.Add(item, std::strlen(item));
    }
}

int Format(lua_State* L) {
    PushWritten(L, [L](ResultWriter& result) { WriteFormat(L, result); });
    return 1;
}

} // namespace

long IntegerOf(double number) {
    return number >= -kTwoTo63 && number < kTwoTo63 ? static_cast<long>(number) : LONG_MIN;
}

void OpenStringFunctions(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(L, -1, LUA_STRLIBNAME);
    const luaL_Reg functions[] = {
        {"find", &Find},   {"match", &MatchFunction}, {"gmatch", &GMatch},
        {"gsub", &GSub},   {"rep", &Repeat},          {"upper", &Upper},
        {"lower", &Lower}, {"reverse", &Reverse},     {"format", &Format},
    };
    for (const luaL_Reg& function : functions) {
        lua_pushcfunction(L, function.func);
        lua_setfield(L, -2, function.name);
    }
    lua_pop(L, 2);
}

} // namespace Lua
