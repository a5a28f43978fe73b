/*
 * Checks that one click moves a knob's target by 1 within 90 to 250 and its face by 3 degrees
 * around the circle, and that the face stays put at a stop. The step functions change the values
 * passed to them by reference, so the tests hand them local copies and leave the global targets
 * alone. The test of the starting values relies on that. The last test goes through the click
 * areas and the needle of both knob gauges.
 */
#include <gtest/gtest.h>

#include "engine/epr_knob.h"
#include "modules/main_gauges.h"

namespace {

struct Step {
    uint32_t target, angle;  // before
    uint32_t new_target, new_angle;
};

// Targets are unsigned, so 0 minus 1 would be 4294967295; the row that starts at 0 must still come
// out as 90.
TEST(EprKnob, StepDownStopsAt90AndWrapsTheFaceBelowZero)
{
    const Step steps[] = {
        {205, 69, 204, 66},  // at load
        {91, 84, 90, 81},    //
        {90, 84, 90, 84},    // stop: the face stays
        {89, 84, 90, 84},
        {0, 0, 90, 0},
        {182, 0, 181, 357},  // wrap
        {250, 3, 249, 0},
    };
    for (const Step& s : steps) {
        uint32_t target = s.target, angle = s.angle;
        epr_knob_step_down(target, angle);
        EXPECT_EQ(target, s.new_target) << s.target << " " << s.angle;
        EXPECT_EQ(angle, s.new_angle) << s.target << " " << s.angle;
    }
}

// As a signed 32-bit number 4000000000 would be negative and slip under the limit of 250, so that
// row needs an unsigned comparison.
TEST(EprKnob, StepUpStopsAt250AndWrapsTheFacePast357)
{
    const Step steps[] = {
        {205, 69, 206, 72},
        {249, 204, 250, 207},
        {250, 204, 250, 204},  // stop: the face stays
        {251, 204, 250, 204},
        {4000000000u, 357, 250, 357},
        {181, 357, 182, 0},  // wrap
        {90, 354, 91, 357},
    };
    for (const Step& s : steps) {
        uint32_t target = s.target, angle = s.angle;
        epr_knob_step_up(target, angle);
        EXPECT_EQ(target, s.new_target) << s.target << " " << s.angle;
        EXPECT_EQ(angle, s.new_angle) << s.target << " " << s.angle;
    }
}

TEST(EprKnob, TargetsStartAt205)
{
    EXPECT_EQ(eprTarget1, 205u);
    EXPECT_EQ(eprTarget2, 205u);
}

TEST(EprKnob, ClickAreasAndCursors)
{
    for (const GAUGEHDR* gauge : {&epr_knob1_gauge, &epr_knob2_gauge}) {
        const MOUSERECT* m = gauge->mouse_rect;
        ASSERT_NE(m, nullptr) << gauge->gauge_name;
        EXPECT_EQ(m[0].rect_type, MOUSE_RECT_PARENT);
        EXPECT_EQ(m[0].cursor, CURSOR_NONE);
        EXPECT_EQ(m[1].rect_type, MOUSE_RECT_CHILD);
        EXPECT_EQ(m[1].cursor, CURSOR_DOWNARROW);
        EXPECT_EQ(m[1].mouse_flags, 0x20200000u);
        EXPECT_EQ(m[2].rect_type, MOUSE_RECT_CHILD);
        EXPECT_EQ(m[2].cursor, CURSOR_UPARROW);
        EXPECT_EQ(m[2].mouse_flags, 0x20200000u);
        EXPECT_EQ(m[3].rect_type, MOUSE_RECT_END_PARENT);
        EXPECT_EQ(m[4].rect_type, MOUSE_RECT_EOL);
        // The cast holds only while the first element below elements_list[0] is a needle; nothing
        // checks its kind at run time.
        const auto* face = reinterpret_cast<const ELEMENT_NEEDLE*>(gauge->elements_list[0]->next_element[0]);
        EXPECT_EQ(face->nonlinearity_table_size, 0) << gauge->gauge_name;
        EXPECT_EQ(face->header.position.x, 21);
        EXPECT_EQ(face->header.ofs.x, 21);
    }
}

}  // namespace
