// Stand-ins for the aircraft's own instruments follow the tokens a flight
// sets, and the bundled panel's gauges each keep to their window and to
// click areas of their own.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <set>

#include "display/panel_config.h"
#include "display/snapshot.h"
#include "display/stand_ins.h"
#include "sim/runner.h"

namespace {

using namespace tovrix::host;

constexpr uint32_t pointer = 0xf2f2f2, lamp_green = 0x35d05a, lamp_red = 0xe03a2e, lamp_off = 0x22272c;

// The needles of a round stand-in: its pointer-coloured lines (or those of
// another colour) from the centre, in drawing order, as angles clockwise
// from twelve o'clock.
std::vector<double> needle_angles(const std::vector<HostShape>& shapes, double cx, double cy, uint32_t color = pointer)
{
    std::vector<double> angles;
    // The start must equal the centre exactly, with no tolerance, so callers work the centre out
    // from the box: x plus half the width, y plus half the height. Tick marks that start elsewhere
    // are passed over.
    for (const HostShape& s : shapes)
        if (s.kind == HostShape::Kind::line && s.color == color && s.x == cx && s.y == cy) {
            // The arguments are swapped from the usual atan2(y, x), and y is turned to point up,
            // so 0 is twelve o'clock and angles grow clockwise: an end straight to the right gives
            // 90.
            const double a = std::atan2(s.x2 - cx, cy - s.y2) * 180.0 / std::numbers::pi;
            // Negative angles move up a whole turn, -90 to 270. The small margin keeps a rounding
            // error just below 0 from turning into nearly 360.
            angles.push_back(a < -1e-9 ? a + 360.0 : a);
        }
    return angles;
}

TEST(StandIn, AltimeterNeedlesFollowTheAltitudeToken)
{
    struct Case {
        const char* name;
        double feet;
        // The short needle turns once in 10000 ft and the long one once in 1000. At 10750 ft the
        // short one stands at 387 degrees, which reads as 27, and the long one at three quarters
        // of its eleventh turn, 270.
        double thousands, hundreds;  // degrees of the short and the long needle
    } cases[] = {
        {"on the ground", 0, 0, 0},
        {"250 ft: the long needle a quarter round", 250, 9, 90},
        {"2500 ft", 2500, 90, 180},
        {"10750 ft: the short needle past a whole turn", 10750, 27, 270},
        {"NaN reads as 0", std::nan(""), 0, 0},
    };
    const PanelStandIn altimeter{"altimeter", 100, 50, 160, 160, 1};
    for (const Case& c : cases) {
        // A new Sim for each case, so no token is left from the one before.
        Sim sim;
        // Token 74 holds the altitude in feet, with no factor applied.
        sim.set_token(74, c.feet);
        // The window's top at 20: the centre at (180, 20 + 50 + 80).
        const std::vector<double> needles = needle_angles(draw_stand_in(altimeter, 20, sim), 180, 150);
        // A fatal check, because the lines below index both needles. The short one is drawn first.
        ASSERT_EQ(needles.size(), 2u) << c.name;
        EXPECT_NEAR(needles[0], c.thousands, 1e-6) << c.name;
        EXPECT_NEAR(needles[1], c.hundreds, 1e-6) << c.name;
    }
}

// The clock's second hand: its one line from the centre in the accent colour.
std::vector<double> second_hand(const std::vector<HostShape>& shapes, double cx, double cy)
{
    // The accent colour keeps this hand out of the pointer-coloured lines, so the clock still
    // shows two needles there.
    return needle_angles(shapes, cx, cy, 0xf0c020);
}

TEST(StandIn, ClockRunsWithTheFlightsTime)
{
    // The clock starts at 10:10: the hour hand at 10 x 30 + 10 / 2 = 305 and the minute hand at
    // 60. The hour hand then gains a degree every 120 seconds and the minute hand one every 10.
    // The second hand drops the fraction, so 90.5 counts as 90 and stands at 180. After 10200
    // seconds it is 13:00, the hour hand at 30.
    struct Case {
        const char* name;
        double seconds;
        double hours, minutes, second;  // degrees of the hour, minute and second hands
    } cases[] = {
        {"ten past ten at the start", 0, 305, 60, 0},
        {"90.5 s: 10:11:30, the second hand on the whole second", 90.5, 305 + 90.5 / 120, 60 + 90.5 / 10, 180},
        {"2 h 50 min: one o'clock, round past twelve", 10200, 30, 0, 0},
        {"before the start reads as the start", -5, 305, 60, 0},
        {"NaN reads as the start", std::nan(""), 305, 60, 0},
    };
    const PanelStandIn clock{"clock", 60, 400, 90, 90, 1};
    // No token is set: the time reaches the clock as the last argument of draw_stand_in, so one
    // Sim serves all cases.
    const Sim sim;
    for (const Case& c : cases) {
        const std::vector<HostShape> shapes = draw_stand_in(clock, 0, sim, c.seconds);
        const std::vector<double> hands = needle_angles(shapes, 105, 445);
        ASSERT_EQ(hands.size(), 2u) << c.name;
        EXPECT_NEAR(hands[0], c.hours, 1e-6) << c.name;
        EXPECT_NEAR(hands[1], c.minutes, 1e-6) << c.name;
        const std::vector<double> second = second_hand(shapes, 105, 445);
        ASSERT_EQ(second.size(), 1u) << c.name;
        EXPECT_NEAR(second[0], c.second, 1e-6) << c.name;
    }
}

TEST(StandIn, GearShowsDownInTransitAndUp)
{
    // Each lamp follows its own gear: 0 is up and dark, 16383 is down and green, and the values
    // tried between them are red. The lever is one for both gears: down while the right gear still
    // lags at 4000, up when both stand at 100.
    struct Case {
        const char* name;
        double left, right;
        uint32_t left_lamp, right_lamp;
        bool lever_down;
    } cases[] = {
        {"up and locked", 0, 0, lamp_off, lamp_off, false},
        {"down and locked", 16383, 16383, lamp_green, lamp_green, true},
        {"going down, the right gear behind", 16383, 4000, lamp_green, lamp_red, true},
        {"just leaving the up locks", 100, 100, lamp_red, lamp_red, false},
    };
    const PanelStandIn gear{"gear", 905, 200, 100, 250, 1};
    for (const Case& c : cases) {
        Sim sim;
        // Token 333 is the left gear and 334 the right, the order in which the lamps are drawn and
        // compared.
        sim.set_token(333, c.left);
        sim.set_token(334, c.right);
        const std::vector<HostShape> shapes = draw_stand_in(gear, 0, sim);
        std::vector<uint32_t> lamps;
        const HostShape* lever = nullptr;
        for (const HostShape& s : shapes) {
            if (s.kind != HostShape::Kind::disc) continue;
            if (s.color == lamp_green || s.color == lamp_red || s.color == lamp_off) lamps.push_back(s.color);
            // The lever's knob is the disc of this colour. The pointer leads into shapes, so that
            // vector must not change while lever is in use.
            if (s.color == 0xe8e8e8) lever = &s;
        }
        EXPECT_EQ(lamps, (std::vector<uint32_t>{c.left_lamp, c.right_lamp})) << c.name;
        ASSERT_NE(lever, nullptr) << c.name;
        // y grows downwards, so a knob below the middle of the box, at 325, is a lever that is
        // down.
        EXPECT_EQ(lever->y > 200 + 250 / 2.0, c.lever_down) << c.name;
    }
}

TEST(StandIn, PanelFileRefusesAKindThereIsNone)
{
    const char* text = "[Window00]\nstandin00=altimetre, 0, 0, 100\n";
    try {
        parse_panel_config(text, "p.cfg");
        FAIL() << "accepted an unknown stand-in";
    } catch (const PanelConfigError& e) {
        EXPECT_NE(std::string(e.what()).find("p.cfg:2:"), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find("did you mean \"altimeter\""), std::string::npos) << e.what();
    }
    const PanelConfig ok = parse_panel_config("[Window00]\nstandin00=GEAR, 5, 6, 100, 250\n", "p.cfg");
    ASSERT_EQ(ok.windows.at(0).stand_ins.size(), 1u);
    // The kind is matched in any case and stored in lower case, so later code can compare it
    // directly.
    EXPECT_EQ(ok.windows[0].stand_ins[0].kind, "gear");
    EXPECT_EQ(ok.windows[0].stand_ins[0].height, 250);
}

#ifdef TOVRIX_TEST_ART_DIR
// A click area of a drawn gauge, in picture pixels.
struct Area {
    // The index lets the overlap test pass over two areas of the same gauge.
    size_t gauge;  // in the list
    double left, top, right, bottom;
};

// Walks the mouse table of each gauge in the list and turns its boxes into picture pixels. Each
// gauge listed must be placed in the panel, since the result of find is used unchecked.
std::vector<Area> click_areas(const DisplayList& list, const Panel& panel)
{
    std::vector<Area> areas;
    for (size_t k = 0; k < list.gauges.size(); ++k) {
        const GaugeDisplay& g = list.gauges[k];
        double parent_x = 0, parent_y = 0;
        // The table ends at its MOUSE_RECT_EOL entry and not at a count. A gauge without a table
        // has a null pointer and adds no areas.
        for (const MOUSERECT* r = panel.find(g.gauge)->gauge->mouse_rect; r && r->rect_type != MOUSE_RECT_EOL; ++r) {
            const PIXBOX& b = r->relative_box;
            // A child's box is relative to its parent, so the parent's corner is kept for the
            // entries that follow, until the next parent replaces it.
            if (r->rect_type == MOUSE_RECT_PARENT) parent_x = b.x, parent_y = b.y;
            // Only children with a width and a height count. The parent's own box is no click area
            // here.
            if (r->rect_type != MOUSE_RECT_CHILD || !b.size_x || !b.size_y) continue;
            // The offsets are added before scaling: a child at 10 in a parent at 5, in a gauge at
            // 100 drawn twice its size, starts at 100 + 15 x 2 = 130.
            const double left = g.x + (parent_x + b.x) * g.scale_x, top = g.y + (parent_y + b.y) * g.scale_y;
            areas.push_back({k, left, top, left + b.size_x * g.scale_x, top + b.size_y * g.scale_y});
        }
    }
    return areas;
}

// Every gauge of the bundled panel lies wholly inside its window, and no two
// of our gauges' click areas overlap: a click always reaches the gauge it is
// drawn on.
TEST(BundledPanel, GaugesKeepToTheirWindowsAndTheirOwnClickAreas)
{
    const PanelConfig config = load_panel_config(TOVRIX_TEST_SOURCE_DIR "/../panels/panel.cfg");
    PanelLayout all(config, TOVRIX_TEST_MODULE_DIR);
    Scenario scenario = parse_scenario(R"({"steps": [{"frames": 1}]})", "one.json");
    // run_scenario knows nothing of panel files, so the layout's placement has to be put into the
    // scenario before the flight.
    scenario.gauges = all.placement();
    Art art(art_folder(TOVRIX_TEST_ART_DIR), face_folder(TOVRIX_TEST_ART_DIR));
    // Counts the gauges looked at, so that the loops cannot pass by having found none.
    size_t checked = 0;
    auto check = [&](const Checkpoint& c) {
        for (const PanelWindow& window : config.windows) {
            // A panel of this one window puts its corner at 0, 0, so the gauges' positions compare
            // directly with the window's size. In the whole panel they would be moved down by the
            // windows above.
            const PanelConfig one{config.source, {window}};
            const DisplayList list = PanelLayout(one, TOVRIX_TEST_MODULE_DIR).draw(c.panel, art, false);
            for (const GaugeDisplay& g : list.gauges) {
                const std::string where = window.section + " " + g.gauge;
                EXPECT_GE(g.x, 0) << where;
                EXPECT_GE(g.y, 0) << where;
                // The size is read without a test, so every window of the bundled file has to
                // state size_mm. The margin allows for rounding in the scale.
                EXPECT_LE(g.x + g.width * g.scale_x, *window.width + 1e-9) << where;
                EXPECT_LE(g.y + g.height * g.scale_y, *window.height + 1e-9) << where;
                ++checked;
            }
            const std::vector<Area> areas = click_areas(list, c.panel);
            for (const Area& a : areas)
                for (const Area& b : areas) {
                    // Takes each pair once and leaves out pairs within one gauge, whose areas may
                    // overlap.
                    if (a.gauge >= b.gauge) continue;
                    // The comparisons are strict, so areas that only touch pass: one may end at
                    // 100 where the next begins.
                    EXPECT_FALSE(a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom)
                        << window.section << ": " << list.gauges[a.gauge].gauge << "'s click area overlaps "
                        << list.gauges[b.gauge].gauge << "'s";
                }
        }
        return true;
    };
    run_scenario(scenario, {TOVRIX_TEST_MODULE_DIR, nullptr, false, check});
    // Each gauge placed must have been checked exactly once, over all the windows together.
    EXPECT_EQ(checked, all.placement().size());
}

// A panel picture's clock shows the flight's time at that frame; what the
// stand-ins read is not what the gauges looked up, so a token only a
// stand-in reads is still reported unread.
TEST(BundledPanel, StandInsShowTheFlightAndReadNoTokenForTheGauges)
{
    const PanelConfig config = parse_panel_config(
        "[Window00]\nsize_mm=400,300\n"
        "gauge00=TOVRIX!TOVRIXSGN, 300, 0, 84\n"
        "standin00=clock, 0, 0, 100\n"
        "standin01=altimeter, 100, 0, 100\n"
        "standin02=flaps, 200, 0, 100\n",
        "clock.cfg");
    Scenario scenario =
        parse_scenario(R"({"rate_hz": 18, "tokens": {"74": 2500, "907": 15}, "steps": [{"frames": 100}]})", "s.json");
    Art art(art_folder(TOVRIX_TEST_ART_DIR), face_folder(TOVRIX_TEST_ART_DIR));
    RunReport report;
    SnapshotOptions options{TOVRIX_TEST_MODULE_DIR, 90, {}, false};
    // The report is filled through this pointer during the snapshot, so it must outlive the call.
    options.report = &report;
    const DisplayList list = snapshot_panel(scenario, config, art, options);
    // 90 frames at 18 a second: 5 s past ten past ten.
    const std::vector<double> second = second_hand(list.shapes, 50, 50);
    ASSERT_EQ(second.size(), 1u);
    // 90 / 18 = 5 seconds, at 6 degrees each.
    EXPECT_NEAR(second[0], 30, 1e-6);
    EXPECT_EQ(report.unread_tokens, (std::vector<int32_t>{74, 907}));
}

// Drawn for some windows only, the others' gauges keep their place in the
// list, placed but without items, and their stand-ins are not drawn.
TEST(BundledPanel, DrawnForSomeWindowsOnly)
{
    const PanelConfig config = parse_panel_config(
        "[Window00]\nsize_mm=600,300\n"
        "gauge00=TOVRIX!TOVRIXVSI, 0, 0\n"
        "standin00=clock, 400, 0, 100\n"
        "[Window01]\nsize_mm=400,200\n"
        "gauge00=TOVRIX!TOVRIX_E1N1, 0, 0\n"
        "standin00=altimeter, 200, 0, 100\n",
        "two.cfg");
    PanelLayout layout(config, TOVRIX_TEST_MODULE_DIR);
    Scenario scenario = parse_scenario(R"({"steps": [{"frames": 1}]})", "one.json");
    scenario.gauges = layout.placement();
    Art art(art_folder(TOVRIX_TEST_ART_DIR), face_folder(TOVRIX_TEST_ART_DIR));
    DisplayList all, some;
    // Indices into the layout's windows: 1 is the second.
    const std::set<size_t> second{1};
    run_scenario(scenario, {TOVRIX_TEST_MODULE_DIR, nullptr, false, [&](const Checkpoint& c) {
                                all = layout.draw(c.panel, art, false);
                                // Both lists are drawn at the same checkpoint, so any difference
                                // between them comes from the choice of windows and not from the
                                // flight.
                                some = layout.draw(c.panel, art, false, false, PanelLayout::Titles::none, 0.0, &second);
                                return true;
                            }});
    // The picture keeps the size of the whole panel, and the second window stays at its place in
    // it instead of moving to the top.
    EXPECT_EQ(some.width, all.width);
    EXPECT_EQ(some.height, all.height);
    ASSERT_EQ(some.gauges.size(), 2u);
    ASSERT_EQ(all.gauges.size(), 2u);
    // The order and geometry of the gauges must be the same in both lists, so that an index into
    // one also holds for the other.
    for (size_t k = 0; k < 2; ++k) {
        EXPECT_EQ(some.gauges[k].gauge, all.gauges[k].gauge);
        EXPECT_EQ(some.gauges[k].x, all.gauges[k].x);
        EXPECT_EQ(some.gauges[k].y, all.gauges[k].y);
        EXPECT_EQ(some.gauges[k].width, all.gauges[k].width);
        EXPECT_EQ(some.gauges[k].scale_x, all.gauges[k].scale_x);
    }
    EXPECT_FALSE(some.gauges[0].drawn);
    EXPECT_TRUE(some.gauges[0].items.empty());
    EXPECT_TRUE(some.gauges[1].drawn);
    EXPECT_EQ(some.gauges[1].items.size(), all.gauges[1].items.size());
    // Shows that the first gauge does have items when drawn; without this the empty list above
    // would prove nothing.
    EXPECT_FALSE(all.gauges[0].items.empty());
    // Only the altimeter, below the first window's 300 pixels.
    ASSERT_FALSE(some.shapes.empty());
    EXPECT_LT(some.shapes.size(), all.shapes.size());
    for (const HostShape& s : some.shapes) EXPECT_GE(s.y, 300) << s.text;
    const nlohmann::json json = to_json(some);
    EXPECT_EQ(json["gauges"][0]["drawn"], false);
    // The key is written only when false, so whoever reads the JSON must take its absence to mean
    // that the gauge was drawn.
    EXPECT_FALSE(json["gauges"][1].contains("drawn"));
    EXPECT_FALSE(to_json(all)["gauges"][0].contains("drawn"));
}

// A sheet titles each window above it, and moves the window down by its strip.
TEST(BundledPanel, SheetTitlesEachWindow)
{
    const PanelConfig config = load_panel_config(TOVRIX_TEST_SOURCE_DIR "/render/two_windows.cfg");
    Scenario scenario = parse_scenario(R"({"steps": [{"frames": 1}]})", "one.json");
    Art art(art_folder(TOVRIX_TEST_ART_DIR), face_folder(TOVRIX_TEST_ART_DIR));
    SnapshotOptions options{TOVRIX_TEST_MODULE_DIR, 1, {}, false};
    options.sheet = true;
    const DisplayList list = snapshot_panel(scenario, config, art, options);
    std::vector<std::pair<std::string, double>> titles;
    // Collects every text shape and not only titles, so the panel file used here must hold nothing
    // else that draws text.
    for (const HostShape& s : list.shapes)
        if (s.kind == HostShape::Kind::text) titles.emplace_back(s.text, s.y);
    // Each title is centred in its strip. The second comes after the first strip and the first
    // window's 300 pixels.
    const double strip = PanelLayout::title_strip;
    EXPECT_EQ(titles,
              (std::vector<std::pair<std::string, double>>{{"Window00: Instruments", strip / 2},
                                                           {"Window01: Engines", strip + 300 + strip / 2}}));
    ASSERT_EQ(list.gauges.size(), 2u);
    EXPECT_EQ(list.gauges[0].y, strip);
    // The strips add up: the second window lies below two of them and the first window, and its
    // gauge moves with it.
    EXPECT_EQ(list.gauges[1].y, strip + 300 + strip);
    // Two strips and the windows' own heights, 300 + 200.
    EXPECT_EQ(list.height, 2 * strip + 500);
}
#endif

}  // namespace
