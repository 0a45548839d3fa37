#include "base/device/PowerProbe.h"

#include "tests/base/device/FakeSystem.h"

#include <gtest/gtest.h>

namespace {
using DeviceTest::FakeSystem;

TEST(ClassifyPower, TableOfStates) {
    struct Case {
        const char* name;
        PowerStatus status;
        int state;
    };
    const Case cases[] = {
        {"no battery", {false, true, true, true, 10}, 0},
        {"on mains", {true, true, false, false, 50}, 1},
        {"on mains charging", {true, true, true, false, 50}, 2},
        {"critical on mains does not count", {true, true, false, true, 2}, 1},
        {"critical", {true, false, false, true, 3}, 3},
        {"80 percent", {true, false, false, false, 80}, 6},
        {"67 percent", {true, false, false, false, 67}, 6},
        {"66 percent", {true, false, false, false, 66}, 5},
        {"50 percent", {true, false, false, false, 50}, 5},
        {"34 percent", {true, false, false, false, 34}, 5},
        {"33 percent", {true, false, false, false, 33}, 4},
        {"20 percent", {true, false, false, false, 20}, 4},
        {"unknown percent", {true, false, false, false, -1}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyPower(c.status), c.state) << c.name;
}

TEST(SystemPowerProbe, ReadsTheFirstSystemBatteryAndTheSupplies) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> supplies;
        int state;
    };
    const Case cases[] = {
        {"desktop", {{"AC", {{"type", "Mains"}, {"online", "1"}}}}, 0},
        {"mouse battery is not the PC's",
         {{"hidpp_battery_0", {{"type", "Battery"}, {"scope", "Device"}, {"capacity", "20"}}}},
         0},
        {"empty bay", {{"BAT0", {{"type", "Battery"}, {"present", "0"}, {"capacity", "20"}}}}, 0},
        {"laptop on battery",
         {{"AC", {{"type", "Mains"}, {"online", "0"}}},
          {"BAT0", {{"type", "Battery"}, {"present", "1"}, {"capacity", "50"}}}},
         5},
        {"laptop charging over USB",
         {{"BAT0", {{"type", "Battery"}, {"status", "Charging"}, {"capacity", "50"}}},
          {"ucsi", {{"type", "USB"}, {"online", "1"}}}},
         2},
        {"laptop full on mains",
         {{"AC", {{"type", "Mains"}, {"online", "1"}}},
          {"BAT0", {{"type", "Battery"}, {"status", "Full"}, {"capacity", "100"}}}},
         1},
        {"critical level",
         {{"BAT0", {{"type", "Battery"}, {"capacity_level", "Critical"}, {"capacity", "9"}}}},
         3},
        {"below 5 percent", {{"BAT0", {{"type", "Battery"}, {"capacity", "4"}}}}, 3},
        {"first battery decides",
         {{"BAT0", {{"type", "Battery"}, {"capacity", "20"}}},
          {"BAT1", {{"type", "Battery"}, {"capacity", "90"}}}},
         4},
        {"junk capacity is unknown", {{"BAT0", {{"type", "Battery"}, {"capacity", "lots"}}}}, 6},
    };
    for (const Case& c : cases) {
        FakeSystem system;
        for (const auto& [name, attributes] : c.supplies)
            system.AddSupply(name, attributes);
        const std::optional<PowerStatus> status = SystemPowerProbe(system.RootText()).Read();
        ASSERT_TRUE(status) << c.name;
        EXPECT_EQ(ClassifyPower(*status), c.state) << c.name;
    }
}

TEST(SystemPowerProbe, AnUnreadableFolderGivesNothing) {
    FakeSystem system;
    EXPECT_FALSE(SystemPowerProbe(system.RootText()).Read());
}

} // namespace
