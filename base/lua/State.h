#pragma once

#include <cstddef>
#include <functional>

struct lua_State;

namespace Lua {

// One Lua state, closed when the object goes. Its allocator refuses to grow
// the state's memory past a cap, which Lua reports as a memory error instead
// of letting a script take the machine's memory. The owner pointer lets the
// state's C callbacks (hook, panic) find the run they belong to.
class State {
public:
    static constexpr std::size_t kDefaultMemoryCap = std::size_t{1} << 30; // 1 GiB

    explicit State(void* owner, std::size_t memoryCap = kDefaultMemoryCap);
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State();

    // Null when Lua could not create the state.
    lua_State* Get() const { return state_; }
    void* GetOwner() const { return owner_; }
    std::size_t GetBytesInUse() const { return bytesInUse_; }

    // The State object of any Lua thread of a state made by this class.
    static State& Of(lua_State* L);

    // Why the run must end now (its time is up), or null while it may go on.
    // The hook asks it, and so do the C functions that can run long (pattern
    // matching, waiting, script class methods), which Lua's hook cannot break.
    using StopCheck = std::function<const char*()>;
    void SetStopCheck(StopCheck check) { stopCheck_ = std::move(check); }
    const char* StopReason() const { return stopCheck_ ? stopCheck_() : nullptr; }
    // Raises the stop reason as a Lua error when there is one.
    static void CheckStop(lua_State* L);

private:
    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);

    void* owner_;
    std::size_t memoryCap_;
    std::size_t bytesInUse_ = 0;
    lua_State* state_ = nullptr;
    StopCheck stopCheck_;
};

} // namespace Lua
