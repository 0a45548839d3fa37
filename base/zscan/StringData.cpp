#include "base/zscan/StringData.h"

#include "base/scan/ScanFileLimits.h"
#include "base/zscan/H5Log.h"
#include "base/zscan/HeapText.h"
#include "base/zscan/ScanFileAccess.h"
#include "common/JsonText.h"

#include <H5Cpp.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace HDF {
namespace {
H5::StrType Utf8Type(std::size_t bytes) {
    // HDF5 has no zero-sized string type: an empty text is stored as one NUL.
    H5::StrType type(H5::PredType::C_S1, std::max<std::size_t>(bytes, 1));
    type.setCset(H5T_CSET_UTF8);
    type.setStrpad(H5T_STR_NULLTERM);
    return type;
}

const char* StoredBytes(const std::string& text) { return text.empty() ? "" : text.data(); }

// Reads the string object `object` of `elements` elements through `read`,
// which takes the memory type and either a std::string (variable-length) or a
// buffer.
template <typename ReadFunction>
std::string ReadText(hid_t object, const H5::DataType& fileType, std::uint64_t elements,
                     const std::string& what, ReadFunction read) {
    if (fileType.getClass() != H5T_STRING)
        throw H5::DataTypeIException("ReadText", what + " is not a string");
    const H5::StrType type(fileType.getId());
    if (type.isVariableStr()) {
        if (elements != 1)
            throw H5::DataTypeIException("ReadText", what + " is not a single string");
        CheckHeapText(object, what, [&](const H5::DataType& stored, void* buffer) { read(stored, buffer); });
        std::string text;
        read(type, text);
        return text;
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(type.getSize()) * elements;
    if (bytes > Limits::TextBytes)
        throw H5::DataTypeIException("ReadText", what + " is too large");
    std::vector<char> buffer(bytes);
    if (!buffer.empty())
        read(type, buffer.data());
    return std::string(buffer.begin(), std::find(buffer.begin(), buffer.end(), '\0'));
}

} // namespace

void WriteStringAttribute(H5::H5Object& object, const std::string& name, const std::string& text) {
    const H5::StrType type = Utf8Type(text.size());
    H5::Attribute attribute = object.createAttribute(name, type, H5::DataSpace(H5S_SCALAR));
    attribute.write(type, StoredBytes(text));
}

std::string ReadStringAttribute(const H5::H5Object& object, const std::string& name) {
    const H5::Attribute attribute = object.openAttribute(name);
    const std::uint64_t elements = attribute.getSpace().getSimpleExtentNpoints();
    return ReadText(attribute.getId(), attribute.getDataType(), elements, "attribute \"" + name + "\"",
                    [&](const H5::DataType& type, auto&& target) { attribute.read(type, target); });
}

void WriteStringDataSet(H5::Group& group, const std::string& name, const std::string& text) {
    const H5::StrType type = Utf8Type(text.size());
    H5::DataSet dataset = group.createDataSet(name, type, H5::DataSpace(H5S_SCALAR));
    dataset.write(StoredBytes(text), type);
}

std::string ReadStringDataSet(const H5::Group& group, const std::string& path) {
    const H5::DataSet dataset = group.openDataSet(path);
    const std::uint64_t elements = dataset.getSpace().getSimpleExtentNpoints();
    return ReadText(dataset.getId(), dataset.getDataType(), elements, "dataset \"" + path + "\"",
                    [&](const H5::DataType& type, auto&& target) { dataset.read(target, type); });
}

std::string TryReadStringDataSet(const H5::Group& group, const std::string& path) {
    try {
        if (!LinksExist(group, path))
            return {};
        return ReadStringDataSet(group, path);
    } catch (const H5::Exception& error) {
        LogH5Error(error);
        return {};
    }
}

void WriteJsonDataSet(H5::Group& group, const std::string& name, const Json::Value& value) {
    WriteStringDataSet(group, name, ToStyledJson(value));
}

} // namespace HDF
