#include "rebar/factory/VKF_Library.h"
#include "rebar/records/RDOpaque.h"
#include "rebar/vkf/ARAWDATA.h"
#include "rebar/vkf/VKF_Node.h"

#include <gtest/gtest.h>

namespace {

TEST(VKF_Library, CreatesTheNodeOfEachContainerTag) {
    VKF::VKF_Library library;
    EXPECT_STREQ(library.GetName(), "VKF_Library");
    for (std::uint32_t tag : {254u, 255u, 287u}) {
        auto node = library.CreateTag(tag);
        ASSERT_NE(node, nullptr) << tag;
        EXPECT_EQ(node->GetTagId(), tag);
    }
}

TEST(VKF_Library, IdsWithoutANodeClassGiveNone) {
    VKF::VKF_Library library;
    for (std::uint32_t tag : {0u, 253u, 271u, 305u, 308u, 0x10000u + 254u}) {
        EXPECT_EQ(library.CreateTag(tag), nullptr) << tag;
    }
}

TEST(VKF_Library, KindsAndSubIndexesOutsideTheTablesGiveNone) {
    VKF::VKF_Library library;
    const struct {
        std::uint32_t kind, subIndex;
    } cases[] = {{0, 0}, {8, 0}, {1023, 0}, {1026, 3}, {1026, 0}, {1036, 0}, {1024, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(library.CreateRawData(c.kind, c.subIndex), nullptr) << c.kind << "/" << c.subIndex;
    }
}

// Kinds without a record class, and a known kind whose record the reader
// could not take, are kept opaque under the kind and sub-index they came with.
TEST(VKF_Library, KeepsAnyKindOpaqueUnderItsOwnNumbers) {
    VKF::VKF_Library library;
    for (const auto& [kind, subIndex] :
         {std::pair<std::uint32_t, std::uint32_t>{8, 0}, {1026, 3}, {0xFFFF, 0xFFFF}, {1, 0}}) {
        auto record = library.CreateOpaqueRawData(kind, subIndex);
        ASSERT_NE(dynamic_cast<VKF::RDOpaque*>(record.get()), nullptr) << kind << "/" << subIndex;
        EXPECT_EQ(record->GetKind(), kind);
        EXPECT_EQ(record->GetSubIndex(), subIndex);
    }
}

} // namespace
