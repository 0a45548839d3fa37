#pragma once

#include "rebar/kernel/ARZModule.h"
#include "rebar/vkf/VKF_Dir.h"

namespace MIREL {

// Owns the open document as a VKF directory chain and keeps its modified
// flag. The document is emptied, never replaced: the first directory stays
// the same object for the holder's whole life.
class RZVKFDataHolder : public ARZModule {
public:
    explicit RZVKFDataHolder(AKernel* kernel = nullptr);
    ~RZVKFDataHolder() override;

    // Marks the document modified and tells the observers.
    void NotifyChanged() override;
    const char* GetName() const override { return "DataHolder"; }
    void Reset() override;

    virtual void ResetDirectory();
    virtual bool IsModified() const { return modified_; }
    virtual void SetModified() { modified_ = true; }
    virtual void ClearModified() { modified_ = false; }
    // The first directory's scan type; 9999 without one.
    virtual std::uint32_t GetScanType() const;
    virtual VKF::VKF_Dir* GetDirectory() const { return first_.get(); }
    virtual std::uint32_t GetNodeCount() const;
    // Into the first directory; without one the node is refused.
    virtual VKF::VKF_NodeInsertion InsertNode(std::unique_ptr<VKF::VKF_Node> node, bool replace);
    virtual bool RemoveNode(VKF::VKF_Node* node, bool destroy);
    virtual bool RemoveTag(std::uint32_t tagId, bool destroy);
    virtual bool HasTag(std::uint32_t tagId) const;
    virtual VKF::VKF_Node* FindTag(std::uint32_t tagId) const;
    virtual std::uint32_t GetSubFileCount() const;
    virtual bool SetSubFile(std::uint32_t slot, VKF::VKF_DirChain chain);
    virtual void RemoveSubFile(std::uint32_t slot);
    virtual VKF::VKF_Dir* GetSubFile(std::uint32_t slot) const;
    virtual std::uint32_t GetSubFileScanType(std::uint32_t slot) const;

private:
    VKF::VKF_DirChain first_;
    bool modified_ = false;
};

} // namespace MIREL
