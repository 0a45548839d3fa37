#include "base/project/ScanSaveAs.h"

#include "base/project/RawScanConversion.h"
#include "base/project/ScanNames.h"
#include "base/zscan/ScanFileLock.h"
#include "common/Exception.h"
#include "common/Log.h"

#include <wx/file.h>
#include <wx/filefn.h>

#include <filesystem>
#include <optional>

namespace {

bool SameFile(const wxFileName& a, const wxFileName& b) {
    std::error_code error;
    return std::filesystem::equivalent(std::filesystem::path(a.GetFullPath().utf8_string()),
                                       std::filesystem::path(b.GetFullPath().utf8_string()), error);
}

} // namespace

bool ScanSaveAs::KeepsSettings(const wxFileName& source, bool settingsWritable) {
    return settingsWritable || IsRawScanFile(source.GetFullPath());
}

ScanSaveAs::ScanSaveAs(const wxFileName& source, const wxFileName& target, FileCopier copy)
    : source_(source), target_(target), copy_(std::move(copy)) {}

bool ScanSaveAs::Run(const Adopt& adopt) {
    if (!source_.FileExists())
        errors_.push_back("Source file does not exist!");
    else if (!source_.IsFileReadable())
        errors_.push_back("Source file is not readable!");
    if (!errors_.empty() || !wxFileName::IsDirWritable(target_.GetPath()))
        return false;
    if (SameFile(source_, target_)) {
        if (!target_.FileExists())
            return false;
        adopt(Written::InPlace);
        return true;
    }
    // A save of the existing target under way would rename its own new file
    // over this one afterwards: held until the new file has the name.
    std::optional<HDF::ScanFileLock> lock;
    try {
        lock = HDF::ScanFileLock::OfReplaced(target_.GetFullPath().utf8_string());
    } catch (const Exception& e) {
        Log::LogException(e);
        errors_.push_back(wxString::FromUTF8(e.what()));
        return false;
    }
    if (target_.FileExists()) {
        backup_ = target_;
        backup_.SetExt("~zscan");
        if (!wxRenameFile(target_.GetFullPath(), backup_.GetFullPath(), true)) {
            backup_.Clear();
            errors_.push_back("Couldn't backup existing target file!");
            return false;
        }
    }
    const std::optional<Written> written = Write();
    if (!written) {
        Restore();
        return false;
    }
    lock.reset();
    adopt(*written);
    if (backup_.IsOk() && wxRemoveFile(backup_.GetFullPath()))
        backup_.Clear();
    else if (backup_.IsOk())
        errors_.push_back("Couldn't remove backup file!");
    return true;
}

std::optional<ScanSaveAs::Written> ScanSaveAs::Write() {
    // The target's name is taken at once, so that nothing else takes it while
    // the file is written.
    wxFile created;
    created.Create(target_.GetFullPath(), true, wxS_DEFAULT);
    created.Close();
    const wxString source = source_.GetFullPath();
    const wxString target = target_.GetFullPath();
    const bool raw = IsRawScanFile(source);
    try {
        if (raw && !ConvertRawScanFileTo(source, target, true)) {
            errors_.push_back("Failed to convert .zm -> .zscan file!");
            return std::nullopt;
        }
        if (!raw && !copy_(source, target)) {
            errors_.push_back("Couldn't copy current file to target file!");
            return std::nullopt;
        }
    } catch (const std::exception& e) {
        Log::LogException(e);
        errors_.push_back(wxString::FromUTF8(e.what()));
        return std::nullopt;
    }
    if (!target_.FileExists())
        return std::nullopt;
    return raw ? Written::Converted : Written::Copied;
}

void ScanSaveAs::Restore() {
    if (target_.FileExists() && !wxRemoveFile(target_.GetFullPath()))
        errors_.push_back("Couldn't remove defective target file!");
    if (!backup_.IsOk())
        return;
    if (wxRenameFile(backup_.GetFullPath(), target_.GetFullPath(), true))
        backup_.Clear();
    else
        errors_.push_back("Couldn't restore backup file!");
}
