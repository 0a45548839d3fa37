/*
 * Tests the data holder itself, with no file involved: its state when new, how it reports the scan
 * type, resetting, change messages and removal of tags. The holder owns a first directory from the
 * start, and the nodes inserted go there. The modified flag and the messages to observers are
 * separate things, and the tests set or clear the flag beforehand wherever an old value could hide
 * a result.
 */
#include "rebar/vkf/RZVKFDataHolder.h"
#include "VkfTestTags.h"
#include "rebar/kernel/NOTIFIER_Message.h"
#include "rebar/kernel/TRZGenObserver.h"
#include "rebar/vkf/XT_SCANTYPE.h"

#include <gtest/gtest.h>

namespace {

// Counts the messages and ignores their content, so the tests check how many arrive and not which.
struct CountingObserver : MIREL::TRZGenObserver {
    void OnNotify(MIREL::NOTIFIER_Message&) override { ++messages; }
    int messages = 0;
};

TEST(RZVKFDataHolder, ANewHolderIsEmptyAndUnmodified) {
    MIREL::RZVKFDataHolder holder;
    EXPECT_STREQ(holder.GetName(), "DataHolder");
    ASSERT_NE(holder.GetDirectory(), nullptr);
    EXPECT_EQ(holder.GetNodeCount(), 0u);
    EXPECT_FALSE(holder.IsModified());
    EXPECT_EQ(holder.GetScanType(), 9999u);
}

TEST(RZVKFDataHolder, ScanTypesFromNineThousandNineHundredNinetyNineUpReportNone) {
    const struct {
        // 9999 is both the limit and the answer for "none". 70000 must give 9999 too, not 4464,
        // which is what its low 16 bits would make.
        std::uint32_t stored, reported;
    } cases[] = {{6, 6}, {9998, 9998}, {9999, 9999}, {70000, 9999}};
    for (const auto& c : cases) {
        MIREL::RZVKFDataHolder holder;
        auto scanType = std::make_unique<VKF::XT_SCANTYPE>();
        scanType->SetValue(c.stored);
        holder.InsertNode(std::move(scanType), false);
        EXPECT_EQ(holder.GetScanType(), c.reported) << c.stored;
    }
}

TEST(RZVKFDataHolder, ResetDirectoryEmptiesTheSameFirstDirectory) {
    MIREL::RZVKFDataHolder holder;
    VKF::VKF_Dir* first = holder.GetDirectory();
    holder.InsertNode(std::make_unique<VkfTest::AnyTag>(273, VKF::VT_ASCII), false);
    auto* second = new VKF::VKF_Dir;
    // Hooks the second directory in behind the first. The pointer is not used again after the
    // reset, which drops that directory from the chain.
    second->Link(first, nullptr);
    // Sets the flag so that the last check shows the reset clearing it.
    holder.SetModified();
    holder.ResetDirectory();
    EXPECT_EQ(holder.GetDirectory(), first);
    EXPECT_EQ(first->GetNext(), nullptr);
    EXPECT_EQ(holder.GetNodeCount(), 0u);
    EXPECT_FALSE(holder.IsModified());
}

TEST(RZVKFDataHolder, OnlyNotifyChangedTellsTheObservers) {
    MIREL::RZVKFDataHolder holder;
    CountingObserver observer;
    holder.AddObserver(&observer); // the attach message
    holder.SetModified();
    EXPECT_EQ(observer.messages, 1);
    // Without this the flag from SetModified would still be set, and the last check would not show
    // that NotifyChanged sets it itself.
    holder.ClearModified();
    holder.NotifyChanged();
    EXPECT_EQ(observer.messages, 2);
    EXPECT_TRUE(holder.IsModified());
}

TEST(RZVKFDataHolder, RemovingAMissingTagChangesNothing) {
    MIREL::RZVKFDataHolder holder;
    holder.InsertNode(std::make_unique<VkfTest::AnyTag>(273, VKF::VT_ASCII), false);
    // A missing tag is reported by the return value alone; the tag that is present must survive
    // the call.
    EXPECT_FALSE(holder.RemoveTag(280, true));
    EXPECT_EQ(holder.GetNodeCount(), 1u);
    EXPECT_TRUE(holder.RemoveTag(273, true));
    EXPECT_FALSE(holder.HasTag(273));
}

} // namespace
