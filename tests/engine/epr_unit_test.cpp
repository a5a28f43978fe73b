/*
 * Checks the EPR computation from its two inputs to the dial that shows it. epr_from_inputs turns
 * the inputs into a value in hundredths, and three drum functions split that value into digits,
 * each taking the result of the drum to its right, so they must be called from the hundredths up.
 * The cache tests compare epr_readout_cached with a fresh epr_readout byte for byte, for repeated,
 * changed and special inputs. The last test walks the element chain of both gauges and compares it
 * with a table of expected places and bounds.
 */
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include "engine/epr.h"
#include "modules/main_gauges.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();

TEST(Epr, EachLadderThresholdAboveTheSecondInputTakesOneHundredth)
{
    // At 100 percent: 214 less k, k the thresholds strictly above P.
    struct Case {
        double p;
        int k;
    } const cases[] = {
        {-inf, 16}, {0, 16},    {162, 16},  {163, 15},  {490, 15},         {491, 14},  {818, 14},  {819, 13},
        {1145, 13}, {1146, 12}, {1473, 12}, {1474, 11}, {1801, 11},        {1802, 10}, {2128, 10}, {2129, 9},
        {2456, 9},  {2457, 8},  {2784, 8},  {2785, 7},  {3111, 7},         {3112, 5},  // 3112 stands twice
        {3439, 5},  {3440, 4},  {4094, 4},  {4095, 3},  {4422, 3},         {4423, 2},  {4750, 2},  {4751, 1},
        {5077, 1},  {5078, 0},  {16383, 0}, {inf, 0},   {std::nan(""), 0},  // no threshold compares above it
    };
    // The cases stand in pairs around each threshold: 162 is below 163 and loses all 16, 163
    // itself loses 15. At 3112 two equal thresholds fall away together, so the loss drops from 7
    // to 5.
    for (const Case& c : cases) EXPECT_NEAR(epr_from_inputs(100, c.p), 214 - c.k, 1e-9) << c.p;
}

TEST(Epr, IdleBelow45Percent)
{
    // From 45 up the value is 2.14 * n less the ladder's loss: 45 gives 96.3 - 16 = 80.3, and 60
    // with no loss gives 128.4. Below 45 it is 95 whatever the second input.
    struct Case {
        double n, p;
        double e;
    } const cases[] = {
        {0, 0, 95},
        {0, 16383, 95},
        {44.99, 0, 95},
        {-10, 3000, 95},
        {-inf, 0, 95},
        {45, 0, 80.3},
        {60, 16383, 128.4},
        {100, 0, 198},
    };
    for (const Case& c : cases) EXPECT_NEAR(epr_from_inputs(c.n, c.p), c.e, 1e-9) << c.n << " " << c.p;
    EXPECT_EQ(epr_from_inputs(inf, 0), inf);
    // NaN does not compare below 45, so it misses the idle branch and passes through the formula.
    EXPECT_TRUE(std::isnan(epr_from_inputs(std::nan(""), 0)));
}

TEST(EprDrums, RollLikeAnOdometerUpTo999)
{
    struct Case {
        double e;
        double units, tenths, hundredths;
    } const cases[] = {
        {95, 0, 9, 5},
        {80.3, 0, 8, 0.3},
        {90, 0, 9, 0},
        {100, 1, 0, 0},
        {198, 1, 9, 8},
        {207, 2, 0, 7},
        {128.4, 1, 2, 8.4},
        {195.3, 1, 9, 5.3},
        {189.5, 1, 8.5, 9.5},                   // the tenths drum rolls with the hundredths drum
        {199.5, 1.5, 9.5, 9.5},                 // all three roll
        {109.99999999, 1, 0.999999, 9.999999},  // the hundredths drum stops short of 10
        {998.9, 9, 9, 8.9},
        {999, 9, 9, 9},
        {999.5, 9, 9, 9},
        {1000, 9, 9, 9},
        {4e10, 9, 9, 9},
        {1e300, 9, 9, 9},
        {inf, 9, 9, 9},  // whole parts beyond 32 bits
    };
    for (const Case& c : cases) {
        // The order matters: a drum moves on by as much as its right-hand neighbour is past 9. For
        // 199.5 the hundredths stand at 9.5, which puts the tenths at 9.5, which puts the units at
        // 1.5. At 95 the tenths are exactly 9 and the units stay at 0.
        double hundredths = epr_hundredths_drum(c.e);
        double tenths = epr_tenths_drum(c.e, hundredths);
        double units = epr_units_drum(c.e, tenths);
        EXPECT_NEAR(hundredths, c.hundredths, 1e-9) << c.e;
        EXPECT_NEAR(tenths, c.tenths, 1e-9) << c.e;
        EXPECT_NEAR(units, c.units, 1e-9) << c.e;
    }
}

TEST(EprDrums, NotANumberIsDefined)
{
    // Not 999 or more, not below it either: the hundredths drum shows 9 and
    // the whole parts count as 0.
    double e = std::nan("");
    double hundredths = epr_hundredths_drum(e);
    EXPECT_EQ(hundredths, 9);
    EXPECT_EQ(epr_tenths_drum(e, hundredths), 0);
    EXPECT_EQ(epr_units_drum(e, 0), 0);
}

// Compares bits, not values: a NaN equals the same NaN, while 0.0 and -0.0 differ. This needs a
// struct without padding, whose bytes would be compared as well.
bool same_bytes(const EprReadout& a, const EprReadout& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The cached readout is the worked-out one at every step, whichever inputs
// stay and whichever change.
TEST(EprReadoutCache, GivesWhatTheComputationGives)
{
    const double nan = std::nan("");
    struct Case {
        const char* name;
        // Fed in order to one cache, so that a step can hit or miss the entry left by the step
        // before. The pair 2000 and 2100 lies on one rung, both losing 10, so there the key
        // changes although the value does not.
        std::vector<EprInputs> steps;
    } const cases[] = {
        {"steady", {{80, 2000}, {80, 2000}, {80, 2000}}},
        {"speed alone changes", {{80, 2000}, {81, 2000}, {80, 2000}}},
        {"second input alone changes", {{80, 2000}, {80, 3112}, {80, 2000}}},
        {"second input within one rung", {{80, 2000}, {80, 2100}, {80, 2000}}},
        {"both change at once", {{60, 100}, {100, 5078}, {60, 100}}},
        {"through idle and back", {{46, 0}, {44, 0}, {44, 16383}, {46, 0}}},
        {"zero and negative zero", {{0.0, 0.0}, {-0.0, 0.0}, {0.0, -0.0}}},
        {"not a number stays", {{nan, 0}, {nan, 0}, {80, nan}, {80, nan}}},
        {"infinities", {{inf, 0}, {-inf, 0}, {80, inf}, {80, -inf}}},
        {"from zero inputs on", {{0, 0}, {0, 0}, {1, 0}}},  // the empty cache's key
    };
    for (const Case& c : cases) {
        // Each case starts with an empty cache. Inputs of zero equal its zeroed key, yet the first
        // answer must still be the computed readout and not the zeroed one.
        EprReadoutCache cache;
        for (size_t i = 0; i < c.steps.size(); ++i)
            EXPECT_TRUE(same_bytes(epr_readout_cached(cache, c.steps[i]), epr_readout(c.steps[i])))
                << c.name << ", step " << i;
    }
}

// Every input is part of the key: changing any one of them, the others held,
// makes the cache work the readout out again.
TEST(EprReadoutCache, AnyInputChangedChangesTheKey)
{
    static_assert(sizeof(EprInputs) % sizeof(double) == 0, "the inputs are doubles");
    // Counted from the struct's size, so a double added to EprInputs is tested without a change
    // here.
    constexpr size_t inputs = sizeof(EprInputs) / sizeof(double);
    const EprInputs held = {80, 2000};
    for (size_t k = 0; k < inputs; ++k) {
        EprReadoutCache cache;
        epr_readout_cached(cache, held);
        EprInputs changed = held;
        double value;
        std::memcpy(&value, reinterpret_cast<const char*>(&changed) + k * sizeof value, sizeof value);
        // For the second input 2000 becomes 3000, which lowers the ladder's loss from 10 to 7 and
        // lifts epr_from_inputs from 161.2 to 164.2, so an old readout would differ.
        value += 1000;
        std::memcpy(reinterpret_cast<char*>(&changed) + k * sizeof value, &value, sizeof value);
        epr_readout_cached(cache, changed);
        // The stored key must be the new inputs in full. If one input were left out of the
        // comparison, the old key would still be there.
        EXPECT_EQ(std::memcmp(&cache.key, &changed, sizeof changed), 0) << "input " << k;
        EXPECT_TRUE(same_bytes(cache.readout, epr_readout(changed))) << "input " << k;
    }
}

// The declared dials: drum bitmaps, places and bounds, both pointers on one table.
TEST(EprDials, DrumsAndPointers)
{
    struct Row {
        int32_t kind, bitmap, x, y;
        double top, bottom;  // drums: vertical bounds
    } const rows[] = {
        {ELEMENT_TYPE_STATIC_IMAGE, 4448, 0, 0, 0, 0},
        {ELEMENT_TYPE_MOVING_IMAGE, 4464, 94, 110, 10.0, 0.0},
        {ELEMENT_TYPE_MOVING_IMAGE, 4466, 79, 110, 10.0, 0.0},
        {ELEMENT_TYPE_MOVING_IMAGE, 4468, 61, 110, 9.0, 0.0},
        {ELEMENT_TYPE_NEEDLE, 4450, 84, 83, 0, 0},
        {ELEMENT_TYPE_NEEDLE, 4449, 84, 83, 0, 0},
    };
    for (const GAUGEHDR* gauge : {&epr1_gauge, &epr2_gauge}) {
        const ELEMENT_HEADER* element = gauge->elements_list[0];
        for (const Row& r : rows) {
            // Stops before a chain that is too short is dereferenced.
            ASSERT_NE(element, nullptr) << gauge->gauge_name;
            EXPECT_EQ(element->element_type, r.kind) << gauge->gauge_name << " " << r.bitmap;
            EXPECT_EQ(element->resource_id, r.bitmap) << gauge->gauge_name;
            EXPECT_EQ(element->position.x, r.x) << r.bitmap;
            EXPECT_EQ(element->position.y, r.y) << r.bitmap;
            EXPECT_EQ(element->image_flags, 0x4083u) << r.bitmap;
            if (r.kind == ELEMENT_TYPE_MOVING_IMAGE) {
                // The cast works because the element header is the first member of the larger
                // struct.
                const auto* drum = reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(element);
                // The bounds run downwards: min_y holds the larger number and max_y is 0.
                EXPECT_EQ(drum->min_y, r.top) << r.bitmap;
                EXPECT_EQ(drum->max_y, r.bottom) << r.bitmap;
                // No horizontal callback and no horizontal range, so a drum moves only up and
                // down.
                EXPECT_EQ(drum->update_x_cb, nullptr) << r.bitmap;
                EXPECT_EQ(drum->min_x, 0) << r.bitmap;
                EXPECT_EQ(drum->max_x, 0) << r.bitmap;
            }
            if (r.kind == ELEMENT_TYPE_NEEDLE) {
                const auto* needle = reinterpret_cast<const ELEMENT_NEEDLE*>(element);
                EXPECT_EQ(needle->header.ofs.x, r.bitmap == 4449 ? 29 : 0) << r.bitmap;
                EXPECT_EQ(needle->header.ofs.y, 5) << r.bitmap;
                // An assertion that ends the test, since entry 16 is read below.
                ASSERT_EQ(needle->nonlinearity_table_size, 17) << r.bitmap;
                EXPECT_EQ(needle->nonlinearity_table[0].value, 90) << r.bitmap;
                EXPECT_EQ(needle->nonlinearity_table[11].pt.x, 2) << r.bitmap;  // 200 at (2, 75)
                EXPECT_EQ(needle->nonlinearity_table[11].pt.y, 75) << r.bitmap;
                EXPECT_EQ(needle->nonlinearity_table[16].value, 250) << r.bitmap;
            }
            // The chain ends either with a null list or with a list whose first entry is null.
            element = element->next_element ? element->next_element[0] : nullptr;
        }
        // After the last row nothing may be left, so an extra element is caught too.
        EXPECT_EQ(element, nullptr) << gauge->gauge_name;
    }
}

}  // namespace
