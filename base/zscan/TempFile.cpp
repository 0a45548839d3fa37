/*
 * Forwards to AtomicFile and turns each failure it reports into an Exception with the text of
 * file_.Error(), so callers need no result checks.
 */
#include "base/zscan/TempFile.h"

#include "common/Exception.h"

namespace HDF {

TempFile::TempFile(const std::string& target) : file_(target), path_(file_.Path().string()) {
    if (!file_.IsOpen())
        throw Exception(file_.Error());
}

void TempFile::Reserve(std::uint64_t bytes) {
    if (!file_.Reserve(bytes))
        throw Exception(file_.Error());
}

void TempFile::Commit() {
    if (!file_.Commit())
        throw Exception(file_.Error());
}

} // namespace HDF
