#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <mutex>

struct lua_State;
struct lua_Debug;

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
    // How much more the state's memory may grow.
    std::size_t GetRoom() const { return memoryCap_ - bytesInUse_; }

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

    // Lua keeps a hook per Lua thread and calls it between instructions only,
    // so a long C call between two counted hooks outruns any limit. Another
    // program thread (a watchdog at the deadline) can make the hook come at
    // every instruction, but only of the Lua thread that runs, which the
    // state learns from the coroutine functions as they switch threads.
    using Hook = void (*)(lua_State*, lua_Debug*);
    // Sets the hook of the Lua thread L; once every instruction was asked
    // for, the hook stays at every instruction whatever the mask and count.
    void SetHook(lua_State* L, Hook hook, int mask, int count);
    // L runs from now on. Its hook comes at every instruction when that was
    // asked for already.
    void EnterThread(lua_State* L);
    // From any program thread: the hook of the running Lua thread, and of
    // every one that runs later, comes at every instruction.
    void HookEveryInstruction();

private:
    static void* Allocate(void* self, void* block, std::size_t oldSize, std::size_t newSize);

    void* owner_;
    std::size_t memoryCap_;
    std::size_t bytesInUse_ = 0;
    lua_State* state_ = nullptr;
    StopCheck stopCheck_;

    // Guards the three below, which a watchdog thread reads.
    std::mutex hookLock_;
    lua_State* running_ = nullptr;
    Hook hook_ = nullptr;
    bool everyInstruction_ = false;
};

// Weighs the work of a long loop in C, which the hook cannot break, in steps
// and asks the state's stop check every so many of them (one ask reads the
// clock): a byte copied, converted or compared is a step, an item (a table
// element visited, a value compared, a collector step) kItemSteps, so that a
// loop over few but long strings is checked as often as one over many small
// items. The one count of every library function that loops in C.
class StepCounter {
public:
    static constexpr std::uint64_t kItemSteps = 16;

    explicit StepCounter(lua_State* L) : L_(L) {}
    void Step(std::uint64_t steps = kItemSteps) {
        steps_ += steps;
        if (steps_ >= nextCheck_) {
            nextCheck_ = steps_ + kStepsPerCheck;
            State::CheckStop(L_);
        }
    }

private:
    static constexpr std::uint64_t kStepsPerCheck = std::uint64_t{1} << 16;
    lua_State* L_;
    std::uint64_t steps_ = 0;
    std::uint64_t nextCheck_ = kStepsPerCheck;
};

// A block of bytes bytes, pushed as a userdata, in which a C function builds
// a result before Lua copies it into its string. For a long result it first
// pays the collector the work that its bytes would have paid in small
// pieces, up to the end of the cycle under way and of the next, in which the
// results of the calls before are found to be garbage: the collector keeps
// pace with the number of allocations, so a loop of a few huge results would
// outgrow the memory cap. A result whose block and string do not both fit
// under the cap is refused ("not enough memory") before the block is taken.
char* NewResultBlock(lua_State* L, std::size_t bytes);

// Takes the pieces of a result as a C function makes them, each byte a step
// of its counter: it counts them all and copies them into its block as long
// as they fit, never past it.
class ResultWriter {
public:
    ResultWriter(lua_State* L, char* block, std::size_t capacity)
        : L_(L), counter_(L), block_(block), capacity_(capacity) {}
    void Add(const char* text, std::size_t length) {
        if (length_ <= capacity_ && length <= capacity_ - length_)
            std::memcpy(block_ + length_, text, length);
        length_ += length;
        counter_.Step(length);
    }
    void Add(char c) {
        if (length_ < capacity_)
            block_[length_] = c;
        ++length_;
        counter_.Step(1);
    }
    // An item that costs more than its bytes, such as one conversion.
    void Item() { counter_.Step(); }
    std::size_t GetLength() const { return length_; }
    bool Fits() const { return length_ <= capacity_; }
    // Pushes what the block holds as a string.
    void Push() const;

private:
    lua_State* L_;
    StepCounter counter_;
    char* block_;
    std::size_t capacity_;
    std::size_t length_ = 0;
};

// Pushes the string that write(ResultWriter&) makes, for a result whose length
// is known only once it is made (a format, a date). A short result is made
// once, on the C stack; a longer one a second time, into one block of the
// length the first time found, so that a result past the memory cap is
// refused before it is built and no piece is merged again and again into a
// growing buffer. Both times must add the same bytes.
template <class Write> void PushWritten(lua_State* L, Write write) {
    char local[8192];
    ResultWriter counted(L, local, sizeof local);
    write(counted);
    if (counted.Fits()) {
        counted.Push();
        return;
    }
    const std::size_t length = counted.GetLength();
    ResultWriter copied(L, NewResultBlock(L, length), length);
    write(copied);
    copied.Push();
}

} // namespace Lua
