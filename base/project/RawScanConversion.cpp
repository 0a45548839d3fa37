#include "base/project/RawScanConversion.h"

#include "base/project/PathText.h"
#include "base/project/ScanNames.h"
#include "base/project/StagedCopy.h"
#include "base/scan/Scan.h"
#include "base/zscan/ByteData.h"
#include "base/zscan/NewScanFile.h"
#include "base/zscan/ScanFileLock.h"
#include "common/Exception.h"
#include "common/Log.h"

#include <unistd.h>

#include <filesystem>
#include <optional>

bool EmbedRawScanFile = false;

namespace {
namespace fs = std::filesystem;

const std::string ScannerFileDataset = "/Measuring/RawData/ScannerFile";

bool IsFolderWritable(const fs::path& file) {
    const fs::path folder = file.parent_path().empty() ? fs::path(".") : file.parent_path();
    return ::access(folder.c_str(), W_OK) == 0;
}

// Writes the converted scan into a temporary file beside the target, reopens
// it as the check that it is readable, and only then renames it over the
// target. Throws Exception; the target is untouched on every failure.
void ConvertInto(const fs::path& raw, const fs::path& target) {
    std::optional<HDF::NewScanFile> file;
    {
        HDF::Scan scan;
        scan.Open(raw.string(), false, false);
        const std::uint64_t embedded = EmbedRawScanFile ? fs::file_size(raw) + HDF::RoomPerObject : 0;
        file.emplace(target.string(), scan.NewFileBytes() + embedded);
        scan.WriteNewFile(*file, MakeConvertedByText());
    }
    if (EmbedRawScanFile && !HDF::WriteBlobFromFile(file->Path(), ScannerFileDataset, raw.string()))
        throw Exception("Cannot embed \"" + raw.string() + "\" in the converted scan file");
    {
        HDF::Scan check;
        check.Open(file->Path(), true, true);
    }
    // A save of the existing scan under way would rename its own new file
    // over the conversion afterwards: the rename waits for it, as saves wait
    // for each other.
    const std::optional<HDF::ScanFileLock> lock = HDF::ScanFileLock::OfReplaced(target.string());
    file->Commit();
}

// The conversion's failures: the scan-file library's exceptions, and any other
// standard exception (memory, file system) on the way.
bool TryConvertInto(const fs::path& raw, const fs::path& target) {
    try {
        ConvertInto(raw, target);
        return true;
    } catch (const std::exception& error) {
        Log::LogException(error);
        return false;
    }
}

} // namespace

wxString ConvertRawScanFile(const wxString& fileName) {
    const fs::path raw = ToPath(fileName);
    if (!IsRawScanFile(fileName) || !IsFolderWritable(raw))
        return fileName;
    const fs::path target = fs::path(raw).replace_extension("zscan");
    if (!TryConvertInto(raw, target))
        return fileName;
    std::error_code error;
    if (!fs::remove(raw, error))
        Log::Stream(Log::error, "Project") << "cannot delete \"" << raw.string() << "\": " << error.message();
    return FromPath(target);
}

bool ConvertRawScanFileTo(const wxString& rawFile, const wxString& targetFile, bool overwrite) {
    const fs::path raw = ToPath(rawFile);
    const fs::path target = ToPath(targetFile);
    if (!IsFolderWritable(target))
        return false;
    std::error_code error;
    if (!overwrite && fs::exists(fs::symlink_status(target, error)))
        return false;
    return IsRawScanFile(rawFile) ? TryConvertInto(raw, target) : CopyFileVerified(raw, target);
}
