/*
 * Checks when the flood lights and the overhead legends are lit, and which bitmaps their gauges
 * are built from. The two conditions are plain functions, tried with tables of values on and
 * around one, including NaN and infinity. The gauges are checked without a panel or a simulator,
 * by following the element pointers from each gauge header. Each row carries a name that is
 * printed when it fails.
 */
#include <cmath>
#include <cstdint>
#include <limits>

#include <gtest/gtest.h>

#include "lighting/flood.h"
#include "lighting/overhead.h"
#include "modules/flood_gauges.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

// Both tokens must equal 1.0 exactly: 0.999 and the next double above 1 already count as off. NaN
// equals nothing, so it is off as well.
TEST(FloodLights, OnOnlyWhileBothConditionsAreExactlyOne)
{
    struct Case {
        const char* name;
        double token10, token769;
        bool on;
    } const cases[] = {
        {"both on", 1, 1, true},
        {"second off", 1, 0, false},
        {"first off", 0, 1, false},
        {"both off", 0, 0, false},
        {"first 2", 2, 1, false},
        {"first just under", 0.999, 1, false},
        {"second just over", 1, std::nextafter(1.0, 2.0), false},
        {"first minus one", -1, 1, false},
        {"first NaN", std::nan(""), 1, false},
        {"second NaN", 1, std::nan(""), false},
        {"first infinite", inf, 1, false},
    };
    for (const Case& c : cases) EXPECT_EQ(flood_lights_on(c.token10, c.token769), c.on) << c.name;
}

// Here the switch is an integer and only the condition is a double. Being nonzero is not enough
// for the switch: 2, -1 and INT32_MAX leave the legends dark.
TEST(OverheadLegends, LitOnlyWhileSwitchIsOneAndConditionExactlyOne)
{
    struct Case {
        const char* name;
        int32_t lights_switch;
        double token769;
        bool lit;
    } const cases[] = {
        {"switch on, condition on", 1, 1, true},
        {"condition off", 1, 0, false},
        {"switch off", 0, 1, false},
        {"switch 2", 2, 1, false},
        {"switch -1", -1, 1, false},
        {"switch clamped high", INT32_MAX, 1, false},
        {"condition just under", 1, 0.999, false},
        {"condition NaN", 1, std::nan(""), false},
        {"condition infinite", 1, inf, false},
    };
    for (const Case& c : cases) EXPECT_EQ(overhead_legends_lit(c.lights_switch, c.token769), c.lit) << c.name;
}

// The pictures each gauge draws: the one thing the trace does not show.
TEST(PanelLightingGauges, CarryTheirOwnPictures)
{
    struct Flood {
        const GAUGEHDR& gauge;
        int32_t picture;
    } const floods[] = {
        {cpnl_gauge, 4368},
        {cpnlb_gauge, 4370},
        {fopnl_gauge, 4372},
        {fopnlb_gauge, 4374},
        {cpnl4_gauge, 4384},
        {cpnl4b_gauge, 4386},
        {fopnl4_gauge, 4388},
        {fopnl4b_gauge, 4390},
    };
    for (const Flood& f : floods) {
        const ELEMENT_HEADER* canvas = f.gauge.elements_list[0];
        EXPECT_EQ(canvas->resource_id, 4352) << f.gauge.gauge_name;
        // Fatal, because the next line reads through this pointer.
        ASSERT_NE(canvas->next_element, nullptr) << f.gauge.gauge_name;
        // An icon begins with its element header, so a header pointer can be read as the icon. The
        // type is checked before the fields beyond the header are used.
        auto* icon = reinterpret_cast<const ELEMENT_ICON*>(canvas->next_element[0]);
        ASSERT_EQ(icon->header.element_type, ELEMENT_TYPE_ICON) << f.gauge.gauge_name;
        EXPECT_EQ(icon->header.resource_id, f.picture) << f.gauge.gauge_name;
        // Two states use two consecutive ids, such as 4368 and 4369, which is why the pictures
        // above lie at least two apart.
        EXPECT_EQ(icon->num_icons, 2) << f.gauge.gauge_name;
        EXPECT_EQ(icon->switch_type, 3) << f.gauge.gauge_name;
        EXPECT_EQ(icon->source_var.id, 0) << f.gauge.gauge_name;
        EXPECT_EQ(icon->header.next_element, nullptr) << f.gauge.gauge_name;
    }

    struct Overhead {
        const GAUGEHDR& gauge;
        // Bitmap ids from the root down. The two gauges share the middle layer, 4405.
        int32_t layers[3];
    } const overheads[] = {
        {ovhd_gauge, {4400, 4405, 4406}},
        {ovhd2_gauge, {4416, 4405, 4418}},
    };
    for (const Overhead& o : overheads) {
        const ELEMENT_HEADER* element = o.gauge.elements_list[0];
        // Each layer hangs on the one before. A chain that is too short stops at the assertion
        // inside the loop, and one that is too long fails the null check after it.
        for (int32_t bitmap : o.layers) {
            ASSERT_NE(element, nullptr) << o.gauge.gauge_name;
            EXPECT_EQ(element->resource_id, bitmap) << o.gauge.gauge_name;
            element = element->next_element ? element->next_element[0] : nullptr;
        }
        EXPECT_EQ(element, nullptr) << o.gauge.gauge_name;
    }
}

}  // namespace
