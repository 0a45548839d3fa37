#pragma once

#include "base/lua/State.h"
#include "base/lua/WrapperBase.h"

#include <lua.hpp>

#include <exception>
#include <memory>
#include <stdexcept>

namespace Lua {

// One script method: its name and the member that serves it. The member finds
// its own arguments from stack index 1 on and returns how many values it
// pushed. A table of them ends with an entry whose name is null.
template <class T> struct Method {
    const char* name;
    int (T::*member)(lua_State*);
};

// Thrown by a script method once it holds C++ objects: the dispatcher raises
// its text as a Lua error after they are gone. Lua unwinds with longjmp,
// which would skip their destructors.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A new object of the script class named className, left on the stack as the
// calling method's result. Its constructor comes from the class's registry
// metatable, which scripts cannot reach, never from the global a script may
// have replaced; without one, raises "Lua: failed to create new object".
WrapperBase* CreateObject(lua_State* L, const char* className);

// The number argument at index, as luaL_checknumber reads it, but NaN too is
// refused: it would pass every clamp unchanged. The error text begins with
// the class and the method name the script called.
lua_Number CheckNumber(lua_State* L, int index, const char* className);

namespace Detail {
// The registry metatable's field that holds the class's constructor.
inline constexpr char kConstructorKey[] = "__construct";

// Holds a copy of an exception's text while the C++ frames unwind.
struct ErrorText {
    char text[2048];
    bool taken = false;
    void Take(const std::exception& e);
};
// Raises text as luaL_error would, with the script position in front.
int Raise(lua_State* L, const char* text);
// Steps 1 to 3 of a registration: the class table as a global, the registry
// metatable and the constructor; leaves the class table on the stack.
void RegisterClassTables(lua_State* L, const char* className, lua_CFunction construct, lua_CFunction toString,
                         lua_CFunction collect);
} // namespace Detail

// Binds the native class T, which provides className and a methods table, to
// a script class of that name. Objects are full userdata that hold only the
// native pointer; the state owns them and deletes them when it collects them.
template <class T> class ScriptClass {
public:
    static void Register(lua_State* L) {
        Detail::RegisterClassTables(L, T::className, &Construct, &ToString, &Collect);
        for (const Method<T>* method = T::methods; method->name; ++method) {
            lua_pushlightuserdata(L, const_cast<Method<T>*>(method));
            lua_pushcclosure(L, &Call, 1);
            lua_setfield(L, -2, method->name);
        }
        lua_pop(L, 1);
    }

private:
    static WrapperBase** Slot(lua_State* L) {
        return static_cast<WrapperBase**>(luaL_checkudata(L, 1, T::className));
    }

    // Called as Class(), Class:new() or Class.new(): the class table that the
    // first two pass is dropped when it is there. The userdata and its
    // metatable exist before the native object, so nothing leaks when
    // constructing fails.
    static int Construct(lua_State* L) {
        if (lua_gettop(L) > 0)
            lua_remove(L, 1);
        auto** slot = static_cast<WrapperBase**>(lua_newuserdata(L, sizeof(WrapperBase*)));
        *slot = nullptr;
        luaL_getmetatable(L, T::className);
        lua_setmetatable(L, -2);
        Detail::ErrorText error;
        try {
            *slot = std::make_unique<T>(L).release();
            return 1;
        } catch (const std::exception& e) {
            error.Take(e);
        }
        return Detail::Raise(L, error.text);
    }

    static int ToString(lua_State* L) {
        lua_pushfstring(L, "%s (%p)", T::className, static_cast<void*>(*Slot(L)));
        return 1;
    }

    static int Collect(lua_State* L) {
        WrapperBase** slot = Slot(L);
        std::unique_ptr<WrapperBase> owned(*slot);
        *slot = nullptr;
        return 0;
    }

    // A method that starts once the run must stop raises at once: native
    // work cannot be broken by Lua's hook.
    static int Call(lua_State* L) {
        State::CheckStop(L);
        WrapperBase* object = *Slot(L);
        lua_remove(L, 1);
        const auto* method = static_cast<const Method<T>*>(lua_touserdata(L, lua_upvalueindex(1)));
        if (!object)
            return 0;
        Detail::ErrorText error;
        try {
            return (static_cast<T*>(object)->*method->member)(L);
        } catch (const std::exception& e) {
            error.Take(e);
        }
        return Detail::Raise(L, error.text);
    }
};

} // namespace Lua
