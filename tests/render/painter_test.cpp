// The display list and the Cairo painter on tiny surfaces: needles on their
// table points, drums on their cells, transparency, hidden, bright, night and
// the panel's lights.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <thread>
#include <vector>

#include "display/display_list.h"
#include "render/cairo_painter.h"

namespace {

using namespace tovrix::host;
using tovrix::render::CairoPainter;

// Colours are 0xAARRGGBB with full alpha. Picture::at sets the alpha byte of what it reads, so
// these constants compare directly with a pixel.
constexpr uint32_t grey = 0xFF808080, white = 0xFFFFFFFF, black = 0xFF000000;
constexpr uint32_t red = 0xFFFF0000, green = 0xFF00FF00, blue = 0xFF0000FF, yellow = 0xFFFFFF00;
// The key under which these tests register gauge bitmaps in Art and under which display_gauge
// looks them up; the two must agree.
const std::string module = "TEST";

Bitmap solid(int w, int h, uint32_t argb) { return {w, h, 24, std::vector<uint32_t>(size_t(w) * h, argb)}; }

// Horizontal bands of `cell` rows, one colour each, top to bottom.
Bitmap bands(int w, int cell, std::vector<uint32_t> colours)
{
    Bitmap b = solid(w, cell * int(colours.size()), 0);
    // i / w is the pixel's row and row / cell its band. With w 4 and cell 10, pixel 39 is in row 9
    // and takes colours[0], pixel 40 is in row 10 and takes colours[1].
    for (size_t i = 0; i < b.argb.size(); ++i) b.argb[i] = colours[i / w / cell];
    return b;
}

// A gauge under test: its elements chained root first, placed like the panel does.
struct Gauge {
    // The instance keeps this header's address, so a Gauge has to stay where it was built; a moved
    // one would still point at the old header.
    GAUGEHDR header{};
    GaugeInstance instance;

    // The chain must not be empty, and its elements stay the caller's: only pointers are kept, so
    // they must outlive the gauge. A change made to an element after construction shows in the
    // next picture without building the gauge anew.
    explicit Gauge(std::vector<ELEMENT_HEADER*> chain)
    {
        header.gauge_name = "TESTGAUGE";
        for (size_t i = 0; i + 1 < chain.size(); ++i) {
            // Two slots, value-initialised: the first takes the one child, the second stays null
            // and ends the list. The array lives on the heap, so the address stored in
            // next_element holds even when the vector of lists grows.
            lists.push_back(std::make_unique<ELEMENT_HEADER*[]>(2));
            lists.back()[0] = chain[i + 1];
            chain[i]->next_element = lists.back().get();
        }
        // Needle states and values have one entry per element, in chain order. That is why tests
        // write values[1] to feed the second element of the chain.
        instance = {&header,
                    element_chain(chain[0]),
                    std::vector<NeedleState>(chain.size()),
                    std::vector<ElementValue>(chain.size())};
    }
    // One update of the needles, as the panel does after the element update.
    void advance()
    {
        // The cast relies on the header standing at the start of ELEMENT_NEEDLE, and on
        // element_type being checked first. The needle state shares the element's index, so
        // entries of other elements stay untouched.
        for (size_t e = 0; e < instance.elements.size(); ++e)
            if (instance.elements[e]->element_type == ELEMENT_TYPE_NEEDLE)
                advance_needle(instance.needles[e], *reinterpret_cast<ELEMENT_NEEDLE*>(instance.elements[e]));
    }

    // Owns the child lists the elements point to through next_element, so they last exactly as
    // long as the gauge.
    std::vector<std::unique_ptr<ELEMENT_HEADER*[]>> lists;
};

// Paints gauges on a surface of the first gauge's size and reads pixels back.
struct Picture {
    std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface{nullptr, cairo_surface_destroy};

    // Builds the display list at once from the gauge's present state, so values, flags and needle
    // goals must be set, and advance called, before a Picture is made. Later changes to the gauge
    // need a new Picture.
    Picture(Art& art, const Gauge& g, bool night = false, Placement at = {}, bool panel_lights = false)
    {
        DisplayList list;
        list.gauges.push_back(display_gauge(g.instance, module, art, at, night, panel_lights));
        // The surface is as large as the stretched gauge: a 2 x 2 gauge placed 8 wide has scale 4
        // and gives 8 pixels. Coordinates passed to at are therefore surface pixels, not bitmap
        // pixels.
        list.width = list.gauges[0].width * list.gauges[0].scale_x;
        list.height = list.gauges[0].height * list.gauges[0].scale_y;
        // Night goes in twice, to display_gauge for the elements and here for the list. The night
        // level keeps its default, which the tests below expect to be 0.3.
        list.night = night;
        // A colour no test bitmap uses, so a pixel left uncovered cannot pass for a drawn one.
        list.background = 0x102030;
        surface.reset(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, int(list.width), int(list.height)));
        cairo_t* cr = cairo_create(surface.get());
        CairoPainter painter(art);
        painter.paint(cr, list);
        cairo_destroy(cr);
        // Cairo requires a flush before the pixels of an image surface are read directly; without
        // it pending drawing might be missing from the data.
        cairo_surface_flush(surface.get());
    }
    uint32_t at(int x, int y) const
    {
        auto* data = cairo_image_surface_get_data(surface.get());
        // The stride counts bytes, so the row offset is added to the byte pointer before the cast,
        // and x then counts whole pixels. There is no bounds check: x and y must lie on the
        // surface.
        return reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(surface.get()))[x] | 0xFF000000;
    }
};

ELEMENT_STATIC_IMAGE image(int32_t id, PIXPOINT at, uint32_t flags)
{
    return {
        .header = {.element_type = ELEMENT_TYPE_STATIC_IMAGE, .resource_id = id, .position = at, .image_flags = flags}};
}

// The pivot is the pixel of the needle's bitmap that lies on `at` and about which it turns; {0, 1}
// on the 19 x 3 pointer is the middle of its left end. The count must match the table's length. A
// limit of 0 lets one advance reach the goal, however far.
ELEMENT_NEEDLE needle(int32_t id, PIXPOINT at, PIXPOINT pivot, NONLINEARITY* table, uint32_t count, int32_t limit)
{
    ELEMENT_NEEDLE n{.header = {.element_type = ELEMENT_TYPE_NEEDLE,
                                .resource_id = id,
                                .position = at,
                                .ofs = pivot,
                                .image_flags = 0x4083},
                     .nonlinearity_table = table,
                     .nonlinearity_table_size = count,
                     .max_degrees_per_tick = limit};
    return n;
}

// The strongest channel, 0 to 255: 0xFF102030 gives 0x30. Tests on turned or dimmed pixels compare
// this against a bound, since smoothing and rounding can shift the exact colour.
int brightness(uint32_t argb) { return std::max({argb >> 16 & 0xFF, argb >> 8 & 0xFF, argb & 0xFF}); }

// A 41 x 41 grey dial with its centre at (20, 20) and a white pointer 19 px
// long, 3 px wide, pivot at its left end, aimed by a table round three sides.
NONLINEARITY dial_table[] = {
    {{20, 2}, -100, 0},  // twelve o'clock
    {{38, 20}, 0, 0},    // three
    {{20, 38}, 50, 0},   // six
    {{2, 20}, 100, 0},   // nine
};

Art dial_art()
{
    Art art;
    art.add(module, 1, solid(41, 41, grey));
    art.add(module, 2, solid(19, 3, white));
    return art;
}

TEST(Painter, NeedleGivenATablePointsValuePointsAtThatPixel)
{
    Art art = dial_art();
    // Each point gets a fresh gauge, so no angle carries over from the point before. For {20, 2}
    // the pixel on the pointer is (20, 5), 15 px out and inside its 19 px length; the offset (0,
    // -15) turned a quarter gives (15, 0), so (35, 20) must still be dial.
    for (const NONLINEARITY& point : dial_table) {
        ELEMENT_STATIC_IMAGE dial = image(1, {0, 0}, 0x4083);
        ELEMENT_NEEDLE pointer = needle(2, {20, 20}, {0, 1}, dial_table, 4, 0);
        Gauge g({&dial.header, &pointer.header});
        pointer.readout_goal = point.value;
        g.advance();
        Picture p(art, g);
        // Along the way to the point the pointer is white; a quarter turn off it is dial.
        int x = 20 + (point.pt.x - 20) * 15 / 18, y = 20 + (point.pt.y - 20) * 15 / 18;
        EXPECT_GT(brightness(p.at(x, y)), 0xF0) << point.value;
        EXPECT_EQ(p.at(20 - (point.pt.y - 20) * 15 / 18, 20 + (point.pt.x - 20) * 15 / 18), grey) << point.value;
    }
}

TEST(Painter, NeedleBetweenPointsTurnsByValueAndStopsAtTheEnds)
{
    Art art = dial_art();
    // Value 25 is halfway between 0 at three o'clock and 50 at six, so the pointer aims 45 degrees
    // down to the right. Pixel (31, 31) lies 11 px along both axes, about 15.6 px from the centre
    // and within the pointer's length.
    struct Case {
        double value;
        int x, y;  // a pixel the pointer covers
    } cases[] = {
        {25, 31, 31},   // halfway from three to six o'clock
        {-50, 31, 9},   // halfway from twelve to three
        {1e9, 5, 20},   // beyond the last point: nine o'clock
        {-1e9, 20, 5},  // before the first: twelve
    };
    for (const Case& c : cases) {
        ELEMENT_STATIC_IMAGE dial = image(1, {0, 0}, 0x4083);
        ELEMENT_NEEDLE pointer = needle(2, {20, 20}, {0, 1}, dial_table, 4, 0);
        Gauge g({&dial.header, &pointer.header});
        pointer.readout_goal = c.value;
        g.advance();
        EXPECT_GT(brightness(Picture(art, g).at(c.x, c.y)), 0xF0) << c.value;
    }
}

TEST(Painter, DrumValueShowsItsCellThroughTheWindow)
{
    Art art;
    art.add(module, 1, solid(12, 30, grey));
    art.add(module, 10, bands(4, 10, {red, green, blue, yellow}));
    // The drum element names only bitmap 10; its window is the bitmap with the next id, 11. Being
    // 6 wide over a strip 4 wide, it leaves columns 6 and 7 of the picture with no strip behind
    // them.
    art.add(module, 11, solid(6, 10, black));  // window, all open, wider than the strip
    // The value's place between the bounds picks the cell, whichever bound is larger. For {3, 0,
    // 1} it is (1 - 3) / (0 - 3) = 2/3 of the way, and 2/3 of the three steps between four cells
    // is cell 2, blue. A value that is no number shows the top cell.
    struct Case {
        double low, high;  // range bounds: top cell, bottom cell
        double value;
        uint32_t shown;
    } cases[] = {
        {0, 3, 0, red},
        {0, 3, 1, green},
        {0, 3, 2, blue},
        {0, 3, 3, yellow},
        {0, 3, 9, yellow},  // beyond the bound: the bottom cell
        {3, 0, 3, red},
        {3, 0, 1, blue},  // bounds the other way round
        {0, 3, NAN, red},
    };
    for (const Case& c : cases) {
        ELEMENT_STATIC_IMAGE back = image(1, {0, 0}, 0x4083);
        ELEMENT_MOVING_IMAGE drum{.header = {.element_type = ELEMENT_TYPE_MOVING_IMAGE,
                                             .resource_id = 10,
                                             .position = {2, 10},
                                             .image_flags = 0x4083},
                                  .min_y = c.low,
                                  .max_y = c.high};
        Gauge g({&back.header, &drum.header});
        g.instance.values[1].value = c.value;
        Picture p(art, g);
        // The first, a middle and the last row of the window at rows 10 to 19: a strip shifted by
        // even one row would show a neighbouring colour at one end.
        for (int y : {10, 15, 19}) EXPECT_EQ(p.at(3, y), c.shown) << c.value << " row " << y;
        EXPECT_EQ(p.at(3, 9), grey) << "above the window";
        EXPECT_EQ(p.at(3, 20), grey) << "below the window";
        EXPECT_EQ(p.at(7, 15), grey) << "the window beside the strip";
    }
}

TEST(Painter, DrumShowsWhereItsWindowIsBlack)
{
    Art art;
    art.add(module, 1, solid(12, 30, grey));
    art.add(module, 10, bands(4, 10, {red, green}));
    Bitmap window = solid(4, 10, black);
    // Index y * 4 is the first column of row y, so the white frame lands on column 2 of the
    // picture, where the drum stands, and the strip shows from column 3 on.
    for (int y = 0; y < 10; ++y) window.argb[size_t(y) * 4] = white;  // a frame down its left side
    art.add(module, 11, window);
    ELEMENT_STATIC_IMAGE back = image(1, {0, 0}, 0x4083);
    ELEMENT_MOVING_IMAGE drum{.header = {.element_type = ELEMENT_TYPE_MOVING_IMAGE,
                                         .resource_id = 10,
                                         .position = {2, 10},
                                         .image_flags = 0x4083},
                              .max_y = 1};
    Gauge g({&back.header, &drum.header});
    Picture p(art, g);
    EXPECT_EQ(p.at(2, 15), white);
    EXPECT_EQ(p.at(3, 15), red);
}

TEST(Painter, BlackIsSeeThroughOnlyWithTheTransparencyFlag)
{
    Art art;
    art.add(module, 1, solid(4, 4, grey));
    // One step away from black in every channel: only exact black may become see-through, so this
    // colour must survive with the flag and without it. The spot lies at (1, 1), which puts its
    // black pixel there and a near-black one at (2, 1).
    Bitmap spot = solid(2, 2, 0xFF010101);  // near black stays
    spot.argb[0] = black;
    art.add(module, 2, spot);
    for (uint32_t flags : {0x4083u, 0x80u}) {
        ELEMENT_STATIC_IMAGE back = image(1, {0, 0}, 0x80);
        ELEMENT_STATIC_IMAGE top = image(2, {1, 1}, flags);
        Gauge g({&back.header, &top.header});
        Picture p(art, g);
        EXPECT_EQ(p.at(1, 1), flags & IMAGE_USE_TRANSPARENCY ? grey : black) << flags;
        EXPECT_EQ(p.at(2, 1), 0xFF010101u) << flags;
    }
}

TEST(Painter, HiddenElementIsNotDrawnButItsChildrenAre)
{
    Art art;
    art.add(module, 1, solid(6, 2, grey));
    art.add(module, 2, solid(2, 2, red));
    art.add(module, 3, solid(2, 2, green));
    ELEMENT_STATIC_IMAGE back = image(1, {0, 0}, 0x83);
    ELEMENT_STATIC_IMAGE hidden = image(2, {0, 0}, 0x83 | IMAGE_HIDDEN);
    ELEMENT_STATIC_IMAGE child = image(3, {4, 0}, 0x83);
    // The child hangs below the hidden element in the chain, so a walk that stopped at a hidden
    // element would lose it too.
    Gauge g({&back.header, &hidden.header, &child.header});
    Picture p(art, g);
    EXPECT_EQ(p.at(0, 0), grey);
    EXPECT_EQ(p.at(4, 0), green);
    // The gauge points at this same element, so clearing the hidden flag here is enough for the
    // next picture to show it.
    hidden.header.image_flags = 0x83;
    EXPECT_EQ(Picture(art, g).at(0, 0), red);
}

TEST(Painter, NightDimsAllButBrightElements)
{
    Art art;
    art.add(module, 1, solid(4, 2, white));
    art.add(module, 2, solid(2, 2, white));
    ELEMENT_STATIC_IMAGE back = image(1, {0, 0}, 0x4083);
    ELEMENT_STATIC_IMAGE lamp = image(2, {2, 0}, 0x7);
    Gauge g({&back.header, &lamp.header});
    Picture day(art, g);
    EXPECT_EQ(day.at(0, 0), white);
    EXPECT_EQ(day.at(2, 0), white);
    Picture night(art, g, true);
    // 0.3 * 255 is 76.5; the tolerance of 1 accepts rounding either way, to 76 or 77.
    EXPECT_NEAR(brightness(night.at(0, 0)), 0.3 * 255, 1);
    EXPECT_EQ(night.at(2, 0), white);
}

TEST(Painter, PanelLightsAtNightLightTheLuminousElements)
{
    Art art;
    art.add(module, 1, solid(1, 1, white));
    // The lights matter only for a luminous element at night. A plain one stays dimmed with the
    // lights on, a bright one needs no lights, and by day everything shows in full.
    struct Case {
        const char* name;
        uint32_t flags;
        bool night, lights;
        bool lit;
    } cases[] = {
        {"luminous, night, lights on", 0x4083, true, true, true},
        {"luminous, night, lights off", 0x4083, true, false, false},
        {"plain, night, lights on", 0x83, true, true, false},
        {"bright, night, lights off", 0x7, true, false, true},
        {"luminous, day, lights on", 0x4083, false, true, true},
    };
    for (const Case& c : cases) {
        ELEMENT_STATIC_IMAGE dial = image(1, {0, 0}, c.flags);
        Gauge g({&dial.header});
        Picture p(art, g, c.night, {}, c.lights);
        if (c.lit)
            EXPECT_EQ(p.at(0, 0), white) << c.name;
        else
            EXPECT_NEAR(brightness(p.at(0, 0)), 0.3 * 255, 1) << c.name;
    }
}

TEST(Painter, IconShowsTheBitmapOfItsState)
{
    Art art;
    art.add(module, 1, solid(2, 2, grey));
    art.add(module, 5, solid(2, 2, red));
    art.add(module, 6, solid(2, 2, green));
    ELEMENT_STATIC_IMAGE back = image(1, {0, 0}, 0x83);
    ELEMENT_ICON icon{.header = {.element_type = ELEMENT_TYPE_ICON, .resource_id = 5, .image_flags = 0x83},
                      .switch_type = 3,
                      .num_icons = 2};
    Gauge g({&back.header, &icon.header});
    // State n shows bitmap 5 + n. The fraction is dropped, so 1.9 shows the second icon; states
    // past the last of the two stop at it, and negative ones or no number give the first. NaN
    // needs a case of its own because converting it to an integer is undefined in C++.
    struct Case {
        double state;
        uint32_t shown;
    } cases[] = {{0, red}, {1, green}, {1.9, green}, {7, green}, {-3, red}, {NAN, red}};
    for (const Case& c : cases) {
        g.instance.values[1].value = c.state;
        EXPECT_EQ(Picture(art, g).at(0, 0), c.shown) << c.state;
    }
}

TEST(Painter, StringIsDrawnInItsColourOverItsBackground)
{
    Art art;
    art.add(module, 1, solid(40, 12, grey));
    ELEMENT_STATIC_IMAGE back = image(1, {0, 0}, 0x83);
    // Three bytes above 0x7F, so the text cannot pass through unchanged as UTF-8: Latin-1 0xDB is
    // U+00DB, which takes the two bytes C3 9B. The maximum length below leaves room for the
    // terminating zero.
    char buffer[8] = "\xDB\xDB\xDB";
    ELEMENT_STRING text{
        .header = {.element_type = ELEMENT_TYPE_STRING, .resource_id = -1, .position = {2, 1}, .image_flags = 0x80},
        .string = buffer,
        .img_size = {30, 10},
        .fg_color = 0x0000FF,  // red, as Windows writes it
        .font_name = "Courier New",
        .font_weight = 100,
        .font_charset = 1,
        .draw_text_flags = 0x4240,
        .max_string_length = sizeof buffer - 1};
    Gauge g({&back.header, &text.header});
    Picture p(art, g);
    // The box starts at (2, 1) and is 30 x 10, so it covers columns 2 to 31 and rows 1 to 10. (1,
    // 1) is just outside it and (31, 10) is its last pixel.
    EXPECT_EQ(p.at(1, 1), grey);
    EXPECT_EQ(p.at(31, 10), black) << "the box has its background";
    // Counts pixels of pure red, with no green or blue and red above half. The bound is loose, 20
    // of the box's 300 pixels, because the glyphs depend on the font found on the machine.
    int lit = 0;
    for (int y = 1; y < 11; ++y)
        for (int x = 2; x < 32; ++x) lit += (p.at(x, y) & 0xFFFF) == 0 && (p.at(x, y) >> 16 & 0xFF) > 0x80;
    EXPECT_GT(lit, 20);

    // Checks the list itself, without painting: item 0 is the back image and item 1 the string.
    DisplayList list;
    list.gauges.push_back(display_gauge(g.instance, module, art, {}, false));
    EXPECT_EQ(list.gauges[0].items[1].text, "\xC3\x9B\xC3\x9B\xC3\x9B") << "Latin-1 bytes become UTF-8";
    EXPECT_EQ(to_json(list)["gauges"][0]["items"][1]["color"], "#ff0000");
}

TEST(Painter, FontIsCourierNewOrLiberationMono)
{
    std::string family = tovrix::render::font_family("Courier New");
    // Either answer is right, as it depends on which fonts are installed; an unknown family has to
    // fall back to Liberation Mono.
    EXPECT_TRUE(family == "Courier New" || family == "Liberation Mono") << family;
    EXPECT_EQ(tovrix::render::font_family("No Such Family At All"), "Liberation Mono");
}

TEST(Painter, GaugeIsStretchedToItsPlacement)
{
    Art art;
    Bitmap quarters = solid(2, 2, red);
    quarters.argb[1] = green;
    art.add(module, 1, quarters);
    ELEMENT_STATIC_IMAGE back = image(1, {0, 0}, 0x80);
    Gauge g({&back.header});
    // Only the width is given, so the height follows in proportion and the 2 x 2 gauge becomes 8 x
    // 8. Each bitmap pixel then covers 4 x 4, which puts the green one at columns 4 to 7 of rows 0
    // to 3.
    Picture p(art, g, false, {0, 0, 8.0, {}});
    EXPECT_EQ(p.at(1, 1), red);
    EXPECT_EQ(p.at(6, 1), green);
    EXPECT_EQ(p.at(6, 6), red);
    // With both sizes given the axes scale apart: 8 / 2 = 4 across and 4 / 2 = 2 down.
    Placement wide{0, 0, 8.0, 4.0};
    DisplayList list;
    list.gauges.push_back(display_gauge(g.instance, module, art, wide, false));
    EXPECT_EQ(list.gauges[0].scale_x, 4.0);
    EXPECT_EQ(list.gauges[0].scale_y, 2.0);
}

// A gauge stretched to 30000 pixels, placed so that a 16 x 16 picture shows
// a corner of it: only the part that shows is stretched (the whole would be
// 3.6 GB of pixels). The corners are the bitmap's own colours.
TEST(Painter, GaugeStretchedFarBeyondThePictureCostsWhatShows)
{
    Art art;
    Bitmap quarters = solid(2, 2, red);
    quarters.argb[1] = green;
    art.add(module, 1, quarters);
    ELEMENT_STATIC_IMAGE back = image(1, {0, 0}, 0x80);
    Gauge g({&back.header});
    const uint32_t background = 0xFF102030;
    struct Case {
        const char* reason;
        double x, y;
        // At x = -29992 the gauge ends at column 8 of the picture, so column 2 is still covered
        // and column 13 is background. The same holds for rows, which leaves only (2, 2) covered
        // in the bottom-right case. At x = 16 the gauge begins just past the last column.
        uint32_t left_top, right_top, left_bottom, right_bottom;  // pixels (2, 2), (13, 2), (2, 13), (13, 13)
    } const cases[] = {
        {"its top-left corner", 0, 0, red, red, red, red},
        {"its top-right corner, half the picture", -29992, 0, green, background, green, background},
        {"its bottom-right corner, a quarter of the picture", -29992, -29992, red, background, background, background},
        {"beyond the picture", 16, 0, background, background, background, background},
    };
    // One painter serves all the cases, so anything it keeps from one placement must not show up
    // in the next.
    CairoPainter painter(art);
    for (const Case& c : cases) {
        // The list is put together by hand because Picture would size its surface to the whole
        // stretched gauge.
        DisplayList list;
        list.gauges.push_back(display_gauge(g.instance, module, art, {c.x, c.y, 30000.0, {}}, false));
        list.width = list.height = 16;
        list.background = 0x102030;
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 16, 16), cairo_surface_destroy);
        cairo_t* cr = cairo_create(surface.get());
        painter.paint(cr, list);
        cairo_destroy(cr);
        cairo_surface_flush(surface.get());
        auto at = [&](int x, int y) {
            auto* data = cairo_image_surface_get_data(surface.get());
            return reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(surface.get()))[x] |
                   0xFF000000;
        };
        EXPECT_EQ(at(2, 2), c.left_top) << c.reason;
        EXPECT_EQ(at(13, 2), c.right_top) << c.reason;
        EXPECT_EQ(at(2, 13), c.left_bottom) << c.reason;
        EXPECT_EQ(at(13, 13), c.right_bottom) << c.reason;
    }
}

TEST(Painter, MissingBitmapIsAnError)
{
    Art art;
    art.add(module, 1, solid(2, 2, grey));
    ELEMENT_STATIC_IMAGE back = image(1, {0, 0}, 0x80);
    ELEMENT_STATIC_IMAGE missing = image(9, {0, 0}, 0x80);
    Gauge g({&back.header, &missing.header});
    // The missing bitmap is reported while the list is built, before anything is painted.
    EXPECT_THROW(display_gauge(g.instance, module, art, {}, false), ResourceError);
}

// A window's face: stretched over its rectangle, over the background and
// under the gauges, its black see-through, and dimmed at night.
TEST(Painter, WindowFaceLiesUnderTheGaugesDimmedAtNight)
{
    Art art;
    const std::string face = file_module("face.bmp");
    Bitmap b = solid(4, 2, white);
    // Stretched from 4 x 2 to 8 x 4, each face pixel covers 2 x 2, so the black one opens columns
    // 0 and 1 of rows 0 and 1.
    b.argb[0] = black;  // top-left quarter see-through once stretched
    art.add(face, 0, b);
    art.add(module, 1, solid(2, 2, red));
    for (bool night : {false, true}) {
        DisplayList list;
        list.width = 8;
        list.height = 4;
        list.background = 0x102030;
        list.night = night;
        // At half level white becomes 0x80 and the background 0x102030 becomes 0x081018, the night
        // values expected below.
        list.night_level = 0.5;
        list.faces.push_back({0, face, 0, 0, 8, 4});
        ELEMENT_STATIC_IMAGE back = image(1, {0, 0}, 0x83);
        Gauge g({&back.header});
        // Without a size the gauge keeps its own 2 x 2 and covers columns 6 and 7 of rows 2 and 3,
        // the picture's bottom-right corner.
        list.gauges.push_back(display_gauge(g.instance, module, art, {6, 2, {}, {}}, night));
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> s(
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, 8, 4), cairo_surface_destroy);
        cairo_t* cr = cairo_create(s.get());
        CairoPainter painter(art);
        painter.paint(cr, list);
        cairo_destroy(cr);
        cairo_surface_flush(s.get());
        auto at = [&](int x, int y) {
            auto* data = cairo_image_surface_get_data(s.get());
            return reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s.get()))[x] | 0xFF000000;
        };
        EXPECT_EQ(at(4, 2), night ? 0xFF808080 : white) << "the face, dimmed at night";
        EXPECT_EQ(at(0, 0), night ? 0xFF081018 : 0xFF102030) << "the background through the face's black";
        EXPECT_EQ(brightness(at(7, 3)), night ? 0x80 : 0xFF) << "the gauge over the face";
        EXPECT_EQ(at(7, 3) & 0xFFFF, 0u) << "the gauge over the face";
    }
}

// Painters on several threads sharing the bitmaps made ready paint what a
// painter alone paints: a dial stretched over a face, its needle turned,
// by day and by night, each thread taking the lists in an order of its own
// and painting each over the picture before.
TEST(Painter, PaintersSharingPreparedBitmapsPaintWhatOneAlonePaints)
{
    Art art = dial_art();
    const std::string face = file_module("face.bmp");
    Bitmap b = solid(4, 2, white);
    b.argb[0] = black;
    art.add(face, 0, b);
    std::vector<DisplayList> lists;
    for (bool night : {false, true})
        for (double value : {-100.0, 25.0, 100.0}) {
            // These elements and the gauge end with each turn of the loop, while the lists are
            // painted later. A display list must therefore carry what it needs and not refer back
            // to them.
            ELEMENT_STATIC_IMAGE dial = image(1, {0, 0}, 0x4083);
            ELEMENT_NEEDLE pointer = needle(2, {20, 20}, {0, 1}, dial_table, 4, 0);
            Gauge g({&dial.header, &pointer.header});
            pointer.readout_goal = value;
            g.advance();
            DisplayList list;
            list.width = 90;
            list.height = 60;
            list.night = night;
            list.faces.push_back({0, face, 0, 0, 90, 60});
            list.gauges.push_back(display_gauge(g.instance, module, art, {5, 5, 50.0, {}}, night));
            lists.push_back(std::move(list));
        }
    using Surface = CairoPainter::Surface;
    // Copies whole rows, stride included, so pictures are compared byte for byte. The 60 is the
    // height of every surface passed here and must change with the lists' height.
    auto bytes = [](const Surface& s) {
        const auto* data = cairo_image_surface_get_data(s.get());
        return std::vector<unsigned char>(data, data + cairo_image_surface_get_stride(s.get()) * 60);
    };
    std::vector<std::vector<unsigned char>> alone;
    {
        CairoPainter painter(art);
        for (const DisplayList& list : lists) alone.push_back(bytes(painter.draw(list, 1.0, "alone.png")));
    }
    // Declared before the threads, so it outlives them; every painter on the threads draws from
    // this one object.
    tovrix::render::PreparedImages images(art);
    constexpr size_t threads = 6;
    // Sized before any thread starts and never resized while they run. Each thread writes only its
    // own shared[t], so the results need no lock.
    std::vector<std::vector<std::vector<unsigned char>>> shared(threads);
    {
        // A jthread joins when destroyed, so the end of this block waits for all painters before
        // their results are read.
        std::vector<std::jthread> painters;
        for (size_t t = 0; t < threads; ++t)
            painters.emplace_back([&, t] {
                CairoPainter painter(images);
                shared[t].resize(lists.size());
                // Each picture painted over the one before, done with.
                Surface last(nullptr, cairo_surface_destroy);
                for (size_t k = 0; k < lists.size(); ++k) {
                    // Thread t starts at list t and wraps round: thread 2 paints 2, 3, 4, 5, 0, 1.
                    // With six threads and six lists, each starts on a different one.
                    const size_t i = (k + t) % lists.size();
                    // Ownership of the finished picture passes into draw and the new one comes
                    // back, so its bytes must be copied out before the next turn.
                    last = painter.draw(lists[i], 1.0, "shared.png", std::move(last));
                    shared[t][i] = bytes(last);
                }
            });
    }
    for (size_t t = 0; t < threads; ++t)
        for (size_t i = 0; i < lists.size(); ++i)
            EXPECT_TRUE(shared[t][i] == alone[i]) << "thread " << t << ", list " << i;
    // A picture done with of another size is not painted over.
    CairoPainter painter(images);
    // At 3 x 3 it cannot hold the 90 x 60 picture, so draw has to return a surface of the right
    // size with the usual content.
    Surface small(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 3, 3), cairo_surface_destroy);
    const Surface drawn = painter.draw(lists[0], 1.0, "small.png", std::move(small));
    EXPECT_EQ(cairo_image_surface_get_width(drawn.get()), 90);
    EXPECT_TRUE(bytes(drawn) == alone[0]);
    // One of the size is cleared first: a list that leaves the last column
    // half covered shows there what a new picture would.
    DisplayList part;
    part.width = 89.5;
    part.height = 60;
    const auto fresh = bytes(painter.draw(part, 1.0, "part.png"));
    // Filled with white below, so anything draw failed to clear would show through the
    // half-covered last column and differ from the fresh picture.
    Surface done_with(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 90, 60), cairo_surface_destroy);
    std::unique_ptr<cairo_t, decltype(&cairo_destroy)> cr(cairo_create(done_with.get()), cairo_destroy);
    cairo_set_source_rgb(cr.get(), 1, 1, 1);
    cairo_paint(cr.get());
    // Lets go of the context, and with it its hold on the surface, before the surface is handed to
    // draw.
    cr.reset();
    EXPECT_TRUE(bytes(painter.draw(part, 1.0, "part.png", std::move(done_with))) == fresh);
}

}  // namespace
