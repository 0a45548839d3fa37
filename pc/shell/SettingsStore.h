#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

class wxConfigBase;
class SharedSettingsFile;

// The user's preferences in a file of their own: "settings.conf" in the
// application's folder "TPX" under the XDG configuration folder. One store per
// process; every access, from any thread, holds the process-wide settings
// mutex, and every write is flushed to the file at once.
//
// Other program windows (other processes) use the same file: a flush changes
// in the file only the values this store wrote or deleted since its last
// successful flush, on the file as it is at that moment (read again under a
// lock on "settings.conf.lock" beside it), and replaces it whole by rename.
// A write of the value this store last read or wrote for the key changes
// nothing and is not written back. Reads see what another process wrote since:
// the file is read again whenever it changed.
class SettingsStore {
public:
    // The process's store, made on first use.
    static SettingsStore& GetInstance();
    // $XDG_CONFIG_HOME/TPX/settings.conf, or ~/.config/TPX/settings.conf when
    // XDG_CONFIG_HOME is unset or not an absolute path.
    static std::filesystem::path DefaultFile();
    // Guards every settings store access in the process.
    static std::recursive_mutex& Mutex();

    // A store over the given file, whose folder is created (owner only) when
    // missing.
    explicit SettingsStore(const std::filesystem::path& file);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // Writes nothing: what a failed flush left is lost with the process.
    ~SettingsStore();

    // Callers hold Mutex() while they use it.
    wxConfigBase& Config();
    const std::filesystem::path& File() const { return file_; }

    // Why the last flush failed, with the system's reason; empty after one
    // that succeeded. The values it should have stored stay in the store and
    // go with the next flush.
    const std::string& WriteFailure() const;
    // Told the reason when a flush fails after one that succeeded (or as the
    // first), on the thread that flushed; the failures that follow it are not
    // told again. An empty function tells nobody.
    void SetFailureNotice(std::function<void(const std::string& why)> notice);

private:
    std::filesystem::path file_;
    std::unique_ptr<SharedSettingsFile> config_;
};
