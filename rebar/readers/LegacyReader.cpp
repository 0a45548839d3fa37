/*
 * Prepares and closes one read of an older file, and sets directory tags for the readers.
 * BeginRead comes first, because it settles the data holder that Root takes its directory from;
 * EndRead closes the read. The setters go through FindTag, so a null directory or an absent tag
 * leaves them without effect.
 */
#include "rebar/readers/LegacyReader.h"

#include "rebar/factory/VKF_Library.h"
#include "rebar/tags/XT_DATETIME.h"
#include "rebar/tags/XT_DEVICE_SERIALNUM.h"
#include "rebar/tags/XT_DIAMETERINDEX.h"
#include "rebar/tags/XT_DIAMETERINDEX_USE.h"
#include "rebar/vkf/RZVKFDataHolder.h"

namespace MIREL {

LegacyReader::~LegacyReader() = default;

bool LegacyReader::BeginRead(RZVKFDataHolder* dataHolder, VKF::AVKF_Library* library) {
    if (dataHolder) {
        SetDataHolder(dataHolder);
    }
    if (library) {
        SetLibrary(library);
    }
    if (!GetDataHolder()) {
        return false;
    }
    // Reached only when no library was passed in or set before. ownLibrary_ stays null otherwise,
    // which is how EndRead knows to leave a caller's library in place.
    if (!GetLibrary()) {
        ownLibrary_ = std::make_unique<VKF::VKF_Library>();
        SetLibrary(ownLibrary_.get());
    }
    GetDataHolder()->ResetDirectory();
    return true;
}

void LegacyReader::EndRead() {
    if (ownLibrary_) {
        // Detached before it is destroyed, so the reader keeps no dangling pointer.
        SetLibrary(nullptr);
        ownLibrary_.reset();
    }
}

VKF::VKF_Dir* LegacyReader::Root() const {
    return GetDataHolder() ? GetDataHolder()->GetDirectory() : nullptr;
}

void SetSerialText(VKF::VKF_Dir* directory, const char* chars) {
    if (auto* tag = FindTag<VKF::XT_DEVICE_SERIALNUM>(directory)) {
        tag->SetFromChars(chars);
    }
}

void SetDiameterUnused(VKF::VKF_Dir* directory, std::uint8_t code) {
    if (auto* tag = FindTag<VKF::XT_DIAMETERINDEX>(directory)) {
        tag->SetIndex(code);
    }
    if (auto* tag = FindTag<VKF::XT_DIAMETERINDEX_USE>(directory)) {
        tag->SetBoth(false);
    }
}

void SetDateTime(VKF::VKF_Dir* directory, int year, int month, int day, int hour, int minute, int second) {
    if (auto* tag = FindTag<VKF::XT_DATETIME>(directory)) {
        tag->SetDateTime(year, month, day, hour, minute, second);
    }
}

} // namespace MIREL
