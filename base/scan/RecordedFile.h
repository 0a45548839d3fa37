#pragma once

#include "common/FileStamp.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

namespace HDF {

// The bytes of one version of a scan file, as the device and this program
// stored it. Opening changes the document's sweeps in place (the channels
// aligned and padded for the volumes), so a document whose file is removed
// from outside can write its recording only from these.
class RecordedFile {
public:
    // A file beyond this is not held: the readers hold no larger document.
    static const std::uint64_t MaxBytes;

    // The file at path, when it is still the version expected names and no
    // larger than MaxBytes; none otherwise, with a log record saying why.
    static RecordedFile Read(const std::string& path, const FileStamp& expected);

    bool IsHeld() const { return bytes_ != nullptr; }
    // Writes the bytes as a whole new file at path (AtomicFile); throws
    // Exception when none are held or the file cannot be written.
    void WriteTo(const std::filesystem::path& path) const;

private:
    // Shared: the bytes never change, and a copy of the document's state
    // costs no copy of them.
    std::shared_ptr<const std::string> bytes_;
};

} // namespace HDF
