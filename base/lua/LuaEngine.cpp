#include "base/lua/LuaEngine.h"

#include "base/lua/App.h"
#include "base/lua/Bitmap.h"
#include "base/lua/CLocaleScope.h"
#include "base/lua/ChunkLoader.h"
#include "base/lua/CrossSection.h"
#include "base/lua/FileSystem.h"
#include "base/lua/GroundTruth.h"
#include "base/lua/GuiConnector.h"
#include "base/lua/Model.h"
#include "base/lua/ProcessChain.h"
#include "base/lua/Scan.h"
#include "base/lua/ScriptClass.h"
#include "base/lua/State.h"
#include "base/lua/Tolerances.h"
#include "base/lua/Watchdog.h"
#include "common/Progress.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/log.h>
#include <wx/stream.h>

#include <lua.hpp>

#include <algorithm>
#include <cstring>

namespace {

// Instructions between two checks of the time limit and the GUI's turn.
constexpr int kHookInstructions = 1000;
// The hook lets the GUI in again once this much time passed: often enough
// for a painted window and a prompt answer to a stop request.
constexpr std::chrono::milliseconds kYieldPause(100);
// The loaded-modules entry of a module whose body is running.
char moduleSentinel;
// A printed text or error message goes to the log widened to wide
// characters, outside the script's memory cap, so a longer one is cut.
constexpr std::size_t kMaxPrintedBytes = std::size_t{1} << 20;
// How much of a printed line is joined: the bytes up to the cut and the one
// after it, which tells whether the cut falls inside a character.
constexpr std::size_t kJoinedBytes = kMaxPrintedBytes + 1;

LuaEngine& EngineOf(lua_State* L) { return *static_cast<LuaEngine*>(Lua::State::Of(L).GetOwner()); }

const char* KindText(int status) {
    switch (status) {
    case LUA_ERRRUN:
        return "runtime error";
    case LUA_ERRMEM:
        return "memory allocation error";
    case LUA_ERRERR:
        return "error while running error handler function";
    default:
        return "unkown error";
    }
}

// The UTF-8 text of a line of length bytes, cut at a character's start past
// kMaxPrintedBytes, with a note of how much was left out. Of a longer line,
// text holds at least its first kJoinedBytes.
wxString PrintedText(const char* text, std::size_t length) {
    if (length <= kMaxPrintedBytes)
        return wxString::FromUTF8(text, length);
    std::size_t kept = kMaxPrintedBytes;
    while (kept > 0 && (static_cast<unsigned char>(text[kept]) & 0xC0) == 0x80)
        --kept;
    return wxString::FromUTF8(text, kept) + " [... " + std::to_string(length - kept) +
           " more bytes not shown]";
}

wxString ProgramFolder(Lua::GuiConnector* connector) {
    return connector ? wxFileName(wxString::FromUTF8(connector->GetApplicationPath())).GetPath() : wxString();
}

// The archive entry, located like the resource archive: the archive's file
// URL, "#zip:" and the entry's path inside it.
wxString ArchiveLocation(const char* name) {
    const wxFileName archive(ProgramFolder(Lua::GlobalGuiConnector.load()), "lua.zip");
    return wxFileSystem::FileNameToURL(archive) + "#zip:" + wxString::FromUTF8(name) + ".lua";
}

// The entry's file name without its folders and extension.
wxString ModuleKey(const wxString& location) {
    const wxString entry = location.AfterLast(':').AfterLast('/');
    return entry.Contains(".") ? entry.BeforeLast('.') : entry;
}

// Runs the chunk of a module prepared by LoadModule (stack: name, key, chunk)
// and leaves what require_from_lib returns on top. Pure Lua operations, so an
// error in the module body unwinds no C++ object.
int CallModule(lua_State* L) {
    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_pushvalue(L, 2);
    lua_pushlightuserdata(L, &moduleSentinel);
    lua_settable(L, -3);
    lua_pushvalue(L, 3);
    lua_pushvalue(L, 2);
    lua_call(L, 1, 1);
    if (!lua_isnil(L, -1)) {
        lua_pushvalue(L, 2);
        lua_insert(L, -2);
        lua_settable(L, -3);
    } else {
        lua_pop(L, 1);
    }
    lua_pushvalue(L, 2);
    lua_gettable(L, -2);
    if (lua_touserdata(L, -1) == &moduleSentinel) {
        lua_pop(L, 1);
        lua_pushvalue(L, 2);
        lua_pushboolean(L, 1);
        lua_settable(L, -3);
        lua_pushboolean(L, 1);
    }
    return 1;
}

} // namespace

LuaEngine::LuaEngine(Lua::GuiConnector* connector)
    : connector_(connector), app_(std::make_unique<Lua::App>()),
      processChain_(std::make_unique<Lua::ProcessChain>()), fileSystem_(std::make_unique<Lua::FileSystem>()),
      tolerances_(std::make_unique<Lua::Tolerances>()), visu_(std::make_unique<Lua::Model>()),
      groundTruth_(std::make_unique<Lua::GroundTruth>()),
      clock_([] { return std::chrono::steady_clock::now().time_since_epoch(); }) {
    app_->SetConnector(connector);
    processChain_->SetConnector(connector);
    fileSystem_->SetConnector(connector);
    tolerances_->SetConnector(connector);
    visu_->SetConnector(connector);
    groundTruth_->SetConnector(connector);
}

LuaEngine::~LuaEngine() = default;

bool LuaEngine::RunFile(const wxString& path, const Variables* inputs, Variables* outputs) {
    std::string text;
    const std::string file = path.utf8_string();
    switch (Lua::ReadScriptFile(file, text)) {
    case Lua::FileRead::Ok:
        return Run(std::move(text), inputs, outputs);
    case Lua::FileRead::TooLarge:
        Print("Lua engine: " + wxString::FromUTF8(Lua::TooLargeText(file)) + "\n");
        return false;
    default:
        return false;
    }
}

bool LuaEngine::Run(std::string script, const Variables* inputs, Variables* outputs) {
    const Lua::CLocaleScope cLocale;
    deadline_ = clock_() + std::chrono::seconds(timeLimit_);
    timeLimitText_ = "script exceeded its time limit of " + std::to_string(timeLimit_) + " s";
    stopped_ = false;
    Lua::State state(this);
    lua_State* L = state.Get();
    if (!L)
        return false;
    state.SetStopCheck([this] { return StopReason(clock_()); });
    lua_atpanic(L, &Panic);
    state.SetHook(L, &LineHook, LUA_MASKLINE | LUA_MASKCOUNT, kHookInstructions);
    // Past the deadline the hook comes at every instruction, so that a script
    // calling long C functions in a loop stops after the one under way.
    const Lua::Watchdog watchdog(std::chrono::seconds(timeLimit_),
                                 [&state] { state.HookEveryInstruction(); });
    PreparePackagePath();
    inputs_ = inputs;
    outputs_ = outputs;
    script_ = script.c_str();
    loadFailed_ = false;

    int status = Protected(L, &InitState, this);
    if (status == 0)
        status = Protected(L, &SetInputs, this);
    if (status == 0)
        status = Protected(L, &Compile, this);
    if (status == 0) {
        // Pushing a referenced value allocates nothing, so it cannot raise.
        lua_rawgeti(L, LUA_REGISTRYINDEX, chunkRef_);
        status = lua_pcall(L, 0, LUA_MULTRET, 0);
    }
    if (status == 0 && outputs)
        status = Protected(L, &CollectOutputs, this);
    if (status != 0) {
        ReportError(loadFailed_ ? "load" : KindText(status), L);
        return false;
    }
    if (outputs) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, outputsRef_);
        int index = 0;
        for (auto& entry : *outputs) {
            lua_rawgeti(L, -1, ++index);
            std::size_t size = 0;
            const char* value = lua_type(L, -1) == LUA_TSTRING ? lua_tolstring(L, -1, &size) : "";
            entry.second.assign(value, size);
            lua_pop(L, 1);
        }
    }
    return true;
}

int LuaEngine::Protected(lua_State* L, int (*step)(lua_State*), void* data) {
    if (setjmp(panicJump_) != 0) {
        panicArmed_ = false;
        return LUA_ERRRUN;
    }
    panicArmed_ = true;
    const int status = lua_cpcall(L, step, data);
    panicArmed_ = false;
    return status;
}

void LuaEngine::ReportError(const char* kind, lua_State* L) {
    // Converting a number on the stack would allocate outside protection.
    wxString message;
    if (lua_type(L, -1) == LUA_TSTRING) {
        const char* text = lua_tostring(L, -1);
        message = PrintedText(text, std::strlen(text));
    } else if (lua_type(L, -1) == LUA_TNUMBER)
        message = wxString::Format("%.14g", lua_tonumber(L, -1));
    else
        message = wxS("(error object is not a string)");
    Print(wxString::Format("Lua error (%s): %s\n", kind, message));
}

void LuaEngine::Print(const wxString& text) const {
    if (connector_)
        connector_->Print(text);
}

// Modules come from the program's own script folders only: Lua's default
// path begins with the working folder, wherever the program was started,
// and holds the system's Lua folders, and its environment variable would
// name others. A piece that names no folder adds nothing.
void LuaEngine::PreparePackagePath() {
    packagePath_.clear();
    const auto addFolder = [this](const std::string& folder) {
        if (!folder.empty())
            packagePath_.insert(0, folder + "/?.lua;");
    };
    const std::string program = ProgramFolder(connector_).utf8_string();
    if (!program.empty())
        addFolder(program + "/lua");
    const std::string folders = extraScriptFolders.utf8_string();
    for (std::size_t begin = 0, end = 0; end != std::string::npos; begin = end + 1) {
        end = folders.find(';', begin);
        addFolder(folders.substr(begin, end - begin));
    }
    if (!packagePath_.empty())
        packagePath_.pop_back();
}

int LuaEngine::InitState(lua_State* L) {
    LuaEngine& engine = *static_cast<LuaEngine*>(lua_touserdata(L, 1));
    Lua::OpenSafeLibraries(L);
    lua_register(L, "print", &ScriptPrint);

    // The order in which scripts have always seen the classes appear.
    Lua::ScriptClass<Lua::Scan>::Register(L);
    Lua::ScriptClass<Lua::Model>::Register(L);
    Lua::ScriptClass<Lua::ProcessChain>::Register(L);
    Lua::ScriptClass<Lua::CrossSection>::Register(L);
    Lua::ScriptClass<Lua::App>::Register(L);
    Lua::ScriptClass<Lua::Bitmap>::Register(L);
    Lua::ScriptClass<Lua::FileSystem>::Register(L);
    Lua::ScriptClass<Lua::Tolerances>::Register(L);
    Lua::ScriptClass<Lua::GroundTruth>::Register(L);

    // Light userdata carry no metatable: scripts cannot call methods on them.
    lua_pushlightuserdata(L, engine.app_.get());
    lua_setglobal(L, "application");
    lua_pushlightuserdata(L, engine.processChain_.get());
    lua_setglobal(L, "kernel");
    lua_pushlightuserdata(L, engine.fileSystem_.get());
    lua_setglobal(L, "filesystem");
    lua_pushlightuserdata(L, engine.tolerances_.get());
    lua_setglobal(L, "tolerances");
    lua_pushlightuserdata(L, engine.visu_.get());
    lua_setglobal(L, "visu");
    lua_pushlightuserdata(L, engine.groundTruth_.get());
    lua_setglobal(L, "groundtruth");

    lua_pushlightuserdata(L, &engine);
    lua_pushcclosure(L, &RequireFromLib, 1);
    lua_setglobal(L, "require_from_lib");

    lua_getglobal(L, "package");
    lua_pushstring(L, engine.packagePath_.c_str());
    lua_setfield(L, -2, "path");
    return 0;
}

int LuaEngine::SetInputs(lua_State* L) {
    const LuaEngine& engine = *static_cast<LuaEngine*>(lua_touserdata(L, 1));
    if (!engine.inputs_)
        return 0;
    for (const auto& [name, value] : *engine.inputs_) {
        lua_pushlstring(L, value.data(), value.size());
        lua_setglobal(L, name.c_str());
    }
    return 0;
}

// The script text is its own chunk name, as with luaL_loadstring. A compile
// error is raised again, so that its message leaves the step.
int LuaEngine::Compile(lua_State* L) {
    LuaEngine& engine = *static_cast<LuaEngine*>(lua_touserdata(L, 1));
    if (Lua::LoadChunk(L, engine.script_, std::strlen(engine.script_), engine.script_) != 0) {
        engine.loadFailed_ = true;
        return lua_error(L);
    }
    engine.chunkRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

// Lookups of globals can run script code (a metatable on the globals table),
// so they run protected and hand their strings over as a referenced array in
// the order of the outputs.
int LuaEngine::CollectOutputs(lua_State* L) {
    LuaEngine& engine = *static_cast<LuaEngine*>(lua_touserdata(L, 1));
    lua_newtable(L);
    int index = 0;
    for (const auto& entry : *engine.outputs_) {
        lua_getglobal(L, entry.first.c_str());
        if (!lua_tostring(L, -1)) {
            lua_pop(L, 1);
            lua_pushboolean(L, 0);
        }
        lua_rawseti(L, -2, ++index);
    }
    engine.outputsRef_ = luaL_ref(L, LUA_REGISTRYINDEX);
    return 0;
}

void LuaEngine::LineHook(lua_State* L, lua_Debug* event) {
    LuaEngine& engine = EngineOf(L);
    const std::chrono::nanoseconds now = engine.clock_();
    if (!engine.StopReason(now)) {
        // The first line lets the GUI in at once; from then on the hook comes
        // every so many instructions only, which costs a fraction of a hook
        // on every line.
        if (event->event == LUA_HOOKLINE)
            Lua::State::Of(L).SetHook(L, &LineHook, LUA_MASKCOUNT, kHookInstructions);
        engine.stopped_ = engine.MaybeYield(now);
        if (!engine.stopped_)
            return;
    }
    // From now on every instruction raises, so a script that catches the
    // error with pcall meets it again outside the pcall at once.
    Lua::State::Of(L).SetHook(L, &LineHook, LUA_MASKCOUNT, 1);
    luaL_error(L, "%s", engine.StopReason(now));
}

const char* LuaEngine::StopReason(std::chrono::nanoseconds now) const {
    if (stopped_)
        return "script stopped by the user";
    return now >= deadline_ ? timeLimitText_.c_str() : nullptr;
}

bool LuaEngine::MaybeYield(std::chrono::nanoseconds now) {
    const std::chrono::nanoseconds pause = now - yieldStamp_;
    if (yielded_ && pause >= std::chrono::nanoseconds(0) && pause < kYieldPause)
        return false;
    yielded_ = true;
    yieldStamp_ = now;
    return Progress::Cancelled();
}

int LuaEngine::Panic(lua_State* L) {
    const char* message = lua_tostring(L, -1);
    if (Lua::GuiConnector* connector = Lua::GlobalGuiConnector.load())
        connector->Print(wxString::Format("LUA PANIC: unprotected error in call to Lua API (%s)\n",
                                          wxString::FromUTF8(message ? message : "")));
    LuaEngine& engine = EngineOf(L);
    if (engine.panicArmed_)
        std::longjmp(engine.panicJump_, 1);
    return 0;
}

int LuaEngine::ScriptPrint(lua_State* L) {
    const int count = lua_gettop(L);
    lua_getglobal(L, "tostring");
    const int toString = lua_gettop(L);
    Lua::StepCounter counter(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    // Of the whole line; past kJoinedBytes only the lengths are added up.
    std::size_t length = 0;
    for (int i = 1; i <= count; ++i) {
        if (i > 1 && length++ < kJoinedBytes)
            luaL_addchar(&buffer, '\t');
        lua_pushvalue(L, toString);
        lua_pushvalue(L, i);
        lua_call(L, 1, 1);
        std::size_t size = 0;
        const char* text = lua_tolstring(L, -1, &size);
        if (!text)
            return luaL_error(L, "'tostring' must return a string to 'print'");
        const std::size_t joined = std::min(size, kJoinedBytes - std::min(length, kJoinedBytes));
        if (joined < size) {
            lua_pushlstring(L, text, joined);
            lua_remove(L, -2);
        }
        luaL_addvalue(&buffer);
        length += size;
        counter.Step(Lua::StepCounter::kItemSteps + joined);
    }
    luaL_pushresult(&buffer);
    const char* text = lua_tostring(L, -1);
    Lua::Detail::ErrorText error;
    try {
        if (Lua::GuiConnector* connector = Lua::GlobalGuiConnector.load())
            connector->Print(PrintedText(text, length) + "\n");
        return 0;
    } catch (const std::exception& e) {
        error.Take(e);
    }
    return Lua::Detail::Raise(L, error.text);
}

int LuaEngine::RequireFromLib(lua_State* L) {
    auto* engine = static_cast<LuaEngine*>(lua_touserdata(L, lua_upvalueindex(1)));
    if (!engine) {
        lua_pushnil(L);
        return 1;
    }
    const char* name = luaL_checkstring(L, 1);
    lua_settop(L, 1);
    bool loaded = false;
    Lua::Detail::ErrorText error;
    try {
        loaded = engine->LoadModule(L, ArchiveLocation(name));
    } catch (const std::exception& e) {
        error.Take(e);
    }
    if (error.taken)
        return Lua::Detail::Raise(L, error.text);
    if (!loaded)
        return luaL_error(L, "failed to load module '%s' from archive!", name);
    return CallModule(L);
}

bool LuaEngine::LoadModule(lua_State* L, const wxString& location) {
    const wxString key = ModuleKey(location);
    const std::string keyText = key.utf8_string();
    std::string text;
    bool good = false;
    {
        wxLogNull quiet;
        wxFileSystem fileSystem;
        const std::unique_ptr<wxFSFile> file(fileSystem.OpenFile(location, wxFS_READ));
        wxInputStream* stream = file ? file->GetStream() : nullptr;
        if (stream) {
            const wxFileOffset size = stream->GetSize();
            if (size > static_cast<wxFileOffset>(Lua::kMaxScriptFileBytes)) {
                Print("Lua engine: " + wxString::FromUTF8(Lua::TooLargeText(location.utf8_string())) + "\n");
            } else if (size >= 0) {
                text.resize(static_cast<std::size_t>(size));
                stream->Read(text.data(), text.size());
                const wxStreamError state = stream->GetLastError();
                good = stream->LastRead() == text.size() &&
                       (state == wxSTREAM_NO_ERROR || state == wxSTREAM_EOF);
            }
        }
    }
    if (!good) {
        Print(wxString::Format("Lua engine: failed to load module: %s\n", key));
        return false;
    }
    text.resize(std::strlen(text.c_str()));

    lua_getfield(L, LUA_REGISTRYINDEX, "_LOADED");
    lua_getfield(L, -1, keyText.c_str());
    const bool already = lua_toboolean(L, -1);
    lua_pop(L, 2);
    if (already) {
        Print(wxString::Format("Lua engine: module already loaded: %s\n", key));
        return false;
    }
    lua_pushstring(L, keyText.c_str());
    const int status = Lua::LoadChunk(L, text.data(), text.size(), keyText.c_str());
    if (status != 0) {
        const char* kind = status == LUA_ERRSYNTAX ? "syntax error"
                           : status == LUA_ERRMEM  ? "memory allocation error"
                                                   : "unkown error";
        const char* message = lua_tostring(L, -1);
        Print(wxString::Format("Lua error (%s) while loading module \"%s\": %s\n", kind, key,
                               wxString::FromUTF8(message ? message : "")));
        lua_settop(L, 1);
        return false;
    }
    return true;
}
