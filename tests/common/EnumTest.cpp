#include "common/Enum.h"

#include "tests/support/Capture.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>

namespace {
enum class Color { Red = 0, Green = 1, Blue = 3 };
enum class Empty {};

void RegisterColors() {
    Enum<Color>::SetTypeName("Color");
    Enum<Color>::Register(Color::Red, "red");
    Enum<Color>::Register(Color::Green, "green");
    Enum<Color>::Register(Color::Blue, "blue");
}

using KdTest::CerrCapture;
} // namespace

TEST(Enum, RegistrationConflictsAreRefusedWithOneLine) {
    RegisterColors();
    struct Case {
        const char* behaviour;
        int value;
        const char* name;
        bool accepted;
        const char* errorLine;
    } cases[] = {
        {"same pair again is accepted silently", 3, "blue", true, ""},
        {"known value under a new name", 3, "warning", false,
         "Enum<T>::Register : key or value already exists: \"warning\" (3)\n"},
        {"known name under a new value", 7, "green", false,
         "Enum<T>::Register : key or value already exists: \"green\" (7)\n"},
        {"empty name is refused without a line", 9, "", false, ""},
    };
    for (const auto& c : cases) {
        CerrCapture capture;
        EXPECT_EQ(Enum<Color>::Register(c.value, c.name), c.accepted) << c.behaviour;
        EXPECT_EQ(capture.Text(), c.errorLine) << c.behaviour;
    }
    EXPECT_EQ(Enum<Color>::Entries().size(), 3u);
}

TEST(Enum, ConversionsOfUnregisteredValuesAreInvalid) {
    RegisterColors();
    EXPECT_EQ(Enum<Color>::FromInt(2).ToInt(), -1);
    EXPECT_EQ(Enum<Color>::FromString("RED").ToInt(), -1);
    EXPECT_EQ(Enum<Color>::ToString(Enum<Color>()), "<invalid>");
    EXPECT_EQ(Enum<Color>(2).ToString(), "<invalid>");
    EXPECT_EQ(Enum<Color>::FromString("blue").ToInt(), 3);
    EXPECT_EQ(Enum<Color>(Color::Green).ToString(), "green");
    EXPECT_EQ(Enum<Color>::GetTypeName(), "Color");
}

TEST(Enum, InvalidOrdersBeforeEveryValidValue) {
    RegisterColors();
    std::map<Enum<Color>, int> byValue{
        {Enum<Color>(Color::Red), 0}, {Enum<Color>(), -1}, {Enum<Color>(Color::Blue), 3}};
    EXPECT_EQ(byValue.begin()->second, -1);
    EXPECT_LT(Enum<Color>(), Enum<Color>(Color::Red));
    EXPECT_LT(Enum<Color>::Compare(Enum<Color>(), Enum<Color>(Color::Red)), 0);
    EXPECT_GT(Enum<Color>::Compare(Enum<Color>(Color::Red), Enum<Color>()), 0);
    EXPECT_EQ(Enum<Color>(), Enum<Color>(42));
    EXPECT_NE(Enum<Color>(), Enum<Color>(Color::Red));
}

TEST(Enum, LastIsTheValueUnderTheGreatestName) {
    RegisterColors();
    EXPECT_EQ(Enum<Color>::Last().ToInt(), static_cast<int>(Color::Red)); // "red" > "green" > "blue"
    EXPECT_FALSE(Enum<Empty>::Last().IsValid());
    EXPECT_EQ(Enum<Empty>::FromString("x").ToInt(), -1);
}
