// The host's function table as a module sees it: the operations in the
// panel system's slots, and every other slot a clear stop.
#include <gtest/gtest.h>

#include <sstream>

#include "sim/host.h"
#include "sim/module_call.h"

namespace {

using namespace tovrix::host;

TEST(HostTable, EverySlotHoldsARoutine)
{
    EventLog log(nullptr);
    Host host(log);
    const PANELS& t = *host.function_table();
    EXPECT_EQ(t.module_id, GAUGE_MODULE_ID);
    EXPECT_EQ(t.module_version, GAUGE_LINKAGE_VERSION);
    auto cells = reinterpret_cast<const HOST_RESERVED*>(&t.reserved_6_to_23);
    for (size_t slot = PANELS_FIRST_ROUTINE_SLOT; slot < PANELS_SLOT_COUNT; ++slot)
        EXPECT_NE(cells[slot - PANELS_FIRST_ROUTINE_SLOT], nullptr) << "slot " << slot;
}

TEST(HostTable, LookupVarFillsTheRecordAsThePanelSystemDoes)
{
    EventLog log(nullptr);
    Host host(log);
    host.sim().set_token(65, 12.5);
    MODULE_VAR var{.id = 65};
    host.function_table()->lookup_var(&var);
    host.sim().set_token(65, -3);
    host.function_table()->lookup_var(&var);
    EXPECT_EQ(var.var_value.n, -3);
    EXPECT_EQ(var.var_old.n, 12.5);
    EXPECT_EQ(var.var_type, VAR_TYPE_FLOAT64);
}

// A module calling a slot this host does not offer stops the run with one
// line naming the gauge and the slot.
TEST(HostTableDeathTest, SlotNotOfferedStopsTheRunNamingGaugeAndSlot)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        size_t slot;
        HOST_RESERVED (*cell)(const PANELS&);
    } const cases[] = {
        {6, [](const PANELS& t) { return t.reserved_6_to_23[0]; }},
        {12, [](const PANELS& t) { return t.reserved_6_to_23[6]; }},
        {54, [](const PANELS& t) { return t.reserved_54; }},
        {85, [](const PANELS& t) { return t.reserved_56_to_85[29]; }},
    };
    for (const Case& c : cases) {
        EXPECT_EXIT(
            {
                EventLog log(nullptr);
                Host host(log);
                GAUGEHDR gauge{.gauge_name = "TESTGAUGE"};
                GaugeScope scope(&gauge);
                c.cell (*host.function_table())();
            },
            testing::ExitedWithCode(1),
            "tovrix: TESTGAUGE called host table slot " + std::to_string(c.slot) + ", which this host does not offer")
            << c.slot;
    }
}

}  // namespace
