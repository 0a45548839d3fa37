#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace VKF {

class AVKF_Visitor;
class VKF_Dir;
class VKF_Node;

// Deletes a whole chain of directories through its first one.
struct VKF_ChainDeleter {
    void operator()(VKF_Dir* first) const;
};
// The owner of a directory chain: the data holder's document or a sub-file.
using VKF_DirChain = std::unique_ptr<VKF_Dir, VKF_ChainDeleter>;
VKF_DirChain MakeDirChain();

// What became of a node handed to a directory: taken, or refused and handed
// back to the caller.
struct VKF_NodeInsertion {
    bool inserted = false;
    std::unique_ptr<VKF_Node> refused;

    explicit operator bool() const { return inserted; }
};

// One directory of a VKF document: its tag nodes in ascending order of their
// ids, at most one per id, and the links to its neighbours in the chain. The
// links do not own; the chain's owner deletes the chain.
class VKF_Dir {
public:
    static constexpr std::uint16_t kSubFileTag = 255;

    VKF_Dir() = default;
    explicit VKF_Dir(VKF_Dir* previous);
    VKF_Dir(VKF_Dir* previous, VKF_Dir* next);
    VKF_Dir(const VKF_Dir&) = delete;
    VKF_Dir& operator=(const VKF_Dir&) = delete;
    // Closes the gap in the chain, then deletes the nodes.
    virtual ~VKF_Dir();

    virtual void Clear();
    // Deletes every other directory of the chain; this one stays, empty and
    // unlinked.
    virtual void DeleteChain();
    virtual void SetPrevious(VKF_Dir* previous);
    virtual VKF_Dir* GetPrevious() const { return previous_; }
    virtual void SetNext(VKF_Dir* next);
    virtual VKF_Dir* GetNext() const { return next_; }
    virtual void Link(VKF_Dir* previous, VKF_Dir* next);
    virtual void Unlink();
    virtual std::uint32_t GetNodeCount() const { return static_cast<std::uint32_t>(nodes_.size()); }
    // On success the directory owns the node; a node still listed in another
    // directory leaves it. A taken id is refused unless replace is set, and
    // the refused node comes back; an empty pointer is refused, and the node
    // already in place stays where it is.
    virtual VKF_NodeInsertion InsertNode(std::unique_ptr<VKF_Node> node, bool replace);
    virtual bool RemoveNode(VKF_Node* node, bool destroy);
    // Ids compare in their low 16 bits; id 0 is never found.
    virtual bool HasNode(std::uint32_t tagId) const;
    virtual VKF_Node* FindNode(std::uint32_t tagId) const;
    // Counted from 1.
    virtual VKF_Node* GetNodeAt(std::uint32_t position) const;
    virtual std::uint32_t GetSubFileCount() const;
    virtual bool SetSubFile(std::uint32_t slot, VKF_DirChain chain);
    virtual void RemoveSubFile(std::uint32_t slot);
    virtual VKF_Dir* GetSubFile(std::uint32_t slot) const;
    virtual std::uint32_t GetSubFileScanType(std::uint32_t slot) const;
    virtual void Accept(AVKF_Visitor* visitor);
    virtual void Read(AVKF_Visitor* visitor);

private:
    std::vector<std::unique_ptr<VKF_Node>>::const_iterator LowerBound(std::uint16_t tagId) const;

    VKF_Dir* previous_ = nullptr;
    VKF_Dir* next_ = nullptr;
    std::vector<std::unique_ptr<VKF_Node>> nodes_;
};

// Writes a stream's directories: each one's values first, then the directory,
// linked from the header or from the directory written before it.
void WriteChain(AVKF_Visitor* visitor, VKF_Dir* first);

} // namespace VKF
