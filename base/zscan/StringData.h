#pragma once

#include "common/JsonText.h"

#include <json/value.h>

#include <string>

namespace H5 {
class Group;
class H5Object;
} // namespace H5

// Texts in scan files: fixed-length, null-terminated UTF-8 strings exactly as
// long as their text. A string object that is missing, not a string, or absurdly
// large raises an H5::Exception like any other HDF5 failure.
namespace HDF {

// A scalar attribute; replaces nothing, so the name must be free.
void WriteStringAttribute(H5::H5Object& object, const std::string& name, const std::string& text);
std::string ReadStringAttribute(const H5::H5Object& object, const std::string& name);

// A scalar, contiguous, unfiltered dataset.
void WriteStringDataSet(H5::Group& group, const std::string& name, const std::string& text);
// The dataset's whole storage as text, up to the first NUL.
std::string ReadStringDataSet(const H5::Group& group, const std::string& path);
// The same for an optional dataset: an absent one gives the empty text, and a
// failure to read one that is there is logged and gives the empty text too.
std::string TryReadStringDataSet(const H5::Group& group, const std::string& path);

// JSON in scan files: written as the styled text, parsed leniently without
// comments by the common parser.
void WriteJsonDataSet(H5::Group& group, const std::string& name, const Json::Value& value);
using ::ParseJsonText;

} // namespace HDF
