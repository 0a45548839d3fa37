/*
 * Checks how a directory orders, owns and gives up its nodes, how directories chain together, and
 * how sub-file chains sit in numbered slots of one special tag. Ownership moves through unique
 * pointers, while the tests keep raw pointers on the side to compare identity afterwards. Such a
 * raw pointer is valid only as long as the directory, the chain or the test still holds the
 * object, so the order of calls in the tests matters.
 */
#include "rebar/vkf/VKF_Dir.h"
#include "VkfTestTags.h"
#include "rebar/vkf/XT_SCANTYPE.h"
#include "rebar/vkf/XT_SUBFILETYPE.h"

#include <gtest/gtest.h>

namespace {

using VKF::VKF_Dir;
using VkfTest::AnyTag;

// Walks the directory by position; positions start at 1, so the loop includes GetNodeCount()
// itself.
std::vector<std::uint16_t> TagOrder(const VKF_Dir& directory) {
    std::vector<std::uint16_t> tags;
    for (std::uint32_t i = 1; i <= directory.GetNodeCount(); ++i) {
        tags.push_back(directory.GetNodeAt(i)->GetTagId());
    }
    return tags;
}

// Inserts a new tag and hands ownership to the directory when it takes it.
bool Insert(VKF_Dir& directory, std::uint16_t tag, bool replace = false, AnyTag** inserted = nullptr) {
    auto node = std::make_unique<AnyTag>(tag, VKF::VT_LONG);
    // Taken before the move empties node. After a refusal the pointer must not be used, since the
    // node is then held only by the result that this helper drops.
    if (inserted) {
        *inserted = node.get();
    }
    return static_cast<bool>(directory.InsertNode(std::move(node), replace));
}

TEST(VKF_Dir, NodesKeepAscendingTagOrder) {
    VKF_Dir directory;
    for (std::uint16_t tag : {283, 254, 287, 300, 260}) {
        ASSERT_TRUE(Insert(directory, tag));
    }
    EXPECT_EQ(TagOrder(directory), (std::vector<std::uint16_t>{254, 260, 283, 287, 300}));
    EXPECT_EQ(directory.GetNodeAt(0), nullptr);
    EXPECT_EQ(directory.GetNodeAt(6), nullptr);
    EXPECT_EQ(directory.GetNodeAt(1)->GetTagId(), 254);
}

TEST(VKF_Dir, ATakenTagIsReplacedOnlyOnRequest) {
    VKF_Dir directory;
    AnyTag* first = nullptr;
    AnyTag* second = nullptr;
    ASSERT_TRUE(Insert(directory, 283, false, &first));
    EXPECT_FALSE(Insert(directory, 283, false));
    EXPECT_EQ(directory.GetNodeCount(), 1u);
    ASSERT_TRUE(Insert(directory, 283, true, &second));
    EXPECT_EQ(directory.GetNodeCount(), 1u);
    EXPECT_EQ(directory.FindNode(283), second);
    VKF::VKF_NodeInsertion refused =
        directory.InsertNode(std::make_unique<AnyTag>(283, VKF::VT_SHORT), false);
    EXPECT_FALSE(refused);
    ASSERT_NE(refused.refused, nullptr) << "a refused node comes back";
    EXPECT_EQ(refused.refused->GetDirectory(), nullptr);
    EXPECT_EQ(directory.FindNode(283), second);
    EXPECT_FALSE(directory.InsertNode(nullptr, true));
}

TEST(VKF_Dir, TagZeroIsNeverFoundAndIdsCompareInSixteenBits) {
    VKF_Dir directory;
    ASSERT_TRUE(Insert(directory, 0));
    // Tag 0 can be stored, yet a search for it finds nothing, so a null result here does not mean
    // that the directory is empty.
    EXPECT_EQ(directory.FindNode(0), nullptr);
    EXPECT_FALSE(directory.HasNode(0));
    ASSERT_TRUE(Insert(directory, 290));
    // 0x10000 + 290 is 65826; its lower 16 bits are 290 again, so it matches.
    EXPECT_TRUE(directory.HasNode(0x10000 + 290));
}

TEST(VKF_Dir, NodesMoveBetweenDirectoriesAndLeaveWhenDeleted) {
    VKF_Dir from, to;
    AnyTag* node = nullptr;
    ASSERT_TRUE(Insert(from, 273, false, &node));
    // A node still listed in its directory (as when its owner lets it go
    // without removing it) leaves that directory.
    ASSERT_TRUE(to.InsertNode(std::unique_ptr<VKF::VKF_Node>(node), false));
    EXPECT_EQ(from.GetNodeCount(), 0u);
    EXPECT_EQ(node->GetDirectory(), &to);
    delete node; // a node deleted from outside takes itself out
    EXPECT_EQ(to.GetNodeCount(), 0u);
    ASSERT_TRUE(Insert(to, 274, false, &node));
    // With false the node is only unlisted and its ownership falls to the caller, who takes it up
    // in owned below.
    EXPECT_TRUE(to.RemoveNode(node, false));
    EXPECT_EQ(node->GetDirectory(), nullptr);
    // The node is no longer listed, so the call must fail without deleting it even though deletion
    // is asked for; otherwise owned would free it a second time.
    EXPECT_FALSE(to.RemoveNode(node, true));
    std::unique_ptr<AnyTag> owned(node);
}

TEST(VKF_Dir, DeletingTheMiddleDirectoryClosesTheGap) {
    VKF::VKF_DirChain first = VKF::MakeDirChain();
    auto* middle = new VKF_Dir;
    auto* last = new VKF_Dir;
    middle->Link(first.get(), last);
    EXPECT_EQ(first->GetNext(), middle);
    EXPECT_EQ(last->GetPrevious(), middle);
    delete middle;
    EXPECT_EQ(first->GetNext(), last);
    EXPECT_EQ(last->GetPrevious(), first.get());
    first->SetNext(first.get());
    EXPECT_EQ(first->GetNext(), last) << "a directory never links to itself";
}

TEST(VKF_Dir, DeleteChainKeepsOnlyThisDirectoryEmptyAndUnlinked) {
    // Lives on the stack, so DeleteChain must free the heap neighbours on both sides but never
    // this directory itself.
    VKF_Dir middle;
    auto* before = new VKF_Dir;
    auto* after = new VKF_Dir;
    auto* afterThat = new VKF_Dir(after);
    after->SetNext(afterThat);
    middle.Link(before, after);
    ASSERT_TRUE(Insert(middle, 254));
    ASSERT_TRUE(Insert(*afterThat, 254));
    middle.DeleteChain();
    EXPECT_EQ(middle.GetPrevious(), nullptr);
    EXPECT_EQ(middle.GetNext(), nullptr);
    EXPECT_EQ(middle.GetNodeCount(), 0u);
}

TEST(VKF_Dir, SubFilesLiveInTheSubFileTag) {
    VKF_Dir directory;
    EXPECT_EQ(directory.GetSubFileCount(), 0u);
    // The answer is 0 without a sub-file tag, but 9999 further down, once the tag exists and the
    // asked slot is empty.
    EXPECT_EQ(directory.GetSubFileScanType(3), 0u);
    VKF::VKF_DirChain chain = VKF::MakeDirChain();
    auto scanType = std::make_unique<VKF::XT_SCANTYPE>();
    scanType->SetValue(1026);
    ASSERT_TRUE(chain->InsertNode(std::move(scanType), false));
    ASSERT_TRUE(directory.SetSubFile(3, std::move(chain)));
    ASSERT_TRUE(directory.HasNode(VKF::XT_SUBFILETYPE::kTagId));
    EXPECT_EQ(directory.GetSubFileCount(), 1u);
    EXPECT_EQ(directory.GetSubFileScanType(3), 1026u);
    EXPECT_EQ(directory.GetSubFileScanType(4), 9999u);
    directory.RemoveSubFile(3);
    EXPECT_EQ(directory.GetSubFile(3), nullptr);
}

TEST(XT_SUBFILETYPE, SlotsGrowAndOnlyOccupiedOnesCount) {
    VKF::XT_SUBFILETYPE subFiles;
    EXPECT_EQ(subFiles.GetSlotCount(), 22u);
    ASSERT_TRUE(subFiles.SetSubFile(25, nullptr));
    // Setting slot 25 grows the list to 25 + 1 slots; the empty ones in between do not count as
    // sub-files.
    EXPECT_EQ(subFiles.GetSlotCount(), 26u);
    EXPECT_NE(subFiles.GetSubFile(25), nullptr) << "an absent chain becomes an empty directory";
    EXPECT_EQ(subFiles.GetSubFileCount(), 1u);
    EXPECT_FALSE(subFiles.SetSubFile(VKF::XT_SUBFILETYPE::kMaxSlots, nullptr));
    VKF::VKF_DirChain taken = subFiles.TakeSubFile(25);
    EXPECT_NE(taken, nullptr);
    EXPECT_EQ(subFiles.GetSubFileCount(), 0u);
    subFiles.Reset();
    EXPECT_EQ(subFiles.GetSlotCount(), 22u);
}

TEST(XT_SUBFILETYPE, RearrangeMovesSubScansAndDropsTheUnplaced) {
    VKF::XT_SUBFILETYPE subFiles;
    std::vector<VKF_Dir*> chains;
    for (std::uint32_t slot = 11; slot <= 13; ++slot) {
        VKF::VKF_DirChain chain = VKF::MakeDirChain();
        // Remembers the directory's address before the move, so that index 0 stands for the chain
        // from slot 11 and index 2 for the one from slot 13.
        chains.push_back(chain.get());
        subFiles.SetSubFile(slot, std::move(chain));
    }
    // 11 -> 13 and 13 -> 11; 12 is not placed; a pair outside 11..19 is ignored.
    const VKF::XT_SUBFILETYPE::SlotPairs pairs{
        {{11, 13}, {13, 11}, {2, 12}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}, {0, 0}}};
    // 11 and 13 trade places, so both chains have to be lifted out before either is put back;
    // moving one at a time would overwrite the other.
    subFiles.RearrangeSubFiles(pairs);
    EXPECT_EQ(subFiles.GetSubFile(13), chains[0]);
    EXPECT_EQ(subFiles.GetSubFile(11), chains[2]);
    EXPECT_EQ(subFiles.GetSubFile(12), nullptr);
    EXPECT_EQ(subFiles.GetSubFileCount(), 2u);
}

} // namespace
