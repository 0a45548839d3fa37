#pragma once

#include "common/AtomicFile.h"

#include <filesystem>
#include <string>

// Why a VTK writer failed, from its error code (a VTK code or the system's
// error number); empty for no error.
std::string VtkWriterError(unsigned long errorCode);

// Runs a VTK file writer (an image, XML or legacy writer, its input set) into
// a new file beside target, which replaces target only when the writer's
// error code says the file is whole: VTK reports a full disk there, and its
// Write() may still return success. Empty when written; otherwise why not,
// the target being as it was.
template <typename Writer> std::string WriteWithVtk(Writer& writer, const std::filesystem::path& target) {
    AtomicFile file(target);
    if (!file.IsOpen())
        return file.Error();
    writer.SetFileName(file.Path().c_str());
    writer.Write();
    return file.CommitWrittenByName(VtkWriterError(writer.GetErrorCode())) ? std::string() : file.Error();
}
