#include "rebar/typebuilder/RZTypeBuilder.h"

#include <array>

namespace MIREL {

namespace {

const std::array<TypeBuilderCreator, RZTypeBuilder::kBuiltInKinds>& BuiltInCreators() {
    static const std::array<TypeBuilderCreator, RZTypeBuilder::kBuiltInKinds> kTable{{
        nullptr,
        CreateEntryOf<RZTBWinImageScanClassic>,
        CreateEntryOf<RZTBWinQuickScanClassic>,
        nullptr, // read by the kernel, but shown by no module set
        CreateEntryOf<RZTBWinImageScan>,
        CreateEntryOf<RZTBWinQuickScan>,
        CreateEntryOf<RZTBWinBlockScan>,
        CreateEntryOf<RZTBWinBlockScanTest>,
        nullptr,
        nullptr,
        nullptr,
    }};
    return kTable;
}

} // namespace

bool RZTypeBuilder::BuildForScanType(std::uint32_t scanType, bool preview) {
    // A kind beyond 16 bits has no creator; it must not wrap onto one.
    if (scanType > 0xFFFF) {
        SetScanType(kNoScanType);
        return false;
    }
    SetScanType(static_cast<std::uint16_t>(scanType));
    return Build(preview);
}

TypeBuilderCreator RZTypeBuilder::FindCreator() const {
    if (scanType_ < kBuiltInKinds) {
        return BuiltInCreators()[scanType_];
    }
    const auto found = registered_.find(scanType_);
    return found == registered_.end() ? nullptr : found->second;
}

bool RZTypeBuilder::Build(bool preview) {
    AKernel* kernel = GetKernel();
    const TypeBuilderCreator creator = kernel ? FindCreator() : nullptr;
    if (!creator) {
        return false;
    }
    const std::unique_ptr<ARZTypeBuilderEntry> entry = creator(kernel);
    return entry && entry->Build(preview);
}

bool RZTypeBuilder::RegisterBuilder(std::uint16_t scanType, TypeBuilderCreator creator) {
    if (!creator) {
        return false;
    }
    registered_[scanType] = creator;
    return true;
}

bool RZTypeBuilder::UnregisterBuilder(std::uint16_t scanType) { return registered_.erase(scanType) > 0; }

} // namespace MIREL
