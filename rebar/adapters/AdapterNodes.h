#pragma once

#include "rebar/vkf/VKF_Dir.h"

#include <memory>

// Typed access to the nodes of a directory, shared by the adapters.
namespace MIREL::AdapterNodes {

// The node of a tag when it is of the tag's class; null without a directory.
template <typename Tag> Tag* Find(const VKF::VKF_Dir* directory) {
    return directory ? dynamic_cast<Tag*>(directory->FindNode(Tag::kTagId)) : nullptr;
}

// A new node of the tag with its default value, replacing one of the same
// tag; null when the directory refuses it.
template <typename Tag> Tag* Insert(VKF::VKF_Dir* directory) {
    if (!directory) {
        return nullptr;
    }
    auto node = std::make_unique<Tag>();
    Tag* const inserted = node.get();
    return directory->InsertNode(std::move(node), true) ? inserted : nullptr;
}

} // namespace MIREL::AdapterNodes
