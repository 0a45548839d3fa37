#include "base/zscan/ScanFileAccess.h"

#include "base/zscan/UserBlock.h"

namespace HDF {
namespace {
H5::FileAccPropList Hdf18Access() {
    H5::FileAccPropList access;
    access.setLibverBounds(H5F_LIBVER_EARLIEST, H5F_LIBVER_V18);
    return access;
}
} // namespace

H5::H5File OpenScanFile(const std::string& path, bool writable) {
    return H5::H5File(path, writable ? H5F_ACC_RDWR : H5F_ACC_RDONLY, H5::FileCreatPropList::DEFAULT,
                      Hdf18Access());
}

H5::H5File CreateScanFile(const std::string& path) {
    H5::FileCreatPropList creation;
    creation.setUserblock(UserBlockSize);
    return CreateScanFile(path, creation);
}

H5::H5File CreateScanFile(const std::string& path, const H5::FileCreatPropList& creation) {
    return H5::H5File(path, H5F_ACC_TRUNC, creation, Hdf18Access());
}

} // namespace HDF
