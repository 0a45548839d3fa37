#include "rebar/vkf/RZVKFDataHolder.h"

#include "rebar/kernel/NOTIFIER_Message.h"
#include "rebar/vkf/XT_SCANTYPE.h"

#include <new>

namespace MIREL {

namespace {
VKF::VKF_DirChain TryMakeDirChain() {
    try {
        return VKF::MakeDirChain();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
} // namespace

RZVKFDataHolder::RZVKFDataHolder(AKernel* kernel) : ARZModule(kernel), first_(TryMakeDirChain()) {}

RZVKFDataHolder::~RZVKFDataHolder() = default;

void RZVKFDataHolder::NotifyChanged() {
    modified_ = true;
    NOTIFIER_Message message(this);
    Notify(message);
}

void RZVKFDataHolder::Reset() {
    if (first_) {
        first_->DeleteChain();
    } else {
        first_ = TryMakeDirChain();
    }
    modified_ = false;
}

void RZVKFDataHolder::ResetDirectory() { RZVKFDataHolder::Reset(); }

std::uint32_t RZVKFDataHolder::GetScanType() const {
    const auto* scanType = dynamic_cast<const VKF::XT_SCANTYPE*>(FindTag(VKF::XT_SCANTYPE::kTagId));
    return scanType && scanType->GetValue() < VKF::XT_SCANTYPE::kNoScanType ? scanType->GetValue()
                                                                            : VKF::XT_SCANTYPE::kNoScanType;
}

std::uint32_t RZVKFDataHolder::GetNodeCount() const { return first_ ? first_->GetNodeCount() : 0; }

VKF::VKF_NodeInsertion RZVKFDataHolder::InsertNode(std::unique_ptr<VKF::VKF_Node> node, bool replace) {
    if (!first_) {
        return {false, std::move(node)};
    }
    return first_->InsertNode(std::move(node), replace);
}

bool RZVKFDataHolder::RemoveNode(VKF::VKF_Node* node, bool destroy) {
    return first_ && first_->RemoveNode(node, destroy);
}

bool RZVKFDataHolder::RemoveTag(std::uint32_t tagId, bool destroy) {
    VKF::VKF_Node* node = FindTag(tagId);
    return node && first_->RemoveNode(node, destroy);
}

bool RZVKFDataHolder::HasTag(std::uint32_t tagId) const { return first_ && first_->HasNode(tagId); }

VKF::VKF_Node* RZVKFDataHolder::FindTag(std::uint32_t tagId) const {
    return first_ ? first_->FindNode(tagId) : nullptr;
}

std::uint32_t RZVKFDataHolder::GetSubFileCount() const { return first_ ? first_->GetSubFileCount() : 0; }

bool RZVKFDataHolder::SetSubFile(std::uint32_t slot, VKF::VKF_DirChain chain) {
    if (!first_) {
        first_ = TryMakeDirChain();
    }
    return first_ && first_->SetSubFile(slot, std::move(chain));
}

void RZVKFDataHolder::RemoveSubFile(std::uint32_t slot) {
    if (first_) {
        first_->RemoveSubFile(slot);
    }
}

VKF::VKF_Dir* RZVKFDataHolder::GetSubFile(std::uint32_t slot) const {
    return first_ ? first_->GetSubFile(slot) : nullptr;
}

std::uint32_t RZVKFDataHolder::GetSubFileScanType(std::uint32_t slot) const {
    return first_ ? first_->GetSubFileScanType(slot) : 0;
}

} // namespace MIREL
