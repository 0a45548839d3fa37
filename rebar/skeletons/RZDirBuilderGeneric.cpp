#include "rebar/skeletons/RZDirBuilderGeneric.h"

#include "rebar/tags/XT_NumberTags.h"
#include "rebar/tags/XT_POINTSPERMILLIMETER.h"
#include "rebar/tags/XT_TextTags.h"
#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/AVKF_Library.h"
#include "rebar/vkf/VKF_Dir.h"
#include "rebar/vkf/VKF_Node.h"
#include "rebar/vkf/XT_RAWDATA.h"
#include "rebar/vkf/XT_SCANTYPE.h"

#include <initializer_list>
#include <memory>

namespace MIREL {

namespace {
// Every scan directory's document tags, from the sub-file tag to the project
// folder; the header texts live in slot 0.
constexpr std::initializer_list<std::uint32_t> kDocumentTags{255, 257, 273, 275, 276, 277, 278, 279, 285};
constexpr std::initializer_list<std::uint32_t> kHeaderTexts{280, 281, 282, 283, 284};
constexpr std::uint32_t kHeaderScanType = 1024;
constexpr std::uint32_t kScanSize = 600; // millimetres, both sides of an image scan
} // namespace

void RZDirBuilderGeneric::Setup(VKF::VKF_Dir* directory, VKF::AVKF_Library* library) {
    directory_ = directory;
    library_ = library;
}

bool RZDirBuilderGeneric::Build(VKF::VKF_Dir* directory) {
    if (directory) {
        directory_ = directory;
    }
    if (!directory_ || !library_) {
        return false;
    }
    failed_ = false;
    aborted_ = false;
    BuildSkeleton();
    return !failed_ && !aborted_;
}

bool RZDirBuilderGeneric::Insert(VKF::VKF_Dir* directory, std::unique_ptr<VKF::VKF_Node> node) {
    if (directory->InsertNode(std::move(node), true)) {
        return true;
    }
    failed_ = true;
    return false;
}

void RZDirBuilderGeneric::InsertRequired(std::uint32_t tagId) {
    Insert(directory_, library_->CreateTag(tagId));
}

void RZDirBuilderGeneric::InsertOptional(std::uint32_t tagId) {
    if (std::unique_ptr<VKF::VKF_Node> node = library_->CreateTag(tagId)) {
        Insert(directory_, std::move(node));
    }
}

template <typename Tag, typename Value> void RZDirBuilderGeneric::InsertOptional(Value value) {
    std::unique_ptr<VKF::VKF_Node> node = library_->CreateTag(Tag::kTagId);
    if (auto* tag = dynamic_cast<Tag*>(node.get())) {
        tag->SetValue(value);
        Insert(directory_, std::move(node));
    }
}

void RZDirBuilderGeneric::InsertRawData(std::uint32_t kind) {
    std::unique_ptr<VKF::VKF_Node> node = library_->CreateTag(VKF::XT_RAWDATA::kTagId);
    auto* rawData = dynamic_cast<VKF::XT_RAWDATA*>(node.get());
    if (!rawData) {
        return;
    }
    if (std::unique_ptr<VKF::ARAWDATA> record = library_->CreateRawData(kind, 0)) {
        rawData->AddRecord(std::move(record));
    }
    Insert(directory_, std::move(node));
}

void RZDirBuilderGeneric::InsertDocumentTags() {
    for (const std::uint32_t tagId : kDocumentTags) {
        InsertRequired(tagId);
    }
}

bool RZDirBuilderGeneric::BuildHeaderSubFile() {
    VKF::VKF_DirChain header = VKF::MakeDirChain();
    std::unique_ptr<VKF::VKF_Node> scanType = library_->CreateTag(VKF::XT_SCANTYPE::kTagId);
    if (auto* tag = dynamic_cast<VKF::XT_SCANTYPE*>(scanType.get())) {
        tag->SetValue(kHeaderScanType);
    }
    Insert(header.get(), std::move(scanType));
    for (const std::uint32_t tagId : kHeaderTexts) {
        Insert(header.get(), library_->CreateTag(tagId));
    }
    // A refused chain is deleted with the argument.
    return directory_->SetSubFile(0, std::move(header));
}

void RZDirBuilderGeneric::BuildGenericSkeleton() {
    InsertDocumentTags();
    for (const std::uint32_t tagId : {288u, 289u, 299u}) {
        InsertRequired(tagId);
    }
    aborted_ = !BuildHeaderSubFile();
}

void RZDirBuilderGeneric::BuildBlockSkeleton(std::uint32_t scanType) {
    std::unique_ptr<VKF::VKF_Node> node = library_->CreateTag(VKF::XT_SCANTYPE::kTagId);
    if (auto* tag = dynamic_cast<VKF::XT_SCANTYPE*>(node.get())) {
        tag->SetValue(scanType);
    }
    Insert(directory_, std::move(node));
    InsertDocumentTags();
    aborted_ = !BuildHeaderSubFile();
}

void RZDirBuilderGeneric::BuildImageSkeleton(std::uint32_t scanType, std::uint16_t scannerModel) {
    BuildGenericSkeleton();
    if (aborted_) {
        return;
    }
    InsertOptional<VKF::XT_SCANTYPE>(scanType);
    InsertOptional<VKF::XT_SCANNERMODEL>(scannerModel);
    InsertOptional(VKF::XT_SCANORIGIN::kTagId);
    InsertOptional<VKF::XT_SCANLENGTH>(kScanSize);
    InsertOptional<VKF::XT_SCANHEIGHT>(kScanSize);
    InsertRawData(scanType);
}

void RZDirBuilderGeneric::BuildQuickSkeleton(std::uint32_t scanType, std::uint16_t scannerModel) {
    BuildGenericSkeleton();
    if (aborted_) {
        return;
    }
    InsertOptional<VKF::XT_SCANTYPE>(scanType);
    InsertOptional<VKF::XT_SCANNERMODEL>(scannerModel);
    InsertOptional(VKF::XT_SCANLENGTH::kTagId);
    InsertRawData(scanType);
    InsertOptional(VKF::XT_POINTSPERMILLIMETER::kTagId);
    InsertOptional(VKF::XT_SCANDIRECTION::kTagId);
}

} // namespace MIREL
