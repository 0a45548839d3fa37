#include "base/zscan/FileRewrite.h"

#include "base/zscan/NewScanFile.h"
#include "base/zscan/ScanFileAccess.h"
#include "base/zscan/ScanFileLock.h"
#include "base/zscan/UserBlock.h"
#include "common/Exception.h"
#include "common/Log.h"

#include <H5Cpp.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <utility>
#include <vector>

namespace HDF {
namespace {
namespace fs = std::filesystem;

// An identifier of the C interface, closed on destruction.
class Handle {
public:
    Handle(hid_t id, herr_t (*close)(hid_t), const char* what) : id_(id), close_(close) {
        if (id_ < 0)
            throw H5::Exception("RewriteScanFile", what);
    }
    ~Handle() { close_(id_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    hid_t Id() const { return id_; }

private:
    hid_t id_;
    herr_t (*close_)(hid_t);
};

void Check(herr_t result, const std::string& what) {
    if (result < 0)
        throw H5::Exception("RewriteScanFile", what);
}

// A copy refused because the object is stored in a format newer than the new
// file's bound.
class NewerObject : public H5::Exception {
public:
    using H5::Exception::Exception;
};

// Whether the library's last failure names a version out of the file's
// bounds (of a layout, datatype, dataspace, filter or fill value message).
bool FailedOnTheBound() {
    bool found = false;
    const auto look = [](unsigned, const H5E_error2_t* error, void* data) -> herr_t {
        if (error->desc && std::strstr(error->desc, "version out of bounds"))
            *static_cast<bool*>(data) = true;
        return 0;
    };
    H5Ewalk2(H5E_DEFAULT, H5E_WALK_DOWNWARD, look, &found);
    return found;
}

void CopyAttributes(const H5::H5Object& from, H5::H5Object& to) {
    for (int index = 0; index < from.getNumAttrs(); ++index) {
        const H5::Attribute source = from.openAttribute(static_cast<unsigned>(index));
        const H5::DataType type = source.getDataType();
        const H5::DataSpace space = source.getSpace();
        H5::Attribute copy = to.createAttribute(source.getName(), type, space);
        // An attribute without values (a null or zero-sized dataspace) is
        // complete once created; reading it would fail.
        const auto points = static_cast<std::size_t>(space.getSimpleExtentNpoints());
        if (points == 0)
            continue;
        std::vector<unsigned char> buffer(type.getSize() * points);
        source.read(type, buffer.data());
        copy.write(type, buffer.data());
        // Variable-length values were read as pointers into memory of their own.
        if (H5Tdetect_class(type.getId(), H5T_VLEN) > 0 || H5Tis_variable_str(type.getId()) > 0)
            H5Dvlen_reclaim(type.getId(), space.getId(), H5P_DEFAULT, buffer.data());
    }
}

std::vector<std::pair<std::string, H5L_type_t>> Links(const H5::Group& group) {
    std::vector<std::pair<std::string, H5L_type_t>> links;
    const auto collect = [](hid_t, const char* name, const H5L_info_t* info, void* data) -> herr_t {
        static_cast<std::vector<std::pair<std::string, H5L_type_t>>*>(data)->emplace_back(name, info->type);
        return 0;
    };
    hsize_t index = 0;
    Check(H5Literate(group.getId(), H5_INDEX_NAME, H5_ITER_NATIVE, &index, collect, &links),
          "cannot list a group");
    return links;
}

void CopyLink(const H5::Group& from, H5::Group& to, const std::string& name, H5L_type_t type) {
    const char* link = name.c_str();
    if (type == H5L_TYPE_HARD) {
        if (H5Ocopy(from.getId(), link, to.getId(), link, H5P_DEFAULT, H5P_DEFAULT) < 0) {
            if (FailedOnTheBound())
                throw NewerObject("RewriteScanFile", "\"" + name + "\" holds objects newer than HDF5 1.8");
            throw H5::Exception("RewriteScanFile", "cannot copy \"" + name + "\"");
        }
        return;
    }
    if (type != H5L_TYPE_SOFT && type != H5L_TYPE_EXTERNAL)
        throw H5::Exception("RewriteScanFile", "link \"" + name + "\" is of a kind that cannot be copied");
    H5L_info_t info;
    Check(H5Lget_info(from.getId(), link, &info, H5P_DEFAULT), "cannot read link \"" + name + "\"");
    std::vector<char> value(info.u.val_size);
    Check(H5Lget_val(from.getId(), link, value.data(), value.size(), H5P_DEFAULT),
          "cannot read link \"" + name + "\"");
    if (type == H5L_TYPE_SOFT) {
        Check(H5Lcreate_soft(value.data(), to.getId(), link, H5P_DEFAULT, H5P_DEFAULT),
              "cannot copy link \"" + name + "\"");
        return;
    }
    unsigned flags = 0;
    const char* file = nullptr;
    const char* object = nullptr;
    Check(H5Lunpack_elink_val(value.data(), value.size(), &flags, &file, &object),
          "cannot read link \"" + name + "\"");
    Check(H5Lcreate_external(file, object, to.getId(), link, H5P_DEFAULT, H5P_DEFAULT),
          "cannot copy link \"" + name + "\"");
}

// Whether a left-out path lies below path.
bool HoldsLeftOut(const std::set<std::string>& leftOut, const std::string& path) {
    const std::string prefix = path + "/";
    const auto next = leftOut.lower_bound(prefix);
    return next != leftOut.end() && next->starts_with(prefix);
}

// Copies the links of a group whose own path is path ("" for the root). A
// group that holds a left-out object is made anew with the old one's creation
// properties and attributes, so that only that object is missing.
void CopyGroup(const H5::Group& from, H5::Group& to, const std::string& path,
               const std::set<std::string>& leftOut) {
    for (const auto& [name, type] : Links(from)) {
        const std::string child = path + "/" + name;
        if (leftOut.count(child) != 0)
            continue;
        if (type != H5L_TYPE_HARD || !HoldsLeftOut(leftOut, child) ||
            from.childObjType(name) != H5O_TYPE_GROUP) {
            CopyLink(from, to, name, type);
            continue;
        }
        const H5::Group source = from.openGroup(name);
        const Handle creation(H5Gget_create_plist(source.getId()), H5Pclose,
                              "cannot read a group's properties");
        Handle(H5Gcreate2(to.getId(), name.c_str(), H5P_DEFAULT, creation.Id(), H5P_DEFAULT), H5Gclose,
               "cannot create a group");
        H5::Group copy = to.openGroup(name);
        CopyAttributes(source, copy);
        CopyGroup(source, copy, child, leftOut);
    }
}

// At most the room a copy of a file whose data ends at end takes: the copied
// objects' headers may be laid out larger than the old file's writer laid
// them out.
std::uint64_t CopyBytes(std::uint64_t end) { return end + end / 8 + RoomPerObject; }

// Builds the whole new file and closes it, so that every HDF5 failure, also
// one of the last flush, surfaces here. Returns the user block's size.
hsize_t BuildCopy(const std::string& original, NewScanFile& target, const std::set<std::string>& leftOut,
                  const std::function<void(H5::H5File&)>& edit, FormatBound bound) {
    const H5::H5File old = OpenScanFile(original, false);
    const H5::FileCreatPropList creation = old.getCreatePlist();
    H5::H5File file = target.Create(creation, bound);
    {
        const H5::Group oldRoot = old.openGroup("/");
        H5::Group root = file.openGroup("/");
        CopyAttributes(oldRoot, root);
        CopyGroup(oldRoot, root, "", leftOut);
    }
    edit(file);
    file.close();
    return creation.getUserblock();
}
} // namespace

FileChange RewriteScanFile(const std::string& path, const std::set<std::string>& leftOut,
                           std::uint64_t editBytes, const std::function<void(H5::H5File&)>& edit,
                           const FileStamp* expected) {
    // A link to the scan stays a link: the file it names is the one replaced.
    const std::string target = fs::is_symlink(path) ? fs::canonical(path).string() : path;
    // Held from the read to the rename: another writer's change made meanwhile
    // would be lost with the old file.
    const ScanFileLock lock(target);
    FileChange change;
    change.replaced = FileStamp::Of(target);
    if (expected && change.replaced != *expected)
        throw ChangedFileException(
            "\"" + target + "\" was changed by another program or window since it was opened or saved here");
    // The rename needs only the folder writable; a file the user made read-only stays so.
    if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        throw Exception("\"" + target + "\" cannot be written");
    NewScanFile copy(target, CopyBytes(StoredEnd(target)) + editBytes);
    hsize_t userBlock = 0;
    try {
        userBlock = BuildCopy(target, copy, leftOut, edit, FormatBound::Hdf18);
    } catch (const NewerObject& error) {
        // Another HDF5 tool rewrote part of the scan in a newer format. The
        // copy keeps those objects as they are, readable by whoever could
        // read them before, and writes its own in 1.8's formats still.
        Log::Stream(Log::warning, "H5") << error.getDetailMsg() << "; copied with the newest formats allowed";
        userBlock = BuildCopy(target, copy, leftOut, edit, FormatBound::Newest);
    }
    CopyUserBlock(target, copy.Path(), static_cast<std::size_t>(userBlock));
    const FileStamp staged = FileStamp::Of(copy.Path());
    copy.Commit();
    // A writer that opened the path after the rename may have replaced the
    // new file already: its version is not this one's, so the empty stamp
    // stands for it.
    change.written = FileStamp::Of(target);
    if (change.written.device != staged.device || change.written.inode != staged.inode)
        change.written = FileStamp();
    return change;
}

} // namespace HDF
