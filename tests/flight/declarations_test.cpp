// The declared records of the airspeed indicator, the radio altimeter and the
// altitude alerter, read as the panel system reads them: element chains,
// calibration tables, movement limits and mouse rectangle lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/module.h"

namespace {

using tovrix::host::Module;

// One calibration point: the value shown and the dial pixel the needle points at for it. Points
// are compared by index, so the tables must keep the declared order, rising or falling.
struct Point {
    double value;
    int32_t x, y;
};

// value kt, dial pixel
const std::vector<Point> speed_table = {
    {0, 118, 25},
    {60, 149, 34},
    {100, 184, 63},
    {120, 197, 92},
    {130, 200, 110},
    {140, 199, 128},
    {150, 195, 147},
    {160, 186, 164},
    {180, 157, 192},
    {200, 118, 204},
    {225, 75, 195},
    {250, 44, 170},
    {300, 26, 103},
    {350, 57, 48},
    {400, 102, 29},
};
// value ft, dial pixel, from the top of the ring down
const std::vector<Point> altitude_table = {
    {40000, 172, 50},
    {37500, 187, 66},
    {35000, 199, 89},
    {32500, 203, 114},
    {30000, 202, 134},
    {27500, 194, 155},
    {25000, 184, 172},
    {22500, 169, 186},
    {20000, 152, 197},
    {17500, 133, 203},
    {15000, 115, 205},
    {12500, 98, 204},
    {10000, 74, 195},
    {7500, 57, 184},
    {5000, 45, 171},
    {2500, 38, 160},
    {0, 34, 154},
};
// value ft, dial pixel
const std::vector<Point> height_table = {
    {6, 133, 28},
    {106, 190, 49},
    {206, 224, 99},
    {306, 224, 159},
    {406, 186, 205},
    {506, 130, 223},
    {606, 111, 221},
    {706, 92, 215},
    {806, 76, 205},
    {906, 60, 193},
    {1006, 48, 179},
    {1506, 32, 128},
    {2006, 40, 86},
    {2506, 65, 55},
};

// The expected state of one element of any kind. The rows fill it by position, so the order of the
// fields matters; fields left out keep defaults that mean "not used".
struct Element {
    int32_t kind;
    int32_t bitmap;
    PIXPOINT position;
    uint32_t flags;
    // needles
    PIXPOINT pivot = {0, 0};
    // 0 means that no token is bound to the needle.
    int32_t token = 0;
    // Null means that the needle must have no calibration table at all.
    const std::vector<Point>* table = nullptr;
    // Compared with max_degrees_per_tick. Only the altitude needle of the airspeed indicator sets
    // it, to 7.
    double limit = 0;
    // Whether an update callback must be present; which function it is does not get checked.
    bool value_function = false;
    // moving images: the vertical bottom bound
    double bottom = 0;
};

struct Rect {
    PIXBOX box;
    int32_t cursor;
    uint32_t flags;
};

// The chain lists the elements from the root down. The mouse list holds only the child rectangles;
// the parent and end records are checked by the test itself.
struct Gauge {
    const char* name;
    std::vector<Element> chain;
    std::vector<Rect> mouse;
};

constexpr int32_t S = ELEMENT_TYPE_STATIC_IMAGE, N = ELEMENT_TYPE_NEEDLE, I = ELEMENT_TYPE_ICON,
                  M = ELEMENT_TYPE_MOVING_IMAGE;
// The second value is the first with 0x80000000 added, so those rectangles accept one more button.
constexpr uint32_t left = 0x20200000, both = 0xA0200000;

// The expected records of four gauges, used by both tests. The drum bounds are compared exactly,
// so the 8.999999 of the middle drum is distinct from the 9.0 of its neighbours.
const Gauge gauges[] = {
    {"TOVRIXASPD",
     {
         {S, 4432, {0, 0}, 0x4081},
         {N, 4433, {115, 116}, 0x4083, {89, 89}, 73, &altitude_table, 7, true},
         {I, 4434, {0, 0}, 0x4003},
         {N, 4436, {115, 116}, 0x4083, {0, 13}, 116, &speed_table, 0, true},
         {N, 4435, {115, 116}, 0x4083, {32, 6}, 61, &speed_table, 0, true},
         {N, 4438, {115, 116}, 0x4083, {0, 4}, 0, &speed_table, 0, true},
         {N, 4437, {115, 116}, 0x4083, {0, 4}, 0, &speed_table, 0, true},
         {N, 4438, {115, 116}, 0x4083, {0, 4}, 0, &speed_table, 0, true},
     },
     {
         {{170, 178, 30, 53}, 2, left},
         {{199, 178, 30, 53}, 1, left},
         {{109, 0, 60, 70}, 2, left},
         {{169, 0, 60, 70}, 1, left},
         {{109, 71, 60, 70}, 2, left},
         {{169, 71, 60, 70}, 1, left},
         {{32, 162, 60, 70}, 2, left},
         {{92, 162, 60, 70}, 1, left},
     }},
    {"TOVRIXRADALT",
     {
         {S, 4608, {0, 0}, 0x4083},
         {N, 4611, {131, 128}, 0x4083, {0, 9}, 0, &height_table, 0, true},
         {N, 4610, {131, 128}, 0x4083, {13, 16}, 0, &height_table, 0, true},
         {N, 4612, {223, 225}, 0x4083, {21, 21}, 0, nullptr, 0, true},
         {S, 4609, {0, 0}, 0x3},
         {S, 4614, {18, 19}, 0x7},
         {S, 4613, {185, 47}, 0x4003},
     },
     {
         {{186, 191, 36, 67}, 2, left},
         {{222, 191, 36, 67}, 1, left},
     }},
    {"TOVRIXALTALRT",
     {
         {S, 20496, {0, 0}, 0x83},
         {.kind = M, .bitmap = 20499, .position = {116, 46}, .flags = 0x4083, .value_function = true, .bottom = 9.0},
         {.kind = M,
          .bitmap = 20497,
          .position = {134, 46},
          .flags = 0x4083,
          .value_function = true,
          .bottom = 8.999999},
         {.kind = M, .bitmap = 20497, .position = {152, 46}, .flags = 0x4083, .value_function = true, .bottom = 9.0},
         {S, 20501, {27, 31}, 0x7},
     },
     {
         {{141, 59, 43, 55}, 2, both},
         {{184, 59, 43, 55}, 1, both},
     }},
    {"TOVRIXALTALRTKNB",
     {
         {S, 20502, {0, 0}, 0x83},
         {N, 20503, {18, 18}, 0x83, {18, 18}, 0, nullptr, 0, true},
     },
     {
         {{0, 0, 36, 36}, 1, both},
     }},
};

// Compares the needle's own fields, then its table point by point. A failed ASSERT leaves only
// this function, so the caller goes on with the next element.
void check_needle(const Element& want, const ELEMENT_NEEDLE& got, const std::string& where)
{
    EXPECT_EQ(got.header.ofs.x, want.pivot.x) << where;
    EXPECT_EQ(got.header.ofs.y, want.pivot.y) << where;
    EXPECT_EQ(got.source_var.id, want.token) << where;
    EXPECT_EQ(got.max_degrees_per_tick, want.limit) << where;
    EXPECT_EQ(got.update_cb != nullptr, want.value_function) << where;
    // Without a table only the size is checked, and the pointer is left alone.
    if (!want.table) {
        EXPECT_EQ(got.nonlinearity_table_size, 0) << where;
        return;
    }
    // Size and pointer must both hold before the loop reads the declared table.
    ASSERT_EQ(got.nonlinearity_table_size, static_cast<int32_t>(want.table->size())) << where;
    ASSERT_NE(got.nonlinearity_table, nullptr) << where;
    for (size_t p = 0; p < want.table->size(); ++p) {
        const Point& w = (*want.table)[p];
        const NONLINEARITY& g = got.nonlinearity_table[p];
        EXPECT_EQ(g.value, w.value) << where << " point " << p;
        EXPECT_EQ(g.pt.x, w.x) << where << " point " << p;
        EXPECT_EQ(g.pt.y, w.y) << where << " point " << p;
        // The points are given as dial pixels, so the degrees stay 0.
        EXPECT_EQ(g.degrees, 0) << where << " point " << p;
    }
}

// Checks the header fields that all kinds share, then the fields of the expected kind. The casts
// work because each record starts with its header.
void check_element(const Element& want, const ELEMENT_HEADER* got, const std::string& where)
{
    EXPECT_EQ(got->element_type, want.kind) << where;
    EXPECT_EQ(got->resource_id, want.bitmap) << where;
    EXPECT_EQ(got->position.x, want.position.x) << where;
    EXPECT_EQ(got->position.y, want.position.y) << where;
    EXPECT_EQ(got->image_flags, want.flags) << where;
    // None of these elements may react to a failed system.
    EXPECT_EQ(got->failure_systems, nullptr) << where;
    EXPECT_EQ(got->aircraft_special_instrumentation, 0u) << where;
    switch (want.kind) {
        case ELEMENT_TYPE_NEEDLE: check_needle(want, *reinterpret_cast<const ELEMENT_NEEDLE*>(got), where); break;
        case ELEMENT_TYPE_ICON: {
            auto* icon = reinterpret_cast<const ELEMENT_ICON*>(got);
            // The icon has no variable, no callback and a single picture, so nothing selects
            // another one.
            EXPECT_EQ(icon->source_var.id, 0) << where;
            EXPECT_EQ(icon->update_cb, nullptr) << where;
            EXPECT_EQ(icon->num_icons, 1) << where;
            EXPECT_EQ(icon->switch_type, 0) << where;
            break;
        }
        case ELEMENT_TYPE_MOVING_IMAGE: {
            auto* moving = reinterpret_cast<const ELEMENT_MOVING_IMAGE*>(got);
            // The drums move only vertically: the x side is empty, and y is driven by the callback
            // and not by a variable.
            EXPECT_EQ(moving->source_var_x.id, 0) << where;
            EXPECT_EQ(moving->min_x, 0) << where;
            EXPECT_EQ(moving->max_x, 0) << where;
            EXPECT_EQ(moving->update_x_cb, nullptr) << where;
            EXPECT_EQ(moving->source_var_y.id, 0) << where;
            EXPECT_EQ(moving->min_y, 0) << where;
            EXPECT_EQ(moving->max_y, want.bottom) << where;
            EXPECT_NE(moving->update_y_cb, nullptr) << where;
            break;
        }
        // Static images have nothing to compare beyond the header.
        default: break;
    }
}

TEST(FlightDeclarations, ElementChainsAsDeclared)
{
    // Declared before the module, so that it is destroyed after it and outlives every use the
    // module makes of it.
    PANELS table{};
    Module module(std::filesystem::path(TOVRIX_TEST_MODULE_DIR) / "TOVRIX.so", &table);
    for (const Gauge& g : gauges) {
        GAUGEHDR* header = module.find_gauge(g.name);
        // These checks are fatal because the lines after them follow the pointers.
        ASSERT_NE(header, nullptr) << g.name;
        ASSERT_NE(header->elements_list, nullptr) << g.name;
        // The list ends with a null, so this proves that there is one root.
        EXPECT_EQ(header->elements_list[1], nullptr) << g.name;
        const ELEMENT_HEADER* element = header->elements_list[0];
        for (size_t n = 0; n < g.chain.size(); ++n) {
            std::string where = std::string(g.name) + " element " + std::to_string(n);
            ASSERT_NE(element, nullptr) << where;
            check_element(g.chain[n], element, where);
            // Each element points to a null-terminated list of children. In these gauges that list
            // holds one child, so the tree can be walked as a chain.
            ELEMENT_HEADER** children = element->next_element;
            // The last element may have no list or an empty one. Leaving the loop here keeps the
            // checks below from demanding a child.
            if (n + 1 == g.chain.size()) {
                EXPECT_TRUE(!children || !children[0]) << where << " is the last";
                break;
            }
            ASSERT_NE(children, nullptr) << where;
            EXPECT_EQ(children[1], nullptr) << where << " has one child";
            element = children[0];
        }
    }
}

// A mouse list is flat: a parent record, the children, an end-of-parent record and an end-of-list
// record. With the radio altimeter's two rectangles these stand at indexes 0, 1 to 2, 3 and 4.
TEST(FlightDeclarations, MouseListsAsDeclared)
{
    PANELS table{};
    Module module(std::filesystem::path(TOVRIX_TEST_MODULE_DIR) / "TOVRIX.so", &table);
    for (const Gauge& g : gauges) {
        GAUGEHDR* header = module.find_gauge(g.name);
        ASSERT_NE(header, nullptr) << g.name;
        const MOUSERECT* list = header->mouse_rect;
        ASSERT_NE(list, nullptr) << g.name;
        EXPECT_EQ(list[0].rect_type, MOUSE_RECT_PARENT) << g.name;
        // The parent has no size of its own.
        EXPECT_EQ(list[0].relative_box.size_x, 0) << g.name;
        EXPECT_EQ(list[0].relative_box.size_y, 0) << g.name;
        EXPECT_EQ(list[0].cursor, CURSOR_NONE) << g.name;
        EXPECT_EQ(list[0].help_id, 0) << g.name;
        for (size_t n = 0; n < g.mouse.size(); ++n) {
            // Index 0 is the parent, so expected rectangle n stands at n + 1.
            const MOUSERECT& r = list[n + 1];
            const Rect& want = g.mouse[n];
            std::string where = std::string(g.name) + " rectangle " + std::to_string(n + 1);
            // Fatal, so that a list with too few children stops the test at its end record and is
            // not read past its end.
            ASSERT_EQ(r.rect_type, MOUSE_RECT_CHILD) << where;
            EXPECT_EQ(r.relative_box.x, want.box.x) << where;
            EXPECT_EQ(r.relative_box.y, want.box.y) << where;
            EXPECT_EQ(r.relative_box.size_x, want.box.size_x) << where;
            EXPECT_EQ(r.relative_box.size_y, want.box.size_y) << where;
            EXPECT_EQ(r.cursor, want.cursor) << where;
            EXPECT_EQ(r.mouse_flags, want.flags) << where;
            // The rectangle sends no event itself; clicks go to the function checked below.
            EXPECT_EQ(r.event_id, 0u) << where;
            EXPECT_EQ(r.help_id, 0) << where;
            EXPECT_NE(r.mouse_function, nullptr) << where;
        }
        // An extra child would stand here, so this also proves that the list is not too long.
        EXPECT_EQ(list[g.mouse.size() + 1].rect_type, MOUSE_RECT_END_PARENT) << g.name;
        EXPECT_EQ(list[g.mouse.size() + 2].rect_type, MOUSE_RECT_EOL) << g.name;
    }
}

}  // namespace
