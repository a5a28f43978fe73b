// Snapshots: a scenario flown to a frame or mark through the real modules,
// its gauges as display lists, and the snapshots that cannot be taken.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "display/snapshot.h"
#include "sim/runner.h"

namespace {

using namespace tovrix::host;

// The tests depend on the bitmap's size and not on its pixels, which all share one value. The
// product is taken in size_t so that it cannot overflow int.
Bitmap solid(int w, int h) { return {w, h, 8, std::vector<uint32_t>(size_t(w) * h, 0xFF404040)}; }

// Bitmaps of the vertical speed indicator and of one flood overlay's root.
Art test_art()
{
    // Bitmaps added by hand serve in place of a module's resource script. Their sizes carry into
    // the expected numbers: 255 x 254 is the indicator's own size, and 1024 x 512 is what the
    // overlay's scales are worked out from.
    Art art;
    art.add("TOVRIX", 4421, solid(255, 254));
    art.add("TOVRIX", 4422, solid(148, 17));
    art.add("TOVRIX_PNLFLD", 4352, solid(1024, 512));
    return art;
}

// The token changes only after "level", so that mark sees 0 and the later one 1300.37. "level"
// states 0 seconds because its picture would otherwise wait for the needle and show the climb. The
// script flies 2 + 40 = 42 frames.
const char* climb = R"({"gauges": ["TOVRIXVSI"], "tokens": {"65": 0},
                        "steps": [{"frames": 2}, {"mark": "level", "picture_after_seconds": 0},
                                  {"set": {"tokens": {"65": 1300.37}}},
                                  {"frames": 40}, {"mark": "climbing"}]})";

// The second field, the frame, stays empty so that the mark's label alone picks the moment. Tests
// that choose by frame fill it and leave the label empty.
SnapshotOptions at_mark(const char* label) { return {TOVRIX_TEST_MODULE_DIR, {}, label, false}; }

// Degrees from the dial's centre (127, 127) to a point of its face. Since y grows downwards,
// angles grow clockwise from three o'clock: (23, 127) gives 180 and (82, 34) about -115.8, the
// same direction as 244.2.
double toward(int x, int y) { return std::atan2(y - 127.0, x - 127.0) * 180.0 / std::numbers::pi; }
// Angles of one direction, whatever the whole turns between them.
double apart(double a, double b) { return std::abs(std::remainder(a - b, 360.0)); }

// The same scenario is flown three times: to each of its marks, then to a frame. Each
// snapshot_gauge call flies from the start, so the needle carries nothing over from the call
// before.
TEST(Snapshot, GaugeAtAMarkAimsItsNeedleByTheTable)
{
    Art art = test_art();
    Scenario s = parse_scenario(climb, "climb.json");
    DisplayList level = snapshot_gauge(s, "TOVRIXVSI", art, at_mark("level"));
    ASSERT_EQ(level.gauges.size(), 1u);
    const GaugeDisplay& g = level.gauges[0];
    EXPECT_EQ(g.module, "TOVRIX");
    EXPECT_EQ(g.width, 255);
    EXPECT_EQ(level.width, 255);
    EXPECT_EQ(level.height, 254);
    // Items stand in drawing order: the face first, then the needle over it.
    ASSERT_EQ(g.items.size(), 2u);
    const DisplayItem& pointer = g.items[1];
    EXPECT_EQ(pointer.bitmap, 4422);
    EXPECT_EQ(pointer.x, 127);
    EXPECT_EQ(pointer.y, 127);
    // The pivot is a point inside the 148 x 17 needle bitmap. It is pinned to the gauge's (127,
    // 127), the centre toward() measures from, and the bitmap turns about it.
    EXPECT_EQ(pointer.pivot_x, 46);
    EXPECT_EQ(pointer.pivot_y, 8);
    EXPECT_NEAR(apart(pointer.angle, toward(23, 127)), 0, 1e-9) << "0 ft/min at nine o'clock";

    // 1300.37 x 0.76894 = 999.9 ft/min: just short of the 1000 mark.
    SnapshotOptions night = at_mark("climbing");
    night.night = true;
    DisplayList climbing = snapshot_gauge(s, "TOVRIXVSI", art, night);
    // From 180 the needle has about 64.2 degrees to go. At 8 degrees an update that takes nine
    // updates, well within the 40 frames. The tolerance is wider than above because the reading is
    // 999.9 and not 1000.
    EXPECT_NEAR(apart(climbing.gauges[0].items[1].angle, toward(82, 34)), 0, 0.01);
    EXPECT_TRUE(climbing.night);
    EXPECT_TRUE(climbing.gauges[0].items[1].dim);

    // The JSON keeps the order of gauges and items, so index 1 is the needle here too.
    nlohmann::json json = to_json(climbing)["gauges"][0];
    EXPECT_EQ(json["gauge"], "TOVRIXVSI");
    EXPECT_EQ(json["items"][1]["bitmap"], 4422);
    EXPECT_EQ(json["items"][1]["pivot"], nlohmann::json({46, 8}));
    EXPECT_EQ(json["items"][1]["angle"], climbing.gauges[0].items[1].angle);
    EXPECT_EQ(json["items"][1]["dim"], true);

    // Two frames pass before the token is set, so frame 3 is the first to see it and catches the
    // needle after a single step.
    SnapshotOptions frame{TOVRIX_TEST_MODULE_DIR, 3, {}, false};
    DisplayList third = snapshot_gauge(s, "TOVRIXVSI", art, frame);
    EXPECT_NEAR(apart(third.gauges[0].items[1].angle, toward(23, 127) + 8), 0, 1e-9) << "one update of 8 degrees";
}

// A mark is drawn at its picture's moment, as the main job pictures it:
// once the needle has settled, unless the mark states its own.
TEST(Snapshot, AMarkIsDrawnAtItsPicturesMoment)
{
    Art art = test_art();
    // The text breaks off inside the mark's object, so each case can add its own key before the
    // rest closes the brace.
    const std::string settling = R"({"gauges": ["TOVRIXVSI"], "steps": [{"frames": 2}, {"mark": "climb")";
    const std::string rest = R"(}, {"set": {"tokens": {"65": 1300.37}}}, {"frames": 40}]})";
    // The mark stands before the token is set, so the angle tells when the picture was taken. With
    // nothing stated the needle has reached its new place; with 0 it has not left 180; 0.1111
    // seconds covers two frames, two steps of 8 degrees.
    struct Case {
        const char* name;
        const char* stated;
        double angle;  // of the pointer
    } const cases[] = {
        {"settled", "", toward(82, 34)},
        {"at the mark", R"(, "picture_after_seconds": 0)", toward(23, 127)},
        {"stated: two frames", R"(, "picture_after_seconds": 0.1111)", toward(23, 127) + 16},
    };
    for (const Case& c : cases) {
        Scenario s = parse_scenario(settling + c.stated + rest, "climb.json");
        // Reading through at() turns a missing gauge or item into an exception, which fails the
        // test instead of reading past the end.
        DisplayList list = snapshot_gauge(s, "TOVRIXVSI", art, at_mark("climb"));
        EXPECT_NEAR(apart(list.gauges.at(0).items.at(1).angle, c.angle), 0, 0.01) << c.name;
    }
}

TEST(Snapshot, PanelStacksItsWindowsAndStretchesItsGauges)
{
    Art art = test_art();
    // The scenario names no gauges: the lines of the panel file place them.
    Scenario s = parse_scenario(R"({"steps": [{"frames": 1}]})", "one.json");
    PanelConfig panel = parse_panel_config(
        "[Window00]\n"
        "size_mm=600,300\n"
        "gauge00=TOVRIX!TOVRIXVSI,10,20,510\n"
        "[Window01]\n"
        "gauge00=TOVRIX_PNLFLD!TOVRIXCPNL,0,0,512,128\n"
        "gauge01=TOVRIX!TOVRIXVSI,700,0\n",
        "panel.cfg");
    DisplayList list = snapshot_panel(s, panel, art, {TOVRIX_TEST_MODULE_DIR, 1, {}, false});
    ASSERT_EQ(list.gauges.size(), 3u);
    // The picture is as wide as its widest window and as high as all of them together. The second
    // window states no size, so its gauges' far edges give it one.
    EXPECT_EQ(list.width, 955);   // the second window reaches to 700 + 255
    EXPECT_EQ(list.height, 554);  // 300, then the second window's 254
    EXPECT_EQ(list.gauges[0].x, 10);
    EXPECT_EQ(list.gauges[0].scale_x, 2.0);
    // Only a width was given, 510 over the bitmap's 255, and the height follows at the same scale.
    // With both given each direction has its own: 512 / 1024 across and 128 / 512 = 0.25 down for
    // the overlay.
    EXPECT_EQ(list.gauges[0].scale_y, 2.0);
    EXPECT_EQ(list.gauges[1].gauge, "TOVRIXCPNL");
    // Positions in the list belong to the whole picture: the line's y of 0 is moved down by the
    // 300 of the window above.
    EXPECT_EQ(list.gauges[1].y, 300);
    EXPECT_EQ(list.gauges[1].scale_y, 0.25);
    EXPECT_EQ(list.gauges[2].x, 700);
    EXPECT_EQ(list.gauges[2].scale_x, 1.0);
}

// Choosing a window narrows only what is drawn. The gauges of the other windows must still be
// placed and flown, or the scenario's click would have no gauge to reach.
TEST(Snapshot, OneWindowDrawnWhileTheWholePanelFlies)
{
    Art art = test_art();
    // The click reaches a gauge of the window not drawn.
    Scenario s = parse_scenario(R"({"steps": [{"click": {"gauge": "TOVRIXVSI", "x": 1, "y": 1}}, {"frames": 1}]})",
                                "click.json");
    PanelConfig panel = parse_panel_config(
        "[Window00]\nsize_mm=600,300\ngauge00=TOVRIX!TOVRIXVSI,10,20\n"
        "[Window01]\ngauge00=TOVRIX_PNLFLD!TOVRIXCPNL,5,7,512,128\n",
        "panel.cfg");
    SnapshotOptions options{TOVRIX_TEST_MODULE_DIR, 1, {}, false};
    // An index into the panel's windows, counted from 0.
    options.window = 1;
    DisplayList list = snapshot_panel(s, panel, art, options);
    ASSERT_EQ(list.gauges.size(), 1u);
    EXPECT_EQ(list.gauges[0].gauge, "TOVRIXCPNL");
    EXPECT_EQ(list.gauges[0].y, 7) << "the window at the top";
    // The window states no size, so it ends where its gauge does: 5 + 512 across and 7 + 128 down.
    EXPECT_EQ(list.width, 517);
    EXPECT_EQ(list.height, 135);
}

TEST(Snapshot, PanelModuleInOtherCaseIsOurs)
{
    Art art = test_art();
    Scenario s = parse_scenario(climb, "climb.json");
    // The parser turns the lower-case name into the module's own spelling, and the lookup of the
    // gauge relies on that.
    PanelConfig panel = parse_panel_config("[Window00]\ngauge00=tovrix!TOVRIXVSI,0,0\n", "panel.cfg");
    DisplayList list = snapshot_panel(s, panel, art, at_mark("level"));
    ASSERT_EQ(list.gauges.size(), 1u);
    EXPECT_EQ(list.gauges[0].module, "TOVRIX");
    EXPECT_EQ(list.width, 255);
}

// A window's face lies under its gauges, and a gauge the scenario places once
// shows at every line of its name (the first officer's instruments).
TEST(Snapshot, PanelDrawsWindowFacesAndRepeatsAGaugeAtItsFurtherLines)
{
    // The drawn faces are expected in art/panel beside the module folder.
    const std::filesystem::path faces = std::filesystem::path(TOVRIX_TEST_MODULE_DIR).parent_path() / "art" / "panel";
    Art art = test_art();
    Scenario s = parse_scenario(R"({"gauges": ["TOVRIXVSI"], "steps": [{"frames": 1}, {"mark": "here"}]})", "one.json");
    // As if the panel file stood beside the drawn faces.
    PanelConfig config = parse_panel_config(
        "[Window00]\n"
        "file=tovrix_main.bmp\n"
        "size_mm=600,300\n"
        "gauge00=TOVRIX!TOVRIXVSI,0,0\n"
        "gauge01=TOVRIX!TOVRIXVSI,300,0\n",
        (faces / "panel.cfg").string());
    // The layout is built by hand because snapshot_panel would take the placement from the panel
    // file. Here the scenario's own list stays in force and places the indicator once for two
    // lines.
    PanelLayout layout(config, TOVRIX_TEST_MODULE_DIR);
    // Stays empty if the flight never reaches the mark, which the assertion after the run catches.
    std::optional<DisplayList> list;
    run_scenario(s, {TOVRIX_TEST_MODULE_DIR, nullptr, false, [&](const Checkpoint& c) {
                         // Checkpoints that are no mark carry a null mark, so the test comes
                         // first.
                         if (c.mark) list = layout.draw(c.panel, art, true);
                         return c.mark != nullptr;
                     }});
    ASSERT_TRUE(list);
    ASSERT_EQ(list->faces.size(), 1u);
    // A face has no module of its own. file_module makes a name from its path, and the art then
    // holds it under that name as bitmap 0.
    EXPECT_EQ(list->faces[0].module, file_module(faces / "tovrix_main.bmp"));
    // The face is stretched to its window, 600 x 300, whatever the size of the bitmap itself,
    // which is 1624 wide.
    EXPECT_EQ(list->faces[0].width, 600);
    EXPECT_EQ(list->faces[0].height, 300);
    EXPECT_EQ(art.bitmap(list->faces[0].module, 0).width, 1624) << "the face is read through the art";
    EXPECT_EQ(to_json(*list)["faces"][0]["window"], 0);
    ASSERT_EQ(list->gauges.size(), 2u) << "the one placed indicator at both its lines";
    EXPECT_EQ(list->gauges[1].x, 300);
    EXPECT_EQ(list->gauges[1].items.size(), list->gauges[0].items.size());

    // A face that is nowhere stops the picture, naming its line.
    PanelConfig missing = parse_panel_config("[Window00]\nfile=none.bmp\ngauge00=TOVRIX!TOVRIXVSI,0,0\n", "p.cfg");
    // The indicator's bitmaps are supplied so that the face is the one thing lacking. Otherwise
    // the missing art of the gauge could raise an error of its own.
    Art elsewhere({}, "/nonexistent/panel");
    elsewhere.add("TOVRIX", 4421, solid(255, 254));
    elsewhere.add("TOVRIX", 4422, solid(148, 17));
    try {
        snapshot_panel(s, missing, elsewhere, at_mark("here"));
        ADD_FAILURE() << "a missing face was taken";
    } catch (const ResourceError& e) {
        // The message names both places searched, the panel file's folder and the art's face
        // folder, so a changed search order or place has to change this text too.
        EXPECT_EQ(std::string(e.what()),
                  "p.cfg:2: file=none.bmp: no such bitmap beside the panel file or in /nonexistent/panel");
    }
}

TEST(Snapshot, RefusesWhatCannotBeShown)
{
    Scenario s = parse_scenario(climb, "climb.json");
    PanelConfig wrong_module = parse_panel_config("[Window00]\n\ngauge00=TOVRIX_PNLFLD!TOVRIXVSI,0,0\n", "p.cfg");
    PanelConfig no_such_module = parse_panel_config("[Window00]\ngauge00=TOVRIX2!TOVRIXVSI,0,0\n", "p.cfg");
    PanelConfig gauge_case = parse_panel_config("[Window00]\ngauge00=TOVRIX!TovrixVsi,0,0\n", "p.cfg");
    PanelConfig empty_window = parse_panel_config("[Window00]\ngauge00=TOVRIX!TOVRIXVSI,0,0\n[Window01]\n", "p.cfg");
    SnapshotOptions second_window = at_mark("level");
    second_window.window = 1;
    PanelConfig no_gauges = parse_panel_config("[Window00]\nsize_mm=100,100\n[Window01]\n", "p.cfg");
    // Runs one snapshot and returns its error text. Each call gets fresh art, so no case leans on
    // bitmaps an earlier one loaded. It catches std::exception because the cases fail with errors
    // from different parts, and returns "no error" so that a snapshot wrongly taken shows in the
    // comparison.
    auto message = [](auto take) {
        try {
            Art art = test_art();
            take(art);
        } catch (const std::exception& e) {
            return std::string(e.what());
        }
        return std::string("no error");
    };
    // The snapshots run while this array is being filled, before the first comparison. A near name
    // earns a suggestion, as "levle" does for "level"; "cruise" is near none and gets only the
    // list of marks.
    struct Case {
        std::string got, expected;
    } cases[] = {
        {message([&](Art& a) { snapshot_gauge(s, "TOVRIXVSI", a, at_mark("cruise")); }),
         "climb.json: no mark \"cruise\" (the marks: \"level\", \"climbing\")"},
        {message([&](Art& a) { snapshot_gauge(s, "TOVRIXVSI", a, at_mark("levle")); }),
         "climb.json: no mark \"levle\"; did you mean \"level\"? (the marks: \"level\", \"climbing\")"},
        {message([&](Art& a) { snapshot_gauge(s, "TOVRIXVSI", a, at_mark("CLIMB")); }),
         "climb.json: no mark \"CLIMB\"; did you mean \"climbing\"? (the marks: \"level\", \"climbing\")"},
        {message([&](Art& a) {
             snapshot_gauge(
                 parse_scenario(R"({"steps": [{"frames": 1}]})", "one.json"), "TOVRIXVSI", a, at_mark("level"));
         }),
         "one.json: no mark \"level\": the scenario has no marks"},
        {message([&](Art& a) {
             // One more than the 42 frames the script flies.
             snapshot_gauge(s, "TOVRIXVSI", a, {TOVRIX_TEST_MODULE_DIR, 43, {}, false});
         }),
         "climb.json: the scenario ends before frame 43"},
        {message([&](Art& a) { snapshot_gauge(s, "TOVRIXASPD", a, at_mark("level")); }),
         "climb.json: gauge \"TOVRIXASPD\" is not placed at mark \"level\""},
        {message([&](Art& a) { snapshot_gauge(s, "TOVRIXVS", a, at_mark("level")); }),
         "no module has a gauge \"TOVRIXVS\"; did you mean \"TOVRIXVSI\"?"},
        {message([&](Art& a) { snapshot_gauge(s, "TOVRIX!TOVRIXVSI", a, at_mark("level")); }),
         "no module has a gauge \"TOVRIX!TOVRIXVSI\"; a gauge goes by its name alone: did you mean \"TOVRIXVSI\"?"},
        {message([&](Art& a) { snapshot_panel(s, wrong_module, a, at_mark("level")); }),
         "p.cfg:3: module TOVRIX_PNLFLD has no gauge \"TOVRIXVSI\"; it is in TOVRIX"},
        {message([&](Art& a) { snapshot_panel(s, gauge_case, a, at_mark("level")); }),
         "p.cfg:2: module TOVRIX has no gauge \"TovrixVsi\"; did you mean \"TOVRIXVSI\"? (gauge names match in their "
         "exact case)"},
        {message([&](Art& a) { snapshot_panel(s, no_such_module, a, at_mark("level")); }),
         "p.cfg:2: unknown module \"TOVRIX2\"; did you mean \"TOVRIX\"?"},
        {message([&](Art& a) { snapshot_panel(s, empty_window, a, second_window); }),
         "p.cfg: [Window01] places no gauge: there is nothing to draw"},
        {message([&](Art& a) { snapshot_panel(s, no_gauges, a, at_mark("level")); }),
         "p.cfg: no window places a gauge: there is nothing to draw"},
        {message([&](Art&) {
             // Ignores the art handed in, which already has the bitmaps, and uses an empty one.
             Art empty;
             snapshot_gauge(s, "TOVRIXVSI", empty, at_mark("level"));
         }),
         "no resource script for module TOVRIX"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
