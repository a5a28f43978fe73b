/*
 * Checks the two pointer values of the N1 and N2 gauges and the faces that carry them. The main
 * pointer shows the percentage limited to 0 to 110, while the units pointer shows what remains
 * above the last whole ten. The face test then follows each gauge's chain from background to units
 * needle to main needle and compares the calibration tables, which differ only at 20 percent.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/n1n2.h"
#include "modules/main_gauges.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(N1N2MainPointer, LimitsToZeroAndMaximum)
{
    struct Case {
        double percent;
        double shown;
    } const cases[] = {
        {0, 0},
        {87.3, 87.3},
        {105, 105},
        {107, 107},  // beyond the last table point, not limited
        {110, 110},
        {110.001, 110},
        {115, 110},
        {inf, 110},
        {-0.001, 0},
        {-50, 0},
        {-inf, 0},
    };
    // Exact comparison is right here, because the result is either the input itself or one of the
    // two limits.
    for (const Case& c : cases) EXPECT_EQ(n1n2_main_percent(c.percent), c.shown) << c.percent;
    // NaN equals nothing, itself included, so it cannot be a row of the table.
    EXPECT_TRUE(std::isnan(n1n2_main_percent(std::nan(""))));
}

// The whole tens are taken off and the fraction stays: 105.5 less 100 gives 5.5. In the last row
// 4294967295 less 4294967290 gives 5.
TEST(N1N2UnitsPointer, ShowsTheLastDigitWithItsFraction)
{
    struct Case {
        double percent;
        double units;
    } const cases[] = {
        {0, 0},
        {87.3, 7.3},
        {9.99, 9.99},
        {10, 0},
        {20, 0},
        {100, 0},
        {105.5, 5.5},
        {107, 7},
        {115, 5},
        {4294967295, 5},  // largest whole part in range
    };
    for (const Case& c : cases) EXPECT_NEAR(n1n2_units_percent(c.percent), c.units, 1e-9) << c.percent;
    // Whole tens must give exactly zero, without the tolerance allowed above.
    for (double exact : {0.0, 10.0, 20.0, 100.0}) EXPECT_EQ(n1n2_units_percent(exact), 0.0) << exact;
}

TEST(N1N2UnitsPointer, DefinedForInputsOutsideTheWholeNumberRange)
{
    // The whole part counts as 0 below zero and for not a number, as the
    // largest 32-bit number beyond it; the formula then runs as for any input.
    EXPECT_DOUBLE_EQ(n1n2_units_percent(-3), -3);
    // The whole part stops at 4294967295, whose whole tens are 4294967290, so the result is far
    // larger than 10.
    EXPECT_DOUBLE_EQ(n1n2_units_percent(1e10), 1e10 - 4294967290.0);
    EXPECT_EQ(n1n2_units_percent(inf), inf);
    EXPECT_TRUE(std::isnan(n1n2_units_percent(std::nan(""))));
    EXPECT_EQ(n1n2_units_percent(-inf), -inf);
}

// The declared faces: each gauge's token on its main pointer, and the one
// point where the N1 and N2 tables differ.
const ELEMENT_NEEDLE& needle_at(const GAUGEHDR& gauge, int depth)
{
    // Depth 0 is the background. There is no null check, so the chain must be at least as long as
    // the depth asked for.
    const ELEMENT_HEADER* element = gauge.elements_list[0];
    for (int i = 0; i < depth; ++i) element = element->next_element[0];
    EXPECT_EQ(element->element_type, ELEMENT_TYPE_NEEDLE);
    // Valid only for a needle, whose record begins with the header.
    return *reinterpret_cast<const ELEMENT_NEEDLE*>(element);
}

TEST(N1N2Faces, TokensAndTablesPerGauge)
{
    struct Case {
        // A reference, so that the rows look at the real gauge records and not at copies.
        const GAUGEHDR& gauge;
        const char* name;
        int32_t token;
        PIXPOINT point_20;
    } const cases[] = {
        {e1n1_gauge, "TOVRIX_E1N1", 624, {153, 33}},
        {e2n1_gauge, "TOVRIX_E2N1", 643, {153, 33}},
        {e1n2_gauge, "TOVRIX_E1N2", 625, {143, 23}},
        {e2n2_gauge, "TOVRIX_E2N2", 644, {143, 23}},
    };
    // value %, dial point; 20 % filled in per gauge
    const NONLINEARITY shared[] = {
        {{82, 2}, 0, 0},
        {{122, 9}, 10, 0},
        {{0, 0}, 20, 0},
        {{172, 68}, 30, 0},
        {{171, 109}, 40, 0},
        {{152, 144}, 50, 0},
        {{119, 166}, 60, 0},
        {{79, 171}, 70, 0},
        {{41, 159}, 80, 0},
        {{13, 130}, 90, 0},
        {{1, 92}, 100, 0},
        {{3, 79}, 105, 0},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.gauge.gauge_name, c.name);
        EXPECT_EQ(c.gauge.mouse_rect, nullptr) << c.name;
        EXPECT_EQ(c.gauge.elements_list[0]->resource_id, 4439) << c.name;
        const ELEMENT_NEEDLE& units = needle_at(c.gauge, 1);
        EXPECT_EQ(units.header.resource_id, 4441) << c.name;
        // No token is bound to the units needle; only the main needle names one.
        EXPECT_EQ(units.source_var.id, 0) << c.name;
        // Guards the read of index 2, as the check for 12 below guards the loop.
        ASSERT_EQ(units.nonlinearity_table_size, 3) << c.name;
        EXPECT_EQ(units.nonlinearity_table[2].value, 9.99) << c.name;
        const ELEMENT_NEEDLE& main = needle_at(c.gauge, 2);
        EXPECT_EQ(main.header.resource_id, 4440) << c.name;
        EXPECT_EQ(main.header.next_element, nullptr) << c.name;
        EXPECT_EQ(main.source_var.id, c.token) << c.name;
        ASSERT_EQ(main.nonlinearity_table_size, 12) << c.name;
        for (int i = 0; i < 12; ++i) {
            // Index 2 is the 20 percent row. Its {0, 0} in the shared table only holds the place
            // and is never compared.
            PIXPOINT want = i == 2 ? c.point_20 : shared[i].pt;
            EXPECT_EQ(main.nonlinearity_table[i].value, shared[i].value) << c.name << " #" << i;
            EXPECT_EQ(main.nonlinearity_table[i].pt.x, want.x) << c.name << " #" << i;
            EXPECT_EQ(main.nonlinearity_table[i].pt.y, want.y) << c.name << " #" << i;
        }
    }
}

}  // namespace
