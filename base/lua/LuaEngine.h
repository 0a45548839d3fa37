#pragma once

#include <wx/string.h>

#include <chrono>
#include <csetjmp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

struct lua_State;
struct lua_Debug;

namespace Lua {
class App;
class FileSystem;
class GroundTruth;
class GuiConnector;
class Model;
class ProcessChain;
class Tolerances;
} // namespace Lua

// Runs Lua 5.1 scripts. Every run gets a fresh state with the standard
// libraries (less what could end the program, run native or precompiled code
// or lift the limits below), the script classes and the engine's wrapper
// objects, runs one script and closes the state again. Printed text and
// errors go to the connector. A run is bounded: a time limit checked from
// the hook, a memory cap and a size cap on script files; it runs in the C
// locale of its own thread, and no error inside it can end the program.
class LuaEngine {
public:
    using Variables = std::map<std::string, std::string>;
    // Monotonic time since any fixed point.
    using Clock = std::function<std::chrono::nanoseconds()>;

    static constexpr int kDefaultTimeLimit = 300; // s

    // The connector is not owned; it may be null (nothing is then printed).
    explicit LuaEngine(Lua::GuiConnector* connector);
    LuaEngine(const LuaEngine&) = delete;
    LuaEngine& operator=(const LuaEngine&) = delete;
    ~LuaEngine();

    // A missing or unreadable file gives false without a message; a file
    // larger than 16 MiB is refused with one.
    bool RunFile(const wxString& path, const Variables* inputs, Variables* outputs);
    // Inputs become global strings before the script starts; outputs receive
    // the string form of the globals of their names after it succeeded (the
    // empty string for a global that has none). The script text ends at its
    // first NUL byte.
    bool Run(std::string script, const Variables* inputs, Variables* outputs);

    // Whole seconds a run may take; past them the hook raises a runtime
    // error that the script cannot keep catching.
    void SetTimeLimit(int seconds) { timeLimit_ = seconds; }
    // On a script's first line and then at most once every 100 ms the hook
    // asks the thread's progress reporter whether to stop, which lets a GUI
    // repaint during long runs. When it answers yes the run ends as at its
    // time limit.
    void SetClock(Clock clock) { clock_ = std::move(clock); }

    // Folders, separated by ";", searched for modules before the program's
    // own "lua" folder, the only other one; the folder listed last is
    // searched first.
    wxString extraScriptFolders;

private:
    // The protected steps of a run; each gets the engine as its light
    // userdata argument.
    static int InitState(lua_State* L);
    static int SetInputs(lua_State* L);
    static int Compile(lua_State* L);
    static int CollectOutputs(lua_State* L);

    static void LineHook(lua_State* L, lua_Debug* event);
    static int Panic(lua_State* L);
    static int ScriptPrint(lua_State* L);
    static int RequireFromLib(lua_State* L);

    // Runs one step in protected mode. The panic handler jumps back here, so
    // even an error outside Lua's protection ends only the run.
    int Protected(lua_State* L, int (*step)(lua_State*), void* data);
    void ReportError(const char* kind, lua_State* L);
    void Print(const wxString& text) const;
    // Reads and compiles a module from the script archive, leaving its key
    // and its chunk on the stack; false, with the reason printed, otherwise.
    bool LoadModule(lua_State* L, const wxString& location);
    void PreparePackagePath();
    // True when the thread's reporter asked to stop the run.
    bool MaybeYield(std::chrono::nanoseconds now);
    // Why the current run must end at the time now, or null: the one check
    // that the hook and the state's long C calls share.
    const char* StopReason(std::chrono::nanoseconds now) const;

    Lua::GuiConnector* connector_;
    std::unique_ptr<Lua::App> app_;
    std::unique_ptr<Lua::ProcessChain> processChain_;
    std::unique_ptr<Lua::FileSystem> fileSystem_;
    std::unique_ptr<Lua::Tolerances> tolerances_;
    std::unique_ptr<Lua::Model> visu_;
    std::unique_ptr<Lua::GroundTruth> groundTruth_;
    int timeLimit_ = kDefaultTimeLimit;
    Clock clock_;

    // The hook's last yield; none before the first.
    bool yielded_ = false;
    std::chrono::nanoseconds yieldStamp_{};

    // Of the current run.
    std::chrono::nanoseconds deadline_{};
    std::string timeLimitText_;
    bool stopped_ = false;
    const Variables* inputs_ = nullptr;
    Variables* outputs_ = nullptr;
    const char* script_ = nullptr;
    bool loadFailed_ = false;
    int chunkRef_ = 0; // registry references
    int outputsRef_ = 0;
    std::string packagePath_;
    std::jmp_buf panicJump_;
    bool panicArmed_ = false;
};
