#include "base/zscan/ByteData.h"

#include "base/scan/FileExceptions.h"
#include "base/scan/Scan.h"
#include "base/scan/StoredData.h"
#include "base/zscan/H5Log.h"
#include "base/zscan/ScanFileAccess.h"
#include "base/zscan/ScanFileLock.h"
#include "base/zscan/StagedReplace.h"
#include "common/Log.h"

#include <H5Cpp.h>

#include <fstream>
#include <functional>

namespace HDF {
namespace {
constexpr int DeflateLevel = 6;
const std::string AudioCommentPath = "/UserSettings/AudioComment";

// The path's components before its last one, each opened or created; returns
// the innermost group and sets leaf to the last component.
H5::Group OpenParentGroups(H5::H5File& file, const std::string& datasetPath, std::string& leaf) {
    H5::Group group = file.openGroup("/");
    std::size_t start = 0;
    while (true) {
        const std::size_t slash = datasetPath.find('/', start);
        const std::string component = datasetPath.substr(start, slash - start);
        if (slash == std::string::npos) {
            leaf = component;
            break;
        }
        if (!component.empty())
            group = group.nameExists(component) ? group.openGroup(component) : group.createGroup(component);
        start = slash + 1;
    }
    if (leaf.empty() || leaf == "." || leaf == "..")
        throw H5::GroupIException("WriteBlob", "no dataset name in \"" + datasetPath + "\"");
    return group;
}

// Runs change on the scan file opened for writing, locked against the other
// writers so that a rewrite of the file under way cannot drop the change; a
// failure is logged and gives false.
bool ChangeInPlace(const std::string& path, const std::function<void(H5::H5File&)>& change) {
    SilenceLibraryErrors();
    try {
        const ScanFileLock lock(path);
        FileChange written;
        written.replaced = FileStamp::Of(path);
        {
            H5::H5File file = OpenScanFile(path, true);
            change(file);
        }
        written.written = FileStamp::Of(path);
        Scan::TakeOwnChange(written);
        return true;
    } catch (const H5::Exception& error) {
        LogH5Error(error);
    } catch (const Exception& error) {
        Log::LogException(error);
    }
    return false;
}
} // namespace

void WriteByteDataSet(H5::Group& group, const std::string& path, const Bytes& bytes) {
    if (bytes.empty())
        throw H5::DataSetIException("WriteByteDataSet", "no bytes to store in \"" + path + "\"");
    const hsize_t length = bytes.size();
    H5::DSetCreatPropList creation;
    creation.setChunk(1, &length);
    creation.setDeflate(DeflateLevel);
    H5::DataSet dataset =
        group.createDataSet(path, H5::PredType::STD_U8LE, H5::DataSpace(1, &length), creation);
    dataset.write(bytes.data(), H5::PredType::NATIVE_UINT8);
}

void ReadBlob(const H5::Group& group, const std::string& path, Bytes& bytes, std::uint64_t maxBytes) {
    const H5::DataSet dataset = group.openDataSet(path);
    const H5::DataSpace space = dataset.getSpace();
    if (space.getSimpleExtentNdims() != 1)
        return;
    hsize_t length = 0;
    space.getSimpleExtentDims(&length);
    Limits::Check(dataset.getObjName(), "bytes", length, maxBytes);
    Limits::CheckStorage(dataset);
    Bytes read(length);
    if (length != 0)
        ReadStoredData(dataset, H5::PredType::NATIVE_UINT8, read.data(), space);
    bytes = std::move(read);
}

bool TryReadBlob(const H5::Group& group, const std::string& path, Bytes& bytes, std::uint64_t maxBytes) {
    try {
        ReadBlob(group, path, bytes, maxBytes);
        return true;
    } catch (const H5::Exception& error) {
        LogH5Error(error);
        return false;
    }
}

bool WriteBlob(const std::string& path, const std::string& datasetPath, const Bytes& bytes) {
    return ChangeInPlace(path, [&](H5::H5File& file) {
        std::string leaf;
        H5::Group parent = OpenParentGroups(file, datasetPath, leaf);
        ReplaceObject(parent, leaf, [&](H5::Group& group, const std::string& staged) {
            WriteByteDataSet(group, staged, bytes);
        });
    });
}

bool WriteBlobFromStream(const std::string& path, const std::string& datasetPath, std::istream& in,
                         std::uint64_t count) {
    if (!in.good())
        return false;
    if (count == 0) {
        const std::istream::pos_type start = in.tellg();
        in.seekg(0, std::ios::end);
        const std::istream::pos_type end = in.tellg();
        in.seekg(start);
        if (start < 0 || end < start)
            return false;
        count = static_cast<std::uint64_t>(end - start);
    }
    if (count > Limits::BlobBytes) {
        Log::Stream(Log::error, "H5") << "\"" << datasetPath << "\": " << count << " bytes are too many";
        return false;
    }
    Bytes bytes(count);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    if (static_cast<std::uint64_t>(in.gcount()) != count)
        return false;
    return WriteBlob(path, datasetPath, bytes);
}

bool WriteBlobFromFile(const std::string& path, const std::string& datasetPath, const std::string& filePath) {
    std::ifstream in(filePath, std::ios::binary);
    if (!in)
        return false;
    return WriteBlobFromStream(path, datasetPath, in, 0);
}

bool ReadBlobFromFile(const std::string& path, const std::string& datasetPath, Bytes& bytes) {
    SilenceLibraryErrors();
    try {
        const H5::H5File file = OpenScanFile(path, false);
        const H5::Group root = file.openGroup("/");
        // Optional datasets such as the audio comment are looked for first: a
        // scan without one is no failure to log.
        if (!LinksExist(root, datasetPath))
            return false;
        ReadBlob(root, datasetPath, bytes);
        return true;
    } catch (const H5::Exception& error) {
        LogH5Error(error);
        return false;
    } catch (const InvalidHdfFileException& error) {
        Log::LogException(error);
        return false;
    }
}

Bytes ReadAudioComment(const std::string& path) {
    Bytes bytes;
    ReadBlobFromFile(path, AudioCommentPath, bytes);
    return bytes;
}

bool RemoveObject(const std::string& path, const std::string& objectPath) {
    return ChangeInPlace(path, [&](H5::H5File& file) { file.unlink(objectPath); });
}

} // namespace HDF
