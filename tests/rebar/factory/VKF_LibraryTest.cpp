#include "rebar/vkf/VKF_Library.h"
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

} // namespace
