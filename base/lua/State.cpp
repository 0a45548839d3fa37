#include "base/lua/State.h"

#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Lua {

State::State(void* owner, std::size_t memoryCap) : owner_(owner), memoryCap_(memoryCap) {
    state_ = lua_newstate(&State::Allocate, this);
    running_ = state_;
}

State::~State() {
    if (state_)
        lua_close(state_);
}

State& State::Of(lua_State* L) {
    void* self = nullptr;
    lua_getallocf(L, &self);
    return *static_cast<State*>(self);
}

void State::CheckStop(lua_State* L) {
    if (const char* reason = Of(L).StopReason())
        luaL_error(L, "%s", reason);
}

void State::SetHook(lua_State* L, Hook hook, int mask, int count) {
    const std::lock_guard lock(hookLock_);
    hook_ = hook;
    if (everyInstruction_)
        lua_sethook(L, hook, LUA_MASKCOUNT, 1);
    else
        lua_sethook(L, hook, mask, count);
}

void State::EnterThread(lua_State* L) {
    const std::lock_guard lock(hookLock_);
    running_ = L;
    if (everyInstruction_ && hook_)
        lua_sethook(L, hook_, LUA_MASKCOUNT, 1);
}

// Lua documents lua_sethook as safe to call at any time, also from a signal
// handler: it only stores the hook, its mask and its count. A resumed thread
// is held by its caller while it runs, and the caller takes the running role
// back under the lock before the thread can be collected.
void State::HookEveryInstruction() {
    const std::lock_guard lock(hookLock_);
    everyInstruction_ = true;
    if (hook_ && running_)
        lua_sethook(running_, hook_, LUA_MASKCOUNT, 1);
}

char* NewResultBlock(lua_State* L, std::size_t bytes) {
    // Below this, the result's allocations are as small as the ones the
    // collector keeps pace with.
    constexpr std::size_t longResult = std::size_t{1} << 16;
    if (bytes >= longResult) {
        const int kilobytes = static_cast<int>(std::min<std::size_t>(bytes >> 10, INT_MAX));
        for (int ended = 0; ended < 2 && lua_gc(L, LUA_GCSTEP, kilobytes) == 1; ++ended) {
        }
        if (bytes > State::Of(L).GetRoom() / 2)
            luaL_error(L, "not enough memory");
    }
    return static_cast<char*>(lua_newuserdata(L, bytes));
}

void ResultWriter::Push() const { lua_pushlstring(L_, block_, std::min(length_, capacity_)); }

void* State::Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize) {
    State& state = *static_cast<State*>(self);
    if (newSize == 0) {
        std::free(block);
        state.bytesInUse_ -= oldSize;
        return nullptr;
    }
    // Lua passes the old size of a live block only; a new block has none.
    const std::size_t held = block ? oldSize : 0;
    if (newSize > held && newSize - held > state.memoryCap_ - state.bytesInUse_)
        return nullptr;
    void* grown = std::realloc(block, newSize);
    if (grown)
        state.bytesInUse_ = state.bytesInUse_ - held + newSize;
    return grown;
}

} // namespace Lua
