#pragma once

#include "base/scan/ScanFileLimits.h"

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace H5 {
class Group;
}

// Byte datasets of scan files (preview images, production data, the audio
// comment, an embedded raw file): one dimension of unsigned bytes, stored as one
// chunk compressed with deflate level 6.
namespace HDF {

using Bytes = std::vector<std::uint8_t>;

// The bytes must not be empty: a chunk cannot have length 0. Throws the HDF5
// failure (an H5::Exception) for empty bytes as well.
void WriteByteDataSet(H5::Group& group, const std::string& path, const Bytes& bytes);
// A dataset of another rank leaves the bytes unchanged. HDF5 failures propagate;
// a dataset of more than maxBytes throws InvalidHdfFileException before
// anything is allocated.
void ReadBlob(const H5::Group& group, const std::string& path, Bytes& bytes,
              std::uint64_t maxBytes = Limits::BlobBytes);
// The same; false after a logged HDF5 failure.
bool TryReadBlob(const H5::Group& group, const std::string& path, Bytes& bytes,
                 std::uint64_t maxBytes = Limits::BlobBytes);

// The operations below open the scan file at path themselves; each reports an
// HDF5 failure as false after logging it. Writing replaces a dataset only once
// the new one is complete, and creates the groups of the dataset path that do
// not exist.
bool WriteBlob(const std::string& path, const std::string& datasetPath, const Bytes& bytes);
// count 0 takes the rest of the stream from its current position.
bool WriteBlobFromStream(const std::string& path, const std::string& datasetPath, std::istream& in,
                         std::uint64_t count);
bool WriteBlobFromFile(const std::string& path, const std::string& datasetPath, const std::string& filePath);
// False without a log record when the file has no such dataset.
bool ReadBlobFromFile(const std::string& path, const std::string& datasetPath, Bytes& bytes);
// Empty when the file has no audio comment.
Bytes ReadAudioComment(const std::string& path);
bool RemoveObject(const std::string& path, const std::string& objectPath);

} // namespace HDF
