#include "base/scan/RecordedFile.h"

#include "base/scan/ScanFileLimits.h"
#include "base/scan/ScanInput.h"
#include "common/AtomicFile.h"
#include "common/Exception.h"
#include "common/Log.h"

namespace HDF {

const std::uint64_t RecordedFile::MaxBytes = Limits::DocumentBytes;

RecordedFile RecordedFile::Read(const std::string& path, const FileStamp& expected) {
    RecordedFile recorded;
    try {
        const FileDescriptor file = OpenScanInput(path);
        // The descriptor's file is the version read, whatever the path names
        // by the end of the read.
        const FileStamp stamp = FileStamp::OfOpenFile(file.Get());
        if (stamp != expected || stamp == FileStamp()) {
            Log::Stream(Log::warning, "Scan")
                << "\"" << path << "\" changed while it was read: its bytes are not held";
            return recorded;
        }
        if (static_cast<std::uint64_t>(stamp.size) > MaxBytes) {
            Log::Stream(Log::warning, "Scan")
                << "\"" << path << "\" holds " << stamp.size << " bytes, more than " << MaxBytes << " held";
            return recorded;
        }
        auto bytes = std::make_shared<std::string>(static_cast<std::size_t>(stamp.size), '\0');
        const std::size_t read = ReadScanInput(file, path, bytes->data(), bytes->size());
        if (read != bytes->size() || FileStamp::OfOpenFile(file.Get()) != expected) {
            Log::Stream(Log::warning, "Scan")
                << "\"" << path << "\" changed while it was read: its bytes are not held";
            return recorded;
        }
        recorded.bytes_ = std::move(bytes);
    } catch (const std::exception& e) {
        Log::LogException(e);
    }
    return recorded;
}

void RecordedFile::WriteTo(const std::filesystem::path& path) const {
    if (!bytes_)
        throw Exception("The program holds no copy of the scan's file");
    AtomicFile file(path);
    if (!file.IsOpen() || !file.Write(*bytes_) || !file.Commit(AtomicFile::Sync::ByCaller))
        throw Exception("Cannot write \"" + path.string() + "\": " + file.Error());
}

} // namespace HDF
