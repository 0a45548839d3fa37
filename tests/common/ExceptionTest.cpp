#include "common/Exception.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

TEST(Exception, EmptyMessage) {
    const Exception e("");
    EXPECT_FALSE(e.HasMessage());
    ASSERT_NE(e.what(), nullptr);
    EXPECT_STREQ(e.what(), "");
    EXPECT_TRUE(Exception("x").HasMessage());
}

// The GUI boundary catches the family by its base and by std::exception; a
// copy, as made when an exception is stored and thrown again, keeps its class
// and its text, and the text outlives the object it was read from.
TEST(Exception, CaughtByItsBasesWithItsText) {
    const InvalidParameterException original("Sweep index out of range");
    std::string fromBase;
    try {
        throw InvalidParameterException(original);
    } catch (const Exception& e) {
        EXPECT_NE(dynamic_cast<const InvalidParameterException*>(&e), nullptr);
        fromBase = e.what();
    }
    EXPECT_EQ(fromBase, "Sweep index out of range");
    try {
        throw original;
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Sweep index out of range");
    }
    Exception assigned("before");
    assigned = original;
    EXPECT_STREQ(assigned.what(), "Sweep index out of range");
}
