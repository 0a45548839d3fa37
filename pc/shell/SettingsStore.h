#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class wxConfigBase;
class SharedSettingsFile;

// The user's preferences in a file of their own: "settings.conf" in the
// application's folder "TPX" under the XDG configuration folder. One store per
// process; every access, from any thread, holds the process-wide settings
// lock, taken inside the store, and every write is flushed to the file at
// once.
//
// Other program windows (other processes) and other programs use the same
// file: a flush changes in the file only the lines of the values this store
// wrote or deleted since its last successful flush, on the file as it is at
// that moment (read again under a lock on "settings.conf.lock" beside it),
// and replaces it whole by rename; every other byte of it stays as it was. A
// file that cannot be read whole is not replaced. A window writes only what it
// changed: writing the value it holds at a key (the value it last read there,
// or, when the key was missing, its own value that the read left as it was,
// or the value it last wrote) is no change and is not written. Reads see what
// another process wrote since: the file is read again whenever it changed.
class SettingsStore {
public:
    // The process's store, made on first use.
    static SettingsStore& GetInstance();
    // $XDG_CONFIG_HOME/TPX/settings.conf, or ~/.config/TPX/settings.conf when
    // XDG_CONFIG_HOME is unset or not an absolute path.
    static std::filesystem::path DefaultFile();
    // A store over the given file, whose folder is created (owner only) when
    // missing.
    explicit SettingsStore(const std::filesystem::path& file);
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    // Writes nothing: what a failed flush left is lost with the process.
    ~SettingsStore();

    // Each access holds the settings lock; keys are paths from the root, as
    // callers on other threads share the current path.
    wxConfigBase& Config();
    const std::filesystem::path& File() const { return file_; }

    // Why the last flush failed, with the system's reason; empty after one
    // that succeeded. The values it should have stored stay in the store and
    // go with the next flush.
    std::string WriteFailure() const;
    // Told the reason when a flush fails after one that succeeded (or as the
    // first), on the thread that flushed; the failures that follow it are not
    // told again. An empty function tells nobody.
    void SetFailureNotice(std::function<void(const std::string& why)> notice);

private:
    std::filesystem::path file_;
    std::unique_ptr<SharedSettingsFile> config_;
};
