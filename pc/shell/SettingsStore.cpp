#include "pc/shell/SettingsStore.h"

#include "common/AtomicFile.h"
#include "common/FileDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <wx/fileconf.h>
#include <wx/mstream.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <system_error>
#include <vector>

namespace {
constexpr const char* kAppFolder = "TPX";
constexpr const char* kFileName = "settings.conf";

std::string Quoted(const std::filesystem::path& path) { return "\"" + path.string() + "\""; }

std::string SystemReason(const std::string& what, int error) { return what + ": " + std::strerror(error); }

// Tells one version of the file from another: every write replaces the file
// by rename, so its inode changes with each.
struct FileIdentity {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};

    bool operator==(const FileIdentity& other) const {
        return exists == other.exists && device == other.device && inode == other.inode &&
               size == other.size && modified.tv_sec == other.modified.tv_sec &&
               modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileIdentity Identify(const struct stat& status) {
    return {true, status.st_dev, status.st_ino, status.st_size, status.st_mtim};
}

FileIdentity Identify(const std::filesystem::path& file) {
    struct stat status {};
    return ::stat(file.c_str(), &status) == 0 ? Identify(status) : FileIdentity{};
}

// The file's bytes, the version they are and its permissions; a missing file
// is an empty one.
struct FileText {
    std::string bytes;
    FileIdentity identity;
    mode_t mode = 0;
};

// Empty when the file was read, else why not.
std::string ReadText(const std::filesystem::path& file, FileText& text) {
    text = {};
    const FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.IsOpen())
        return errno == ENOENT ? std::string() : SystemReason("Cannot read " + Quoted(file), errno);
    struct stat status {};
    if (::fstat(fd.Get(), &status) != 0)
        return SystemReason("Cannot read " + Quoted(file), errno);
    char buffer[8192];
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
    text.identity = Identify(status);
    text.mode = status.st_mode & 07777;
    return {};
}

std::unique_ptr<wxFileConfig> ParseSettings(const std::string& bytes) {
    wxMemoryInputStream stream(bytes.data(), bytes.size());
    auto config = std::make_unique<wxFileConfig>(stream);
    config->SetExpandEnvVars(false);
    return config;
}

// Writers of the file take turns: each reads the file and replaces it while
// it holds the lock. Empty when it is held, else why not.
std::string Lock(const std::filesystem::path& file, FileDescriptor& lock) {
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
// has no file of its own): loading, merging and writing are done here.
class SharedSettingsFile final : public wxFileConfig {
public:
    explicit SharedSettingsFile(const std::filesystem::path& file)
        : wxFileConfig(wxEmptyString, wxEmptyString, wxEmptyString, wxEmptyString, 0), file_(file) {
        SetExpandEnvVars(false);
        Refresh();
    }

    bool Flush(bool = false) override {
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
        if (!loading_) {
            const wxString full = FullKey(key);
            journal_.push_back({Change::Kind::DeleteEntry, full, {}});
            known_[full] = std::nullopt;
        }
        return wxFileConfig::DeleteEntry(key, groupIfEmptyAlso);
    }

    bool DeleteGroup(const wxString& key) override {
        if (!loading_) {
            const wxString full = FullKey(key);
            journal_.push_back({Change::Kind::DeleteGroup, full, {}});
            std::erase_if(known_, [&](const auto& entry) { return entry.first.StartsWith(full + "/"); });
        }
        return wxFileConfig::DeleteGroup(key);
    }

    bool HasEntry(const wxString& name) const override {
        Refresh();
        return wxFileConfig::HasEntry(name);
    }

    bool HasGroup(const wxString& name) const override {
        Refresh();
        return wxFileConfig::HasGroup(name);
    }

    bool GetFirstEntry(wxString& name, long& index) const override {
        Refresh();
        return wxFileConfig::GetFirstEntry(name, index);
    }

    bool GetFirstGroup(wxString& name, long& index) const override {
        Refresh();
        return wxFileConfig::GetFirstGroup(name, index);
    }

    const std::string& Failure() const { return failure_; }
    void SetNotice(std::function<void(const std::string&)> notice) { notice_ = std::move(notice); }

protected:
    // Numbers, flags and binary values are read and written as text through
    // these two.
    bool DoReadString(const wxString& key, wxString* value) const override {
        Refresh();
        const bool found = wxFileConfig::DoReadString(key, value);
        if (!loading_)
            known_[FullKey(key)] = found ? std::optional(*value) : std::nullopt;
        return found;
    }

    bool DoWriteString(const wxString& key, const wxString& value) override {
        if (!loading_) {
            const wxString full = FullKey(key);
            // The window holds what it read: writing it back would undo
            // another window's change made since.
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
    };

    wxString FullKey(const wxString& key) const { return key.StartsWith("/") ? key : GetPath() + "/" + key; }

    // Loads the file again when it is not the version held; an unreadable
    // file leaves the values held.
    void Refresh() const {
        if (loading_ || Identify(file_) == loaded_)
            return;
        FileText text;
        if (ReadText(file_, text).empty())
            const_cast<SharedSettingsFile*>(this)->Replace(text);
    }

    // The file's values, with this process's changes not yet in it on top.
    void Replace(const FileText& text) {
        const std::unique_ptr<wxFileConfig> read = ParseSettings(text.bytes);
        const wxString path = GetPath();
        loading_ = true;
        wxFileConfig::DeleteAll();
        CopyGroup(*read, wxEmptyString);
        for (const Change& change : journal_)
            change.ApplyTo(*this);
        loading_ = false;
        SetPath(path.empty() ? wxString("/") : path);
        loaded_ = text.identity;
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

    // Puts the changes into the file as it is now. Empty when they are on the
    // disk, else why not; the file is as it was then.
    std::string Store() {
        FileDescriptor lock;
        if (std::string why = Lock(file_, lock); !why.empty())
            return why;
        FileText current;
        if (std::string why = ReadText(file_, current); !why.empty())
            return why;
        const std::unique_ptr<wxFileConfig> merged = ParseSettings(current.bytes);
        for (const Change& change : journal_)
            change.ApplyTo(*merged);
        wxMemoryOutputStream bytes;
        merged->Save(bytes, wxConvUTF8);
        AtomicFile file(file_);
        if (file.IsOpen()) {
            // A file the user keeps private stays so.
            if (current.identity.exists)
                ::fchmod(::fileno(file.Stream()), current.mode);
            std::fwrite(bytes.GetOutputStreamBuffer()->GetBufferStart(), 1,
                        static_cast<size_t>(bytes.GetLength()), file.Stream());
        }
        if (!file.Commit())
            return file.Error();
        journal_.clear();
        // Still under the lock: what is read is what was just written.
        FileText written;
        if (ReadText(file_, written).empty())
            Replace(written);
        return {};
    }

    std::filesystem::path file_;
    FileIdentity loaded_;
    std::vector<Change> journal_;
    // What this process last read or wrote at each key; nullopt: nothing.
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

std::recursive_mutex& SettingsStore::Mutex() {
    static std::recursive_mutex mutex;
    return mutex;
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

const std::string& SettingsStore::WriteFailure() const { return config_->Failure(); }

void SettingsStore::SetFailureNotice(std::function<void(const std::string& why)> notice) {
    std::lock_guard lock(Mutex());
    config_->SetNotice(std::move(notice));
}
