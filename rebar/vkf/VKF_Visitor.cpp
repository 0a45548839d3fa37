#include "rebar/vkf/VKF_Visitor.h"

#include "rebar/vkf/VKF_Dir.h"

#include <bit>
#include <sys/types.h>

// The visitor's construction, its file position and the stream levels both
// directions keep; reading and writing are in VKF_VisitorRead.cpp and
// VKF_VisitorWrite.cpp.
namespace VKF {

// Records and entries are kept in host order and written as they stand; the
// files are little-endian ("II").
static_assert(std::endian::native == std::endian::little, "the VKF writer assumes a little-endian host");

const std::uint8_t* VKF_Visitor::LoadedValue::Data() const { return inlineArea ? area : buffer.data(); }
std::uint8_t* VKF_Visitor::LoadedValue::Data() { return inlineArea ? area : buffer.data(); }

VKF_Visitor::VKF_Visitor() : errors_(1) {}

VKF_Visitor::VKF_Visitor(std::FILE* file, IReadingCancelProtocol* cancel)
    : AVKF_Visitor(cancel), file_(file) {
    errors_ = file ? 0 : 1;
}

VKF_Visitor::VKF_Visitor(std::FILE* file, IReadingCancelProtocol* cancel, bool infoOnly)
    : VKF_Visitor(file, cancel) {
    infoOnly_ = infoOnly;
}

VKF_Visitor::~VKF_Visitor() = default;

bool VKF_Visitor::IsComplete() {
    if (saved_.empty()) {
        return true;
    }
    AddError();
    return false;
}

std::uint64_t VKF_Visitor::FileEnd() {
    if (!file_ || fseeko(file_, 0, SEEK_END) != 0) {
        return 0;
    }
    const off_t end = ftello(file_);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

std::uint32_t VKF_Visitor::Tell() {
    const std::uint64_t end = FileEnd();
    return end > state_.base ? static_cast<std::uint32_t>(end - state_.base) : 0;
}

bool VKF_Visitor::SeekAbsolute(std::uint64_t position) {
    return file_ && position <= static_cast<std::uint64_t>(INT64_MAX) &&
           fseeko(file_, static_cast<off_t>(position), SEEK_SET) == 0;
}

void VKF_Visitor::FreeTable() {
    state_.entries.clear();
    state_.tableAllocated = false;
    state_.current = nullptr;
    state_.entryCount = 0;
    state_.index = 0;
}

void VKF_Visitor::RestoreState() {
    if (saved_.empty()) {
        AddError();
        return;
    }
    state_ = std::move(saved_.back());
    saved_.pop_back();
}

} // namespace VKF
