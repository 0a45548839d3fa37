#pragma once

#include <H5Cpp.h>

#include <functional>
#include <string>

class FileDescriptor;

namespace HDF {

// Every scan file is opened, and created but for a copy that keeps newer
// objects (FormatBound), with the library-version bounds of HDF5 1.8, so that
// objects added by an in-place update stay readable by the 1.8 readers in the
// field. The path is opened as a regular file (OpenScanInput), checked
// (check, then CheckGroupStructure) and opened by HDF5 through that open file,
// whatever the path leads to meanwhile. HDF5 resolves such a name to the
// file's path before it reads; when that fails because another file was
// renamed over the path (a writer's save), the new file is opened and checked
// in turn, a few times. Every failure, a path that is no regular file too, is
// an H5::Exception, but those thrown by check.
H5::H5File OpenScanFile(const std::string& path, bool writable,
                        const std::function<void(const FileDescriptor& input)>& check = {});

// The newest object formats a new scan file may hold. Objects are written in
// the earliest format that holds them either way; Newest only lets a copy
// keep objects that another HDF5 tool wrote in a format newer than 1.8's.
enum class FormatBound { Hdf18, Newest };

// The creation properties of a new scan file: the 512-byte user block.
H5::FileCreatPropList NewScanFileCreation();
// A new, empty scan file of the creation properties (user block, sizes); an
// existing file at the path is replaced.
H5::H5File CreateScanFile(const std::string& path, const H5::FileCreatPropList& creation,
                          FormatBound bound = FormatBound::Hdf18);

// Whether each link along the path below the group exists, asked link by link
// so that a missing optional object is no library error.
bool LinksExist(const H5::Group& group, const std::string& path);

} // namespace HDF
