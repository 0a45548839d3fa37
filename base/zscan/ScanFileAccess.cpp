#include "base/zscan/ScanFileAccess.h"

#include "base/scan/ScanInput.h"
#include "base/zscan/GroupWalk.h"
#include "base/zscan/UserBlock.h"
#include "common/Exception.h"

#include <cstdlib>
#include <memory>

namespace HDF {
namespace {
// Saves renamed over the path while it is opened, one after the other.
constexpr int MaxOpenAttempts = 5;

// Whether the name HDF5 resolves for the open file leads nowhere: the name
// it was opened by has since been taken by another file (the kernel then
// names it "<path> (deleted)").
bool Replaced(const FileDescriptor& input) {
    const std::unique_ptr<char, decltype(&std::free)> real(::realpath(OpenedPath(input).c_str(), nullptr),
                                                           &std::free);
    return real == nullptr;
}

H5::FileAccPropList Access(FormatBound bound) {
    H5::FileAccPropList access;
    access.setLibverBounds(H5F_LIBVER_EARLIEST,
                           bound == FormatBound::Hdf18 ? H5F_LIBVER_V18 : H5F_LIBVER_LATEST);
    return access;
}
} // namespace

H5::H5File OpenScanFile(const std::string& path, bool writable,
                        const std::function<void(const FileDescriptor& input)>& check) {
    for (int attempt = 1;; ++attempt) {
        FileDescriptor input;
        try {
            input = OpenScanInput(path);
        } catch (const Exception& error) {
            throw H5::FileIException("OpenScanFile", error.what());
        }
        if (check)
            check(input);
        CheckGroupStructure(input.Get());
        try {
            return H5::H5File(OpenedPath(input), writable ? H5F_ACC_RDWR : H5F_ACC_RDONLY,
                              H5::FileCreatPropList::DEFAULT, Access(FormatBound::Hdf18));
        } catch (const H5::Exception&) {
            if (!Replaced(input))
                throw;
            if (attempt == MaxOpenAttempts)
                throw H5::FileIException("OpenScanFile",
                                         "\"" + path + "\" was replaced by other files while it was opened");
        }
    }
}

H5::FileCreatPropList NewScanFileCreation() {
    H5::FileCreatPropList creation;
    creation.setUserblock(UserBlockSize);
    return creation;
}

H5::H5File CreateScanFile(const std::string& path, const H5::FileCreatPropList& creation, FormatBound bound) {
    return H5::H5File(path, H5F_ACC_TRUNC, creation, Access(bound));
}

bool LinksExist(const H5::Group& group, const std::string& path) {
    // An absolute path starts its walk at the file's root, which always exists.
    const std::string::size_type first = path.find_first_not_of('/');
    if (first == std::string::npos)
        return false;
    for (std::string::size_type end = path.find('/', first);; end = path.find('/', end + 1)) {
        if (H5Lexists(group.getId(), path.substr(0, end).c_str(), H5P_DEFAULT) <= 0)
            return false;
        if (end == std::string::npos)
            return true;
    }
}

} // namespace HDF
