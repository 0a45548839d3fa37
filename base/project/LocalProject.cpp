#include "base/project/LocalProject.h"

#include "base/project/LocalScan.h"
#include "base/project/MirelScan.h"
#include "base/project/PathText.h"
#include "base/project/ProjManOpController.h"
#include "base/project/ProjectTraversers.h"
#include "base/project/ScanNames.h"
#include "base/project/StagedCopy.h"

#include <wx/dir.h>
#include <wx/filename.h>
#include <wx/log.h>

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

namespace {
namespace fs = std::filesystem;

const char* const ScanExtensions[] = {"zscan", "zm", "vkf"};

bool IsWritableFolder(const wxString& folder) {
    return !folder.empty() && ::access(ToPath(folder).c_str(), W_OK) == 0;
}

// Why the folder is no place for copies, right after IsWritableFolder said so.
wxString WriteFailure(const wxString& folder) {
    return wxString::FromUTF8("Cannot write to \"" + ToUtf8(folder) +
                              "\": " + std::strerror(folder.empty() ? ENOENT : errno));
}

fs::path WithExtension(const fs::path& target, const std::string& extension) {
    fs::path path = target;
    return path.replace_extension(extension);
}

bool HasExtension(const fs::path& path, const fs::path& extension) {
    return FromPath(path.extension()).IsSameAs(FromPath(extension), false);
}

bool SameExtension(const fs::path& first, const fs::path& second) {
    return HasExtension(first, second.extension());
}

// Replaced .zm and .zscan files are kept with "~" before their extension.
bool HasBackupExtension(const fs::path& path) {
    return HasExtension(path, ".zm") || HasExtension(path, ".zscan");
}

fs::path BackupPath(const fs::path& path) {
    fs::path backup = path;
    return backup.replace_extension("~" + path.extension().string().substr(1));
}

bool Exists(const fs::path& path) {
    std::error_code error;
    return fs::exists(fs::symlink_status(path, error));
}

// Copies into one folder, each written and verified beside its target first;
// Finish then puts them all on the disk with one sync, renames each over its
// target and syncs the folder once, so that the disk works on all of them
// together. Until Finish the folder is as it was: the copies of a batch that
// fails or stops while staging are removed when it goes.
class CopyBatch {
public:
    enum Outcome { Staged, Skipped, Failed };

    CopyBatch(const wxString& folder, bool backup)
        : folder_(folder), staging_(ToPath(folder)), backup_(backup) {}

    // An existing scan of the same base name (zscan, zm or vkf) is replaced
    // only when the controller agrees; declined or without a controller the
    // scan is skipped.
    Outcome StageScan(const std::shared_ptr<Scan>& scan, ProjManOpController* controller) {
        if (!scan)
            return Failed;
        const fs::path source = ToPath(scan->GetFullPath());
        if (!scan->Exists()) {
            Fail("Cannot read \"" + source.string() + "\"", ENOENT);
            return Failed;
        }
        fs::path target = ToPath(folder_) / ToPath(scan->GetFileName()).filename();
        std::error_code error;
        if (fs::equivalent(source, target, error))
            target = ToPath(MakeUniqueTimestampedPath(FromPath(target.filename()), folder_));
        std::vector<fs::path> existing;
        for (const char* extension : ScanExtensions)
            if (Exists(WithExtension(target, extension)))
                existing.push_back(WithExtension(target, extension));
        if (!existing.empty() && (!controller || !controller->OnScanExists(scan, folder_)))
            return Skipped;
        if (controller)
            controller->OnCopying();
        return Stage(scan, source, target, std::move(existing)) ? Staged : Failed;
    }
    // Replaces a file of the same name.
    bool StageFile(const fs::path& source) {
        return Stage(nullptr, source, ToPath(folder_) / source.filename(), {});
    }

    // False when a copy could not be put on the disk or take its name, or an
    // old file of its scan could not be replaced; the copies before it keep
    // their names, those after it are removed.
    bool Finish() {
        if (items_.empty())
            return true;
        if (!staging_.SyncFiles()) {
            error_ = "Cannot write to \"" + ToUtf8(folder_) + "\": " + std::strerror(errno);
            return false;
        }
        const bool finished =
            std::all_of(items_.begin(), items_.end(), [&](Item& item) { return Commit(item); });
        staging_.SyncEntries();
        return finished;
    }
    // The scans whose copies are in place, on the disk, for a move to delete.
    const std::vector<std::shared_ptr<Scan>>& CopiedScans() const { return copied_; }
    // Why staging or finishing failed, with the system's reason.
    const std::string& Error() const { return error_; }

private:
    struct Item {
        std::shared_ptr<Scan> scan;
        std::vector<fs::path> existing;
        std::unique_ptr<StagedCopy> copy;
    };

    bool Stage(const std::shared_ptr<Scan>& scan, const fs::path& source, const fs::path& target,
               std::vector<fs::path> existing) {
        auto copy = std::make_unique<StagedCopy>(source, target);
        if (!copy->IsReady()) {
            error_ = copy->Error();
            return false;
        }
        items_.push_back({scan, std::move(existing), std::move(copy)});
        return true;
    }

    bool Commit(Item& item) {
        const fs::path target = item.copy->Target();
        const bool keepOwn = backup_ && item.scan && HasBackupExtension(target) && Exists(target);
        if (keepOwn && ::rename(target.c_str(), BackupPath(target).c_str()) != 0)
            return Fail("Cannot keep \"" + target.string() + "\" as a backup", errno);
        if (!item.copy->Commit(AtomicFile::Sync::ByCaller)) {
            error_ = item.copy->Error();
            if (keepOwn)
                ::rename(BackupPath(target).c_str(), target.c_str());
            return false;
        }
        committed_.push_back(target);
        bool replaced = true;
        for (const fs::path& old : item.existing) {
            // On FAT the other spelling of the target's own extension is the
            // new copy; a scan's other files copied in the same batch are new
            // too.
            if (SameExtension(old, target) || IsCommitted(old))
                continue;
            const bool gone =
                !backup_ ? ::unlink(old.c_str()) == 0
                         : !HasBackupExtension(old) || ::rename(old.c_str(), BackupPath(old).c_str()) == 0;
            if (!gone)
                replaced = Fail("Cannot replace \"" + old.string() + "\"", errno);
        }
        if (replaced && item.scan)
            copied_.push_back(item.scan);
        return replaced;
    }

    bool Fail(const std::string& what, int error) {
        error_ = what + ": " + std::strerror(error);
        return false;
    }

    bool IsCommitted(const fs::path& path) const {
        return std::any_of(committed_.begin(), committed_.end(), [&](const fs::path& target) {
            return target.stem() == path.stem() && SameExtension(target, path);
        });
    }

    wxString folder_;
    StagingFolder staging_;
    bool backup_;
    std::vector<Item> items_;
    std::vector<fs::path> committed_;
    std::vector<std::shared_ptr<Scan>> copied_;
    std::string error_;
};

// A folder removed with all it holds when the object goes, unless kept.
class ScopedFolder {
public:
    explicit ScopedFolder(fs::path folder) : folder_(std::move(folder)) {}
    ~ScopedFolder() {
        std::error_code error;
        if (!kept_)
            fs::remove_all(folder_, error);
    }
    ScopedFolder(const ScopedFolder&) = delete;
    ScopedFolder& operator=(const ScopedFolder&) = delete;
    void Keep() { kept_ = true; }

private:
    fs::path folder_;
    bool kept_ = false;
};

bool DeleteCopiedSources(const CopyBatch& batch, Project& project) {
    bool deleted = true;
    for (const std::shared_ptr<Scan>& scan : batch.CopiedScans())
        deleted = project.DeleteScan(scan) && deleted;
    return deleted;
}

// A move deletes its sources only once their copies are in place and on the
// disk.
bool FinishCopies(CopyBatch& batch, Project& project, bool move) {
    const bool finished = batch.Finish();
    return (!move || DeleteCopiedSources(batch, project)) && finished;
}
} // namespace

bool LocalProject::IsValid() const {
    std::error_code error;
    return fs::is_directory(ToPath(path_), error) && fs::exists(ToPath(GetInfoFilePath()), error);
}

wxString LocalProject::GetInfoFilePath() const { return FromPath(ToPath(path_) / "ProjectInfo.jpr"); }

bool LocalProject::LoadScans(ProjManOpController*) {
    radarScanCount_ = 0;
    rebarScanCount_ = 0;
    infoValid_ = info_.Read(GetInfoFilePath());
    FillEmptyProjectname();

    std::vector<std::shared_ptr<Scan>> listed;
    std::error_code error;
    for (fs::directory_iterator entry(ToPath(path_), error), end; !error && entry != end;
         entry.increment(error)) {
        // A link to itself fails here; the listing goes on without it.
        std::error_code notFile;
        if (!entry->is_regular_file(notFile))
            continue;
        const wxString name = FromPath(entry->path().filename());
        const wxString fullPath = FromPath(entry->path());
        const auto found = std::find_if(scans_.begin(), scans_.end(), [&](const std::shared_ptr<Scan>& scan) {
            return scan->GetFullPath() == fullPath;
        });
        std::shared_ptr<Scan> scan = found == scans_.end() ? nullptr : *found;
        switch (ScanKindFromName(name)) {
        case 1:
            if (!scan || scan->IsRaw())
                scan = std::make_shared<LocalScan>(name, this, wxDateTime());
            ++radarScanCount_;
            break;
        case 2:
            if (!ListMirelScans)
                continue;
            if (!scan)
                scan = std::make_shared<MirelScan>(name, this, wxDateTime());
            ++rebarScanCount_;
            break;
        default:
            continue;
        }
        scan->SetProject(this);
        listed.push_back(std::move(scan));
    }
    scans_ = std::move(listed);
    return true;
}

bool LocalProject::SaveInfo(bool renameFolder) {
    ProjectInfo before;
    before.Read(GetInfoFilePath());
    if (!info_.Write(GetInfoFilePath()))
        return false;
    if (renameFolder && before.GetProjectname() != info_.GetProjectname()) {
        const wxString folder = MakeProjectFolderPath(info_.GetProjectname(), wxFileName(path_).GetPath());
        std::error_code error;
        fs::rename(ToPath(path_), ToPath(folder), error);
        if (!error)
            path_ = folder;
    }
    return true;
}

bool LocalProject::CopyScanToDir(const std::shared_ptr<Scan>& scan, const wxString& targetFolder, bool backup,
                                 ProjManOpController* controller, bool move) {
    copyFailure_.clear();
    if (!IsWritableFolder(targetFolder))
        return FailCopy(WriteFailure(targetFolder));
    CopyBatch batch(targetFolder, backup);
    switch (batch.StageScan(scan, controller)) {
    case CopyBatch::Staged:
        return FinishCopies(batch, *this, move) || FailCopy(batch.Error());
    case CopyBatch::Skipped:
        return true;
    case CopyBatch::Failed:
        break;
    }
    return FailCopy(batch.Error());
}

bool LocalProject::CopyAllScansToDir(const wxString& targetFolder, bool backup,
                                     ProjManOpController* controller, bool move) {
    copyFailure_.clear();
    if (!IsWritableFolder(targetFolder))
        return FailCopy(WriteFailure(targetFolder));
    CopyBatch batch(targetFolder, backup);
    for (int index = GetScanCount() - 1; index >= 0; --index) {
        if (controller && controller->IsCancelled())
            return true;
        if (batch.StageScan(GetScanAt(index), controller) == CopyBatch::Failed)
            return FailCopy(batch.Error());
    }
    // The last question may have stopped the batch.
    if (controller && controller->IsCancelled())
        return true;
    return FinishCopies(batch, *this, move) || FailCopy(batch.Error());
}

bool LocalProject::DeleteScan(const std::shared_ptr<Scan>& scan) {
    if (!scan || !scan->Exists() || scan->GetProject() != this)
        return false;
    // The caller may hand in an element of scans_, which the erase below
    // overwrites: keep what the comparison needs.
    const std::shared_ptr<Scan> deleted = scan;
    const wxString path = deleted->GetFullPath();
    if (::unlink(ToPath(path).c_str()) != 0)
        return false;
    const auto isDeleted = [&](const std::shared_ptr<Scan>& listed) {
        return listed == deleted || listed->GetFullPath() == path;
    };
    for (const std::shared_ptr<Scan>& listed : scans_) {
        unsigned& count = listed->GetKind() == 2 ? rebarScanCount_ : radarScanCount_;
        if (isDeleted(listed) && count > 0)
            --count;
    }
    std::erase_if(scans_, isDeleted);
    return true;
}

bool LocalProject::HasFile(const wxString& name) const {
    std::error_code error;
    return fs::is_regular_file(ToPath(path_) / ToPath(name), error);
}

std::uint64_t LocalProject::GetTotalSize() const {
    std::uint64_t total = 0;
    std::error_code error;
    fs::recursive_directory_iterator entry(ToPath(path_), fs::directory_options::skip_permission_denied,
                                           error);
    for (const fs::recursive_directory_iterator end; !error && entry != end; entry.increment(error)) {
        if (!entry->is_symlink(error) && entry->is_regular_file(error))
            total += entry->file_size(error);
        if (error)
            return 0;
    }
    return error ? 0 : total;
}

std::uint64_t LocalProject::GetScanSize(const std::shared_ptr<Scan>& scan) const {
    if (!scan || scan->GetProject() != this || !scan->Exists())
        return 0;
    std::error_code error;
    const std::uintmax_t size = fs::file_size(ToPath(scan->GetFullPath()), error);
    return error ? 0 : size;
}

bool LocalProject::RestoreDefaultInfo() {
    const fs::path infoFile = ToPath(GetInfoFilePath());
    if (Exists(infoFile) &&
        !CopyFileVerified(infoFile, infoFile.parent_path() / ProjectInfo::BackupFileName)) {
        infoValid_ = false;
        return false;
    }
    info_ = ProjectInfo();
    info_.SetProjectname(GetFolderName());
    infoValid_ = SaveInfo(false);
    return infoValid_;
}

bool LocalProject::CopyTo(const wxString& targetProjectsFolder, bool merge, bool backup,
                          ProjManOpController* controller, bool move) {
    copyFailure_.clear();
    if (!IsValid())
        return FailCopy(wxString::FromUTF8("Cannot read \"" + ToUtf8(GetInfoFilePath()) +
                                           "\": " + std::strerror(ENOENT)));
    if (!IsWritableFolder(targetProjectsFolder))
        return FailCopy(WriteFailure(targetProjectsFolder));
    wxString target = FromPath(ToPath(targetProjectsFolder) / ToPath(wxFileName(path_).GetName()));
    std::error_code error;
    if (!merge && Exists(ToPath(target)))
        target = MakeProjectFolderPath(GetFolderName(), targetProjectsFolder);
    // A folder this copy made goes again when the copy fails, so that no
    // half project is left that a second try would be asked to overwrite.
    std::optional<ScopedFolder> made;
    if (!fs::is_directory(ToPath(target), error)) {
        if (!fs::create_directory(ToPath(target), error))
            return FailCopy(
                wxString::FromUTF8("Cannot create \"" + ToUtf8(target) + "\": " + error.message()));
        made.emplace(ToPath(target));
    }

    std::vector<wxString> names;
    wxLpPrjDirTraverser traverser(names);
    if (wxDir folder(path_);
        !folder.IsOpened() ||
        folder.Traverse(traverser, wxEmptyString, wxDIR_FILES | wxDIR_NO_FOLLOW) == (size_t)-1)
        return FailCopy(wxString::FromUTF8("Cannot read \"" + ToUtf8(path_) + "\": " + std::strerror(errno)));
    CopyBatch batch(target, backup);
    for (const wxString& name : names) {
        if (controller && controller->IsCancelled())
            return true;
        if (wxFileName(name).GetExt().StartsWith("~"))
            continue;
        if (controller && !IsScanFileName(name))
            controller->OnCopying();
        const bool staged = IsScanFileName(name)
                                ? batch.StageScan(std::make_shared<LocalScan>(name, this, wxDateTime()),
                                                  controller) != CopyBatch::Failed
                                : batch.StageFile(ToPath(path_) / ToPath(name));
        if (!staged)
            return FailCopy(batch.Error());
    }
    // The last question may have stopped the batch.
    if (controller && controller->IsCancelled())
        return true;
    const bool finished = batch.Finish();
    if (finished && made)
        made->Keep();
    // The copies in a folder that goes again keep their sources.
    const bool deleted = !move || (made && !finished) || DeleteCopiedSources(batch, *this);
    if (!finished)
        return FailCopy(batch.Error());
    return deleted;
}
