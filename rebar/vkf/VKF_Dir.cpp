#include "rebar/vkf/VKF_Dir.h"

#include "rebar/vkf/AVKF_Visitor.h"
#include "rebar/vkf/VKF_Node.h"
#include "rebar/vkf/XT_SUBFILETYPE.h"

#include <algorithm>

namespace VKF {

void VKF_ChainDeleter::operator()(VKF_Dir* first) const {
    if (first) {
        first->DeleteChain();
        delete first;
    }
}

VKF_DirChain MakeDirChain() { return VKF_DirChain(std::make_unique<VKF_Dir>().release()); }

VKF_Dir::VKF_Dir(VKF_Dir* previous) { SetPrevious(previous); }

VKF_Dir::VKF_Dir(VKF_Dir* previous, VKF_Dir* next) {
    SetPrevious(previous);
    SetNext(next);
}

VKF_Dir::~VKF_Dir() {
    VKF_Dir::Unlink();
    VKF_Dir::Clear();
}

void VKF_Dir::Clear() {
    std::vector<std::unique_ptr<VKF_Node>> nodes = std::move(nodes_);
    nodes_.clear();
    for (auto& node : nodes) {
        node->SetDirectory(nullptr, false);
    }
}

void VKF_Dir::DeleteChain() {
    // Walk both ways, cutting every link before the delete so that no
    // destructor reaches back into a directory already gone.
    for (VKF_Dir* p = previous_; p;) {
        VKF_Dir* before = p->previous_;
        p->previous_ = p->next_ = nullptr;
        delete p;
        p = before;
    }
    for (VKF_Dir* p = next_; p;) {
        VKF_Dir* after = p->next_;
        p->previous_ = p->next_ = nullptr;
        delete p;
        p = after;
    }
    previous_ = next_ = nullptr;
    Clear();
}

void VKF_Dir::SetPrevious(VKF_Dir* previous) {
    if (previous != this) {
        previous_ = previous;
    }
}

void VKF_Dir::SetNext(VKF_Dir* next) {
    if (next != this) {
        next_ = next;
    }
}

void VKF_Dir::Link(VKF_Dir* previous, VKF_Dir* next) {
    SetPrevious(previous);
    SetNext(next);
    if (previous && previous != this) {
        previous->next_ = this;
    }
    if (next && next != this) {
        next->previous_ = this;
    }
}

void VKF_Dir::Unlink() {
    if (previous_) {
        previous_->next_ = next_;
    }
    if (next_) {
        next_->previous_ = previous_;
    }
    previous_ = next_ = nullptr;
}

std::vector<std::unique_ptr<VKF_Node>>::const_iterator VKF_Dir::LowerBound(std::uint16_t tagId) const {
    return std::lower_bound(
        nodes_.begin(), nodes_.end(), tagId,
        [](const std::unique_ptr<VKF_Node>& node, std::uint16_t id) { return node->GetTagId() < id; });
}

VKF_NodeInsertion VKF_Dir::InsertNode(std::unique_ptr<VKF_Node> node, bool replace) {
    if (!node) {
        return {};
    }
    const std::uint16_t id = node->GetTagId();
    const auto at = LowerBound(id);
    const auto index = at - nodes_.begin();
    const bool taken = at != nodes_.end() && (*at)->GetTagId() == id;
    if (taken && at->get() == node.get()) {
        // Already in place: the directory owns it, so nothing comes back.
        node.release();
        return {};
    }
    if (taken && !replace) {
        return {false, std::move(node)};
    }
    node->SetDirectory(this, true);
    if (taken) {
        std::unique_ptr<VKF_Node> old = std::move(nodes_[index]);
        old->SetDirectory(nullptr, false);
        nodes_[index] = std::move(node);
    } else {
        nodes_.insert(nodes_.begin() + index, std::move(node));
    }
    return {true, nullptr};
}

bool VKF_Dir::RemoveNode(VKF_Node* node, bool destroy) {
    const auto at = std::find_if(nodes_.begin(), nodes_.end(), [node](const std::unique_ptr<VKF_Node>& held) {
        return held.get() == node;
    });
    if (!node || at == nodes_.end()) {
        return false;
    }
    std::unique_ptr<VKF_Node> removed = std::move(*at);
    nodes_.erase(at);
    removed->SetDirectory(nullptr, false);
    if (!destroy) {
        removed.release();
    }
    return true;
}

bool VKF_Dir::HasNode(std::uint32_t tagId) const { return FindNode(tagId) != nullptr; }

VKF_Node* VKF_Dir::FindNode(std::uint32_t tagId) const {
    const auto id = static_cast<std::uint16_t>(tagId);
    if (id == 0) {
        return nullptr;
    }
    const auto at = LowerBound(id);
    return at != nodes_.end() && (*at)->GetTagId() == id ? at->get() : nullptr;
}

VKF_Node* VKF_Dir::GetNodeAt(std::uint32_t position) const {
    return position == 0 || position > nodes_.size() ? nullptr : nodes_[position - 1].get();
}

std::uint32_t VKF_Dir::GetSubFileCount() const {
    const auto* subFiles = dynamic_cast<const XT_SUBFILETYPE*>(FindNode(kSubFileTag));
    return subFiles ? subFiles->GetSubFileCount() : 0;
}

bool VKF_Dir::SetSubFile(std::uint32_t slot, VKF_DirChain chain) {
    auto* subFiles = dynamic_cast<XT_SUBFILETYPE*>(FindNode(kSubFileTag));
    if (!subFiles) {
        auto created = std::make_unique<XT_SUBFILETYPE>();
        subFiles = created.get();
        if (!InsertNode(std::move(created), true)) {
            return false;
        }
    }
    return subFiles->SetSubFile(slot, std::move(chain));
}

void VKF_Dir::RemoveSubFile(std::uint32_t slot) {
    if (auto* subFiles = dynamic_cast<XT_SUBFILETYPE*>(FindNode(kSubFileTag))) {
        subFiles->RemoveSubFile(slot);
    }
}

VKF_Dir* VKF_Dir::GetSubFile(std::uint32_t slot) const {
    const auto* subFiles = dynamic_cast<const XT_SUBFILETYPE*>(FindNode(kSubFileTag));
    return subFiles ? subFiles->GetSubFile(slot) : nullptr;
}

std::uint32_t VKF_Dir::GetSubFileScanType(std::uint32_t slot) const {
    const auto* subFiles = dynamic_cast<const XT_SUBFILETYPE*>(FindNode(kSubFileTag));
    return subFiles ? subFiles->GetSubFileScanType(slot) : 0;
}

void VKF_Dir::Accept(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    for (const auto& node : nodes_) {
        visitor->BeginNode(node.get());
        node->Accept(visitor);
        visitor->EndNode(node.get());
    }
}

void VKF_Dir::Read(AVKF_Visitor* visitor) {
    if (!visitor) {
        return;
    }
    const std::uint32_t count = visitor->GetEntryCount();
    visitor->RewindEntries();
    for (std::uint32_t i = 0; i < count; ++i) {
        visitor->LoadEntryValue();
        visitor->CreateNodeFromEntry();
        visitor->ReleaseValue();
        visitor->NextEntry();
    }
}

void WriteChain(AVKF_Visitor* visitor, VKF_Dir* first) {
    std::uint32_t patch = 0;
    for (VKF_Dir* directory = first; directory; directory = directory->GetNext()) {
        visitor->BeginDirectory(directory);
        directory->Accept(visitor);
        patch = visitor->WriteDirectory(directory, patch);
        visitor->EndDirectory(directory);
    }
}

} // namespace VKF
