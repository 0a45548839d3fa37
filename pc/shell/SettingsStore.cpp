#include "pc/shell/SettingsStore.h"

#include "common/AtomicFile.h"
#include "common/FileDescriptor.h"
#include "common/FileStamp.h"
#include "pc/shell/SettingsText.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>
#include <system_error>
#include <vector>

namespace {
constexpr const char* kAppFolder = "TPX";
constexpr const char* kFileName = "settings.conf";

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::string SystemReason(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// The file's bytes, the version they are; a missing file is an empty one.
struct FileText {
    std::string bytes;
    FileStamp stamp;
};

// Empty when the file was read, else why not.
std::string ReadText(const std::filesystem::path& file, FileText& text) {
    text = {};
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen())
        return errno == ENOENT ? std::string() : SystemReason("Cannot read " + Quoted(file), errno);
    struct stat status {};
    if (::fstat(fd.Get(), &status) == 0)
        text.bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[65536];
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer, sizeof buffer);
        if (got == 0)
            break;
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return SystemReason("Cannot read " + Quoted(file), errno);
        text.bytes.append(buffer, static_cast<std::size_t>(got));
    }
    text.stamp = FileStamp::OfOpenFile(fd.Get());
    return {};
}

// The values of a file's text, every line of it read.
std::unique_ptr<wxFileConfig> ParseSettings(const SettingsText& text) {
    const std::string decoded = text.Decoded();
    wxMemoryInputStream stream(decoded.data(), decoded.size());
    auto config = std::make_unique<wxFileConfig>(stream, wxConvUTF8);
    config->SetExpandEnvVars(false);
    return config;
}

// The entry of one value, as the toolkit writes it into a file.
SettingsText::Entry Formatted(const wxString& key, const wxString& value) {
    wxFileConfig one(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0);
    one.Write(key, value);
    wxMemoryOutputStream bytes;
    one.Save(bytes, wxConvUTF8);
    const auto* start = static_cast<const char*>(bytes.GetOutputStreamBuffer()->GetBufferStart());
    return SettingsText::EntryOf(std::string(start, static_cast<std::size_t>(bytes.GetLength())));
}

// The process-wide lock of every access to a store.
std::recursive_mutex& Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
}

using Lock = std::lock_guard<std::recursive_mutex>;

// Writers of the file take turns: each reads the file and replaces it while
// it holds the lock. Empty when it is held, else why not.
std::string LockFile(const std::filesystem::path& file, FileDescriptor& lock) {
    std::filesystem::path name = file;
    name += ".lock";
    lock = FileDescriptor(::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
    if (!lock.IsOpen())
        return SystemReason("Cannot lock " + Quoted(file), errno);
    // An open file description's lock, so that two stores of one process
    // exclude each other as two processes do.
    struct flock whole {};
    whole.l_type = F_WRLCK;
    whole.l_whence = SEEK_SET;
    while (::fcntl(lock.Get(), F_OFD_SETLKW, &whole) != 0)
        if (errno != EINTR)
            return SystemReason("Cannot lock " + Quoted(file), errno);
    return {};
}

} // namespace

// The file's values in memory, with the changes this process made that are
// not in the file yet. The toolkit's own file handling is unused (the config
// has no file of its own): loading, merging and writing are done here. Every
// access holds the process-wide lock.
class SharedSettingsFile final : public wxFileConfig {
public:
    explicit SharedSettingsFile(const std::filesystem::path& file)
        : wxFileConfig(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0), file_(file) {
        SetExpandEnvVars(false);
        Refresh();
    }

    bool Flush(bool = false) override {
        Lock lock(Mutex());
        if (journal_.empty())
            return true;
        const std::string why = Store();
        if (why.empty()) {
            failure_.clear();
            return true;
        }
        const bool told = !failure_.empty();
        failure_ = why;
        if (!told && notice_)
            notice_(failure_);
        return false;
    }

    bool DeleteEntry(const wxString& key, bool groupIfEmptyAlso = true) override {
        Lock lock(Mutex());
        if (!loading_) {
            const wxString full = FullKey(key);
            journal_.push_back({Change::Kind::DeleteEntry, full, {}});
            known_[full] = std::nullopt;
        }
        return wxFileConfig::DeleteEntry(key, groupIfEmptyAlso);
    }

    bool DeleteGroup(const wxString& key) override {
        Lock lock(Mutex());
        if (!loading_) {
            const wxString full = FullKey(key);
            journal_.push_back({Change::Kind::DeleteGroup, full, {}});
            std::erase_if(known_, [&](const auto& entry) { return entry.first.StartsWith(full + "/"); });
        }
        return wxFileConfig::DeleteGroup(key);
    }

    bool HasEntry(const wxString& name) const override {
        Lock lock(Mutex());
        Refresh();
        return wxFileConfig::HasEntry(name);
    }

    bool HasGroup(const wxString& name) const override {
        Lock lock(Mutex());
        Refresh();
        return wxFileConfig::HasGroup(name);
    }

    bool GetFirstEntry(wxString& name, long& index) const override {
        Lock lock(Mutex());
        Refresh();
        return wxFileConfig::GetFirstEntry(name, index);
    }

    bool GetFirstGroup(wxString& name, long& index) const override {
        Lock lock(Mutex());
        Refresh();
        return wxFileConfig::GetFirstGroup(name, index);
    }

    std::string Failure() const {
        Lock lock(Mutex());
        return failure_;
    }

    void SetNotice(std::function<void(const std::string&)> notice) {
        Lock lock(Mutex());
        notice_ = std::move(notice);
    }

protected:
    // Numbers, flags and binary values are written as text through
    // DoWriteString. A read tells what the window holds at the key: the value
    // found, or the caller's own value when there is none, which the toolkit
    // leaves as it was; writing that back later is no change.
    bool DoReadString(const wxString& key, wxString* value) const override {
        Lock lock(Mutex());
        Refresh();
        const bool found = wxFileConfig::DoReadString(key, value);
        Hold(key, *value);
        return found;
    }

    bool DoReadLong(const wxString& key, long* value) const override {
        Lock lock(Mutex());
        const long held = *value;
        const bool found = wxFileConfig::DoReadLong(key, value);
        if (!found)
            Hold(key, wxString::Format("%ld", held));
        return found;
    }

    bool DoReadBool(const wxString& key, bool* value) const override {
        Lock lock(Mutex());
        const bool held = *value;
        const bool found = wxFileConfig::DoReadBool(key, value);
        if (!found)
            Hold(key, held ? "1" : "0");
        return found;
    }

    bool DoReadDouble(const wxString& key, double* value) const override {
        Lock lock(Mutex());
        const double held = *value;
        const bool found = wxFileConfig::DoReadDouble(key, value);
        if (!found)
            Hold(key, wxString::FromCDouble(held));
        return found;
    }

    bool DoWriteString(const wxString& key, const wxString& value) override {
        Lock lock(Mutex());
        if (!loading_) {
            const wxString full = FullKey(key);
            // The window writes what it holds: a value it did not change
            // would undo another window's change made since.
            if (const auto known = known_.find(full); known != known_.end() && known->second == value)
                return true;
            journal_.push_back({Change::Kind::Write, full, value});
            known_[full] = value;
        }
        return wxFileConfig::DoWriteString(key, value);
    }

private:
    struct Change {
        enum class Kind { Write, DeleteEntry, DeleteGroup } kind;
        wxString key; // absolute
        wxString value;

        void ApplyTo(wxConfigBase& config) const {
            switch (kind) {
            case Kind::Write:
                config.Write(key, value);
                break;
            case Kind::DeleteEntry:
                config.DeleteEntry(key);
                break;
            case Kind::DeleteGroup:
                config.DeleteGroup(key);
                break;
            }
        }

        // The group and name are the toolkit's own reading of the key path.
        void ApplyTo(SettingsText& text) const {
            switch (kind) {
            case Kind::Write:
                text.Set(Formatted(key, value));
                break;
            case Kind::DeleteEntry: {
                const SettingsText::Entry entry = Formatted(key, wxEmptyString);
                text.Remove(entry.group, entry.name);
                break;
            }
            case Kind::DeleteGroup:
                text.RemoveGroup(Formatted(key + "/-", wxEmptyString).group);
                break;
            }
        }
    };

    wxString FullKey(const wxString& key) const { return key.StartsWith("/") ? key : GetPath() + "/" + key; }

    void Hold(const wxString& key, const wxString& value) const {
        if (!loading_)
            known_[FullKey(key)] = value;
    }

    // Loads the file again when it is not the version held; an unreadable
    // file leaves the values held.
    void Refresh() const {
        if (loading_ || FileStamp::Of(file_.string()) == loaded_)
            return;
        FileText text;
        if (ReadText(file_, text).empty())
            const_cast<SharedSettingsFile*>(this)->Replace(SettingsText(text.bytes), text.stamp);
    }

    // The file's values, with this process's changes not yet in it on top.
    void Replace(const SettingsText& text, const FileStamp& stamp) {
        const std::unique_ptr<wxFileConfig> read = ParseSettings(text);
        const wxString path = GetPath();
        loading_ = true;
        wxFileConfig::DeleteAll();
        CopyGroup(*read, wxEmptyString);
        for (const Change& change : journal_)
            change.ApplyTo(*this);
        loading_ = false;
        SetPath(path.empty() ? wxString("/") : path);
        loaded_ = stamp;
    }

    void CopyGroup(wxFileConfig& from, const wxString& group) {
        from.SetPath(group.empty() ? wxString("/") : group);
        wxString name;
        long index = 0;
        for (bool more = from.GetFirstEntry(name, index); more; more = from.GetNextEntry(name, index)) {
            wxString value;
            from.Read(name, &value);
            Write(group + "/" + name, value);
        }
        std::vector<wxString> groups;
        for (bool more = from.GetFirstGroup(name, index); more; more = from.GetNextGroup(name, index))
            groups.push_back(group + "/" + name);
        for (const wxString& child : groups)
            CopyGroup(from, child);
    }

    // Puts the changes into the file as it is now, every other byte of it
    // kept. Empty when they are on the disk, else why not; the file is as it
    // was then. A file that cannot be read whole is not replaced.
    std::string Store() {
        FileDescriptor lock;
        if (std::string why = LockFile(file_, lock); !why.empty())
            return why;
        FileText current;
        if (std::string why = ReadText(file_, current); !why.empty())
            return why;
        SettingsText text(current.bytes);
        for (const Change& change : journal_)
            change.ApplyTo(text);
        AtomicFile file(file_);
        if (!file.Write(text.Bytes()) || !file.Close())
            return file.Error();
        const FileStamp written = FileStamp::Of(file.Path().string());
        if (!file.Commit())
            return file.Error();
        journal_.clear();
        // Held already unless another program changed the file since it was
        // loaded.
        if (current.stamp == loaded_)
            loaded_ = written;
        else
            Replace(text, written);
        return {};
    }

    std::filesystem::path file_;
    FileStamp loaded_;
    std::vector<Change> journal_;
    // What the window holds at each key it read or wrote; nullopt: nothing.
    mutable std::map<wxString, std::optional<wxString>> known_;
    bool loading_ = false;
    std::string failure_;
    std::function<void(const std::string&)> notice_;
};

SettingsStore& SettingsStore::GetInstance() {
    static SettingsStore store(DefaultFile());
    return store;
}

std::filesystem::path SettingsStore::DefaultFile() {
    std::filesystem::path base;
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    if (xdg != nullptr && std::filesystem::path(xdg).is_absolute()) {
        base = xdg;
    } else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home != nullptr ? home : "") / ".config";
    }
    return base / kAppFolder / kFileName;
}

SettingsStore::SettingsStore(const std::filesystem::path& file) : file_(file) {
    std::error_code ignored;
    const std::filesystem::path folder = file.parent_path();
    if (!folder.empty() && std::filesystem::create_directories(folder, ignored))
        std::filesystem::permissions(folder, std::filesystem::perms::owner_all, ignored);
    // A missing folder shows up as a failed flush on the first write.
    config_ = std::make_unique<SharedSettingsFile>(file);
}

SettingsStore::~SettingsStore() = default;

wxConfigBase& SettingsStore::Config() { return *config_; }

std::string SettingsStore::WriteFailure() const { return config_->Failure(); }

void SettingsStore::SetFailureNotice(std::function<void(const std::string& why)> notice) {
    config_->SetNotice(std::move(notice));
}
