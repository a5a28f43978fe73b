/*
 * Checks that setting or clearing a flag by position touches one element of a linked chain or
 * none, and that turning a double into a 32-bit integer gives a fixed result for every kind of
 * input. Both parts run tables of cases, and the failing input is printed with each mismatch. The
 * chain is built afresh for each case, so no flag carries over.
 */
#include <gtest/gtest.h>

#include "frame/convert.h"
#include "frame/standard_routines.h"

#include <cmath>
#include <limits>

namespace {

// A three-element chain: root -> a -> b.
struct Chain {
    // Declared from the tail up: members are initialised in this order, and each list takes the
    // address of the element above it. The pointers refer to this object's own members, so a
    // copied Chain would still point into its source.
    ELEMENT_STATIC_IMAGE b{.header = {.resource_id = 3, .image_flags = 0x3}};
    ELEMENT_HEADER* b_list[2] = {&b.header, nullptr};
    ELEMENT_STATIC_IMAGE a{.header = {.resource_id = 2, .next_element = b_list, .image_flags = 0x3}};
    ELEMENT_HEADER* a_list[2] = {&a.header, nullptr};
    ELEMENT_STATIC_IMAGE root{.header = {.resource_id = 1, .next_element = a_list, .image_flags = 0x3}};
};

TEST(ElementFlags, SetAndClearTheNthElementAlongTheChain)
{
    struct Case {
        // Counted from 0 at the element passed in, so 1 is its child.
        uint32_t n;
        uint32_t root, a, b;  // flags after set_nth_element_flags
    } const cases[] = {
        {0, 0x40000003, 0x3, 0x3},
        {1, 0x3, 0x40000003, 0x3},
        {2, 0x3, 0x3, 0x40000003},
        {3, 0x3, 0x3, 0x3},  // beyond the end: nothing changes
        {0xFFFFFFFF, 0x3, 0x3, 0x3},
    };
    for (const Case& c : cases) {
        Chain chain;
        set_nth_element_flags(&chain.root.header, c.n, IMAGE_HIDDEN);
        EXPECT_EQ(chain.root.header.image_flags, c.root) << c.n;
        EXPECT_EQ(chain.a.header.image_flags, c.a) << c.n;
        EXPECT_EQ(chain.b.header.image_flags, c.b) << c.n;
        // Only the one bit may go: 0x40000003 returns to 0x3, and the lower bits stay.
        clear_nth_element_flags(&chain.root.header, c.n, IMAGE_HIDDEN);
        EXPECT_EQ(chain.root.header.image_flags, 0x3u) << c.n;
        EXPECT_EQ(chain.a.header.image_flags, 0x3u) << c.n;
        EXPECT_EQ(chain.b.header.image_flags, 0x3u) << c.n;
    }
}

TEST(ElementFlags, EmptyChildListEndsTheWalk)
{
    Chain chain;
    ELEMENT_HEADER* empty[1] = {nullptr};
    // A list holding just the null terminator, unlike b, which has no list at all. It cuts b off,
    // so position 2 no longer exists.
    chain.a.header.next_element = empty;
    set_nth_element_flags(&chain.root.header, 2, IMAGE_HIDDEN);
    EXPECT_EQ(chain.b.header.image_flags, 0x3u);
    EXPECT_EQ(chain.a.header.image_flags, 0x3u);
}

TEST(Truncation, DefinedForEveryDouble)
{
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The fraction is dropped towards zero, then the result is held to the target's range: -1.9
    // gives -1 signed but 0 unsigned, and 2147483648.0 stops at INT32_MAX signed but fits
    // unsigned. NaN gives 0.
    struct Case {
        double in;
        int32_t i32;
        uint32_t u32;
    } const cases[] = {
        {0.0, 0, 0},
        {1.9, 1, 1},
        {-0.5, 0, 0},
        {-1.9, -1, 0},
        {std::nan(""), 0, 0},
        {inf, INT32_MAX, UINT32_MAX},
        {-inf, INT32_MIN, 0},
        {2147483647.0, INT32_MAX, 2147483647},
        {2147483647.9, INT32_MAX, 2147483647},
        {2147483648.0, INT32_MAX, 2147483648u},
        {-2147483648.0, INT32_MIN, 0},
        {-2147483648.9, INT32_MIN, 0},
        {-2147483649.0, INT32_MIN, 0},
        {-2147483649.5, INT32_MIN, 0},
        {-1.0, -1, 0},
        {4294967295.0, INT32_MAX, UINT32_MAX},
        {4294967295.5, INT32_MAX, UINT32_MAX},
        {4294967296.0, INT32_MAX, UINT32_MAX},
        {1e300, INT32_MAX, UINT32_MAX},
        {95200.0, 95200, 95200},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(truncate_to_int32(c.in), c.i32) << c.in;
        EXPECT_EQ(truncate_to_uint32(c.in), c.u32) << c.in;
    }
}

}  // namespace
