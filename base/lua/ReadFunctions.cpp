#include "base/lua/ReadFunctions.h"

#include "base/lua/State.h"

#include <lua.hpp>

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <locale.h>

// Errors leave these functions through luaL_error, which unwinds with
// longjmp: nothing below holds an object with a destructor.
namespace Lua {
namespace {

// Where the io library keeps the default input in its environment.
constexpr int kDefaultInput = 1;
// Bytes read between two counts of steps; the stream is locked meanwhile.
constexpr std::size_t kReadStretch = std::size_t{1} << 16;

// What one read into a buffer gave: its bytes, and whether the text ends
// there (a line break, the end of the file or an error).
struct Piece {
    std::size_t length;
    bool ended;
};

// Up to room bytes of the file.
Piece ReadBytes(FILE* file, char* into, std::size_t room, StepCounter& counter) {
    std::size_t done = 0;
    while (done < room) {
        const std::size_t wanted = std::min(kReadStretch, room - done);
        const std::size_t got = std::fread(into + done, 1, wanted, file);
        done += got;
        counter.Step(got);
        if (got < wanted)
            return {done, true};
    }
    return {done, false};
}

// Up to room bytes of a line, without the line break that ends it (newline
// is then set). The stop check is asked only with the stream unlocked.
Piece ReadLineBytes(FILE* file, char* into, std::size_t room, StepCounter& counter, bool& newline) {
    std::size_t done = 0;
    while (done < room) {
        const std::size_t stretch = std::min(kReadStretch, room - done);
        std::size_t got = 0;
        int c = 0;
        flockfile(file);
        while (got < stretch && (c = getc_unlocked(file)) != EOF && c != '\n')
            into[done + got++] = static_cast<char>(c);
        funlockfile(file);
        done += got;
        counter.Step(got);
        if (got < stretch) {
            newline = c == '\n';
            return {done, true};
        }
    }
    return {done, false};
}

bool AtEnd(FILE* file) {
    const int c = std::getc(file);
    if (c == EOF)
        return true;
    std::ungetc(c, file);
    return false;
}

// How many bytes a regular file still holds past the read position; 0 when
// that is not known.
std::size_t BytesLeft(FILE* file) {
    struct stat state {};
    if (::fstat(fileno(file), &state) != 0 || !S_ISREG(state.st_mode))
        return 0;
    const off_t position = ftello(file);
    return position >= 0 && position < state.st_size ? static_cast<std::size_t>(state.st_size - position) : 0;
}

// Pushes up to limit bytes that read(into, room) gives as one string. They
// go into a buffer on the C stack first (most lines fit there) or into a
// block as long as the result is expected to be; when the text goes on, into
// a block twice as long, but never longer than the file still holds, which
// takes what came before. Returns the string's length.
template <class Read>
std::size_t PushRead(lua_State* L, FILE* file, std::size_t expected, std::size_t limit, StepCounter& counter,
                     Read read) {
    char local[LUAL_BUFFERSIZE];
    std::size_t capacity = std::min(limit, std::max(expected, sizeof local));
    char* buffer = capacity <= sizeof local ? local : NewResultBlock(L, capacity);
    std::size_t length = 0;
    for (;;) {
        const Piece piece = read(buffer + length, capacity - length);
        length += piece.length;
        if (piece.ended || length == limit || AtEnd(file))
            break;
        const std::size_t left = BytesLeft(file);
        const std::size_t more = std::max(length, sizeof local);
        capacity = length + std::min(limit - length, left > 0 ? std::min(left, more) : more);
        char* grown = NewResultBlock(L, capacity);
        std::memcpy(grown, buffer, length);
        counter.Step(length);
        if (buffer != local)
            lua_remove(L, -2);
        buffer = grown;
    }
    lua_pushlstring(L, buffer, length);
    if (buffer != local)
        lua_remove(L, -2);
    return length;
}

// Lua 5.1's results: true when the line ended with a line break or held
// any byte before the end of the file.
bool PushLine(lua_State* L, FILE* file) {
    StepCounter counter(L);
    bool newline = false;
    const std::size_t length = PushRead(L, file, 0, SIZE_MAX, counter, [&](char* into, std::size_t room) {
        return ReadLineBytes(file, into, room, counter, newline);
    });
    return newline || length > 0;
}

// Up to count bytes; true when it got any.
bool PushBytes(lua_State* L, FILE* file, std::size_t count) {
    StepCounter counter(L);
    const std::size_t expected = std::min(count, BytesLeft(file));
    return PushRead(L, file, expected, count, counter,
                    [&](char* into, std::size_t room) { return ReadBytes(file, into, room, counter); }) > 0;
}

// An empty string; true when the file has more to read.
bool PushTestOfEnd(lua_State* L, FILE* file) {
    lua_pushliteral(L, "");
    return !AtEnd(file);
}

// The longest number text read("*n") takes, as Lua 5.3 bounds it: a longer
// one fails, its bytes read. fscanf would take a run of digits of any length,
// holding the stream's lock and the script's time meanwhile.
constexpr std::size_t kMaxNumberText = 200;

// The text of a number as glibc's fscanf("%lf") reads it, from the stream
// after the blanks before it: a sign, then "inf", "infinity" or "nan" in any
// case, or hexadecimal or decimal digits with a point and an exponent. One
// byte is looked ahead and put back, as fscanf does.
class NumberText {
public:
    NumberText(FILE* file, StepCounter& counter) : file_(file), counter_(counter) {}

    // False when the bytes read are no number or too long for one.
    bool Read() {
        int c = 0;
        do
            c = Next();
        while (c != EOF && std::isspace(c));
        if (c == '+' || c == '-') {
            Keep(c);
            c = Next();
        }
        if (c == 'i' || c == 'I')
            return Word(c, "inf") && (std::tolower(Peek()) != 'i' || Word(Next(), "inity")) && !full_;
        if (c == 'n' || c == 'N')
            return Word(c, "nan") && !full_;
        bool hex = false;
        bool digits = false;
        if (c == '0') {
            Keep(c);
            digits = true;
            c = Next();
            if (c == 'x' || c == 'X') {
                Keep(c);
                hex = true;
                digits = false;
                c = Next();
            }
        }
        const auto isDigit = [hex](int d) { return hex ? std::isxdigit(d) != 0 : std::isdigit(d) != 0; };
        for (; c != EOF && isDigit(c); c = Next())
            digits = Keep(c);
        if (c == '.') {
            Keep(c);
            for (c = Next(); c != EOF && isDigit(c); c = Next())
                digits = Keep(c);
        }
        // An exponent without digits still ends a number, as glibc reads it.
        if (digits && (hex ? c == 'p' || c == 'P' : c == 'e' || c == 'E')) {
            Keep(c);
            c = Next();
            if (c == '+' || c == '-') {
                Keep(c);
                c = Next();
            }
            for (; c != EOF && std::isdigit(c); c = Next())
                Keep(c);
        }
        PutBack(c);
        return digits && !full_;
    }

    // The number of the text Read accepted, in the C locale's notation as the
    // reference interpreter reads it, whatever locale the program runs in.
    lua_Number Value() {
        static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
        text_[length_] = '\0';
        return static_cast<lua_Number>(strtod_l(text_, nullptr, c));
    }

private:
    // Nothing more once the text is too long.
    int Next() {
        if (full_)
            return EOF;
        counter_.Step(1);
        return std::getc(file_);
    }
    int Peek() {
        const int c = std::getc(file_);
        PutBack(c);
        return c;
    }
    void PutBack(int c) {
        if (c != EOF)
            std::ungetc(c, file_);
    }
    // Keeps a byte of the text; one past the bound ends the text.
    bool Keep(int c) {
        if (length_ == kMaxNumberText)
            full_ = true;
        else
            text_[length_++] = static_cast<char>(c);
        return true;
    }
    // The rest of a word whose first letter c was read.
    bool Word(int c, const char* word) {
        for (std::size_t i = 0;; c = Next()) {
            if (c == EOF || std::tolower(c) != word[i]) {
                PutBack(c);
                return false;
            }
            Keep(c);
            if (word[++i] == '\0')
                return true;
        }
    }

    FILE* file_;
    StepCounter& counter_;
    char text_[kMaxNumberText + 1] = {};
    std::size_t length_ = 0;
    bool full_ = false;
};

bool PushNumber(lua_State* L, FILE* file) {
    StepCounter counter(L);
    NumberText text(file, counter);
    if (text.Read()) {
        lua_pushnumber(L, text.Value());
        return true;
    }
    lua_pushnil(L);
    return false;
}

// Lua's failure of a read: nil, the system's reason and its number.
int Failure(lua_State* L) {
    const int error = errno;
    lua_pushnil(L);
    lua_pushstring(L, std::strerror(error));
    lua_pushinteger(L, error);
    return 3;
}

// Lua 5.1's g_read: the formats from stack index first on, one result each,
// the one that failed nil and none after it; a line when there is none.
int Read(lua_State* L, FILE* file, int first) {
    int formats = lua_gettop(L) - 1;
    bool success = true;
    int n = first;
    std::clearerr(file);
    if (formats == 0) {
        success = PushLine(L, file);
        n = first + 1;
    } else {
        luaL_checkstack(L, formats + LUA_MINSTACK, "too many arguments");
        for (; formats-- && success; ++n) {
            if (lua_type(L, n) == LUA_TNUMBER) {
                const auto count = static_cast<std::size_t>(lua_tointeger(L, n));
                success = count == 0 ? PushTestOfEnd(L, file) : PushBytes(L, file, count);
                continue;
            }
            const char* format = lua_tostring(L, n);
            luaL_argcheck(L, format && format[0] == '*', n, "invalid option");
            switch (format[1]) {
            case 'n':
                success = PushNumber(L, file);
                break;
            case 'l':
                success = PushLine(L, file);
                break;
            case 'a':
                PushBytes(L, file, SIZE_MAX);
                success = true;
                break;
            default:
                return luaL_argerror(L, n, "invalid format");
            }
        }
    }
    if (std::ferror(file))
        return Failure(L);
    if (!success) {
        lua_pop(L, 1);
        lua_pushnil(L);
    }
    return n - first;
}

FILE* OpenFileAt(lua_State* L, int index) {
    FILE* file = *static_cast<FILE**>(luaL_checkudata(L, index, LUA_FILEHANDLE));
    if (!file)
        luaL_error(L, "attempt to use a closed file");
    return file;
}

int ReadMethod(lua_State* L) { return Read(L, OpenFileAt(L, 1), 2); }

// The default input goes on top of the stack, past the formats.
int ReadDefault(lua_State* L) {
    lua_rawgeti(L, LUA_ENVIRONINDEX, kDefaultInput);
    FILE* file = *static_cast<FILE**>(lua_touserdata(L, -1));
    if (!file)
        luaL_error(L, "standard input file is closed");
    return Read(L, file, 1);
}

// Upvalues: the file handle and whether to close it after the last line.
int NextLine(lua_State* L) {
    FILE* file = *static_cast<FILE**>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!file)
        return luaL_error(L, "file is already closed");
    const bool got = PushLine(L, file);
    if (std::ferror(file))
        return luaL_error(L, "%s", std::strerror(errno));
    if (got)
        return 1;
    if (lua_toboolean(L, lua_upvalueindex(2))) {
        lua_settop(L, 0);
        lua_getfield(L, lua_upvalueindex(1), "close");
        lua_pushvalue(L, lua_upvalueindex(1));
        lua_call(L, 1, 0);
    }
    return 0;
}

int LinesMethod(lua_State* L) {
    OpenFileAt(L, 1);
    PushLineIterator(L, 1, false);
    return 1;
}

} // namespace

void PushLineIterator(lua_State* L, int index, bool close) {
    lua_pushvalue(L, index);
    lua_pushboolean(L, close);
    lua_pushcclosure(L, &NextLine, 2);
}

void OpenReadFunctions(lua_State* L) {
    lua_getglobal(L, "io");
    lua_getfield(L, -1, "open");
    lua_pushcfunction(L, &ReadDefault);
    lua_getfenv(L, -2);
    lua_setfenv(L, -2);
    lua_setfield(L, -3, "read");
    lua_pop(L, 2);
    luaL_getmetatable(L, LUA_FILEHANDLE);
    lua_pushcfunction(L, &ReadMethod);
    lua_setfield(L, -2, "read");
    lua_pushcfunction(L, &LinesMethod);
    lua_setfield(L, -2, "lines");
    lua_pop(L, 1);
}

} // namespace Lua
