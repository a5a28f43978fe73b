// Panel configuration files: windows, gauge lines, and the files refused.
#include <gtest/gtest.h>

#include "display/panel_config.h"

namespace {

using namespace tovrix::host;

// One text mixes the forms the parser has to take: a byte order mark, CRLF ends, both // and ;
// comments, blanks around = and commas, and keys in any case. The gauge line under [Vcockpit01]
// has no MODULE!GAUGE and still raises no error, so the contents of sections that are not windows
// must be skipped before gauge lines are checked.
TEST(PanelConfig, ReadsWindowsAndTheirGauges)
{
    PanelConfig c = parse_panel_config(
        "\xEF\xBB\xBF// a panel\r\n"
        "[Window Titles]\r\n"
        "Window00=Main panel\r\n"
        "Window01=Overhead\r\n"
        "\r\n"
        "[WINDOW00]\r\n"
        "file=main face.bmp\r\n"
        "size_mm=1024, 512\r\n"
        "gauge00=TOVRIX!TOVRIXVSI, 10, 20   // at its own size\r\n"
        "gauge01=TOVRIX!TOVRIXASPD,-5,0,115\r\n"
        "Gauge02 = TOVRIX_PNLFLD!TOVRIXCPNL , 0 , 0 , 512 , 256\r\n"
        "[Vcockpit01]\r\n"
        "gauge00=anything at all\r\n"
        "[Window01]\r\n"
        "; nothing placed yet\r\n",
        "panel.cfg");
    ASSERT_EQ(c.windows.size(), 2u);
    const PanelWindow& main = c.windows[0];
    // The section keeps the spelling of its own header, although its title was given under the key
    // Window00: the two are matched without regard to case.
    EXPECT_EQ(main.section, "WINDOW00");
    EXPECT_EQ(main.title, "Main panel");
    EXPECT_EQ(main.width, 1024);
    EXPECT_EQ(main.height, 512);
    EXPECT_EQ(main.file, "main face.bmp");
    // Lines count from 1 and include comments and blank lines: the comment is 1, the titles 2 to
    // 4, the blank 5, [WINDOW00] 6, so file= is 7.
    EXPECT_EQ(main.file_line, 7);
    ASSERT_EQ(main.gauges.size(), 3u);
    EXPECT_EQ(main.gauges[0].module, "TOVRIX");
    EXPECT_EQ(main.gauges[0].gauge, "TOVRIXVSI");
    EXPECT_EQ(main.gauges[0].x, 10);
    EXPECT_EQ(main.gauges[0].y, 20);
    // A size left out stays an empty optional and not 0, so the layout can tell "own size" from a
    // stated one.
    EXPECT_FALSE(main.gauges[0].width);
    EXPECT_EQ(main.gauges[0].line, 9);
    EXPECT_EQ(main.gauges[1].x, -5);
    EXPECT_EQ(main.gauges[1].width, 115);
    // A width without a height is kept as written. The parser does not work out the height; the
    // layout later applies the width's scale to both directions.
    EXPECT_FALSE(main.gauges[1].height);
    EXPECT_EQ(main.gauges[2].module, "TOVRIX_PNLFLD");
    EXPECT_EQ(main.gauges[2].gauge, "TOVRIXCPNL");
    EXPECT_EQ(main.gauges[2].height, 256);
    EXPECT_EQ(c.windows[1].title, "Overhead");
    EXPECT_TRUE(c.windows[1].gauges.empty());
    EXPECT_FALSE(c.windows[1].width);
}

// Module names as Windows finds module files: in any case; gauge names as written.
TEST(PanelConfig, MatchesModuleNamesInAnyCase)
{
    PanelConfig c = parse_panel_config(
        "[Window00]\n"
        "gauge00=tovrix!TOVRIXVSI,0,0\n"
        "gauge01=Tovrix_PnlFld!TOVRIXCPNL,0,0\n"
        "gauge02=TOVRIX!tovrixasPD,0,0\n"
        "gauge03=TOVRIX2!TOVRIXVSI,0,0\n",
        "panel.cfg");
    // Known modules come back in their own spelling, ready for exact comparison. TOVRIX2 is no
    // known module, yet it passes here: it is refused only when a snapshot is taken.
    const auto& g = c.windows[0].gauges;
    EXPECT_EQ(g[0].module, "TOVRIX");
    EXPECT_EQ(g[1].module, "TOVRIX_PNLFLD");
    EXPECT_EQ(g[2].gauge, "tovrixasPD");
    EXPECT_EQ(g[3].module, "TOVRIX2");
}

TEST(PanelConfig, OnlyWindowByNumberSectionOrTitle)
{
    // Window03 and Window7 carry titles that differ only in case, which makes "OVERHEAD"
    // ambiguous. Window8 has no title, so the error text lists it bare.
    PanelConfig c = parse_panel_config(
        "[Window Titles]\nWindow00=Main panel\nWindow03=Overhead\nWindow7=overhead\n"
        "[Window00]\ngauge00=TOVRIX!TOVRIXVSI,0,0\n"
        "[window03]\ngauge00=TOVRIX_PNLFLD!TOVRIXOVHD,0,0\n"
        "[Window7]\n"
        "[Window8]\n",
        "panel.cfg");
    // The section of the one window chosen, or the error.
    auto chosen = [&](const char* which) {
        try {
            // find_window returns an index into windows and not the number in the section name:
            // "3" gives index 1 here.
            return c.windows.at(find_window(c, which)).section;
        } catch (const PanelConfigError& e) {
            return std::string(e.what());
        }
    };
    // Numbers compare by value, so "007" finds Window7 and "00" finds Window00. Sections and
    // titles match in any case with outer blanks dropped. An empty name must fail and not fall to
    // the untitled Window8.
    struct Case {
        const char* which;
        std::string expected;
    } cases[] = {
        {"0", "Window00"},
        {"00", "Window00"},
        {"3", "window03"},
        {"007", "Window7"},
        {"WINDOW08", "Window8"},
        {" Main Panel ", "Window00"},
        {"1",
         "panel.cfg: no window \"1\"; the windows are Window00 \"Main panel\", window03 \"Overhead\", Window7 "
         "\"overhead\", Window8 (a window is named by its number, section or title)"},
        {"Engines", "panel.cfg: no window \"Engines\"; the windows are Window00 \"Main panel\", window03"},
        {"", "panel.cfg: no window \"\"; the windows are Window00"},
        {"OVERHEAD", "panel.cfg: more than one window is \"OVERHEAD\"; the windows are Window00"},
    };
    // The result is cut to the length of the expected text, so a case may stop after the first
    // windows of the list.
    for (const Case& k : cases) EXPECT_EQ(chosen(k.which).substr(0, k.expected.size()), k.expected) << k.which;
}

TEST(PanelConfig, RefusesMalformedFilesNamingTheLine)
{
    struct Case {
        // A std::string because one text holds a NUL byte, where a char pointer would end. That
        // case passes its length, 25: 11 for the header line, 14 for the file line.
        std::string text;
        // The start of the message, with the line at fault. For the window limits, x=100 in a
        // window 100 wide is already beyond, and x=-20 with width 20 ends just at the left edge. A
        // gauge above its size_mm line is still reported on its own line, so the check has to wait
        // for the whole window.
        const char* message;
    } cases[] = {
        {"gauge00=TOVRIX!TOVRIXVSI,0,0", "panel.cfg:1: \"gauge00\" stands before any [SECTION]"},
        {"[Window00]\ngauge00 TOVRIX!TOVRIXVSI,0,0", "panel.cfg:2: expected KEY=VALUE or [SECTION]"},
        {"[Window00\n", "panel.cfg:1: a section name must end with ']'"},
        {"[]", "panel.cfg:1: empty section name"},
        {"[Window00]\n=1", "panel.cfg:2: a key is missing"},
        {"[Window00]\ngauge00=TOVRIXVSI,0,0", "panel.cfg:2: gauge00: expected MODULE!GAUGE"},
        {"[Window00]\ngauge00=TOVRIX!,0,0", "panel.cfg:2: gauge00: expected MODULE!GAUGE"},
        {"[Window00]\ngauge00=!TOVRIXVSI,0,0", "panel.cfg:2: gauge00: expected MODULE!GAUGE"},
        {"[Window00]\ngauge00=A!B!C,0,0", "panel.cfg:2: gauge00: expected MODULE!GAUGE"},
        {"[Window00]\ngauge00=TOVRIX!TOVRIXVSI,0", "panel.cfg:2: gauge00: expected MODULE!GAUGE, X, Y"},
        {"[Window00]\ngauge00=TOVRIX!TOVRIXVSI,0,0,1,1,1", "panel.cfg:2: gauge00: expected MODULE!GAUGE, X, Y"},
        {"[Window00]\ngauge00=TOVRIX!TOVRIXVSI,1.5,0", "panel.cfg:2: x: expected a whole number, found \"1.5\""},
        {"[Window00]\ngauge00=TOVRIX!TOVRIXVSI,0,", "panel.cfg:2: y: expected a whole number, found \"\""},
        {"[Window00]\ngauge00=TOVRIX!TOVRIXVSI,0,0,0", "panel.cfg:2: width: 0 is outside 1 to 100000"},
        {"[Window00]\ngauge00=TOVRIX!TOVRIXVSI,0,0,10,-1", "panel.cfg:2: height: -1 is outside 1 to 100000"},
        {"[Window00]\ngauge00=TOVRIX!TOVRIXVSI,99999999999,0", "panel.cfg:2: x: expected a whole number"},
        {"[Window00]\nsize_mm=1024", "panel.cfg:2: size_mm: expected WIDTH,HEIGHT"},
        {"[Window00]\nfile= ", "panel.cfg:2: file: expected the name of a bitmap"},
        {std::string("[Window00]\nfile=tovr\0.bmp", 25),
         "panel.cfg:2: file: a bitmap's name holds no control bytes, found \"tovr\\x00.bmp\""},
        {"[Window00]\nsize_mm=0,10", "panel.cfg:2: size_mm width: 0 is outside"},
        {"[Window00]\ngauge00=TOVRIX!A,0,0\ngauge00=TOVRIX!B,0,0",
         "panel.cfg:3: \"gauge00\" is given twice in [Window00] (first on line 2)"},
        {"[Window00]\n[window00]", "panel.cfg:2: section [window00] is given twice (first on line 1)"},
        {"[Window00]\nsize_mm=100,50\ngauge00=TOVRIX!TOVRIXVSI,100,0",
         "panel.cfg:3: the gauge lies beyond its window, 100 wide"},
        {"[Window00]\ngauge00=TOVRIX!TOVRIXVSI,0,50\nsize_mm=100,50",
         "panel.cfg:2: the gauge lies beyond its window, 50 high"},
        {"[Window00]\nsize_mm=100,50\ngauge00=TOVRIX!TOVRIXVSI,-20,0,20",
         "panel.cfg:3: the gauge lies beyond its window, 100 wide"},
        {"[Window00]\nsize_mm=100,50\ngauge00=TOVRIX!TOVRIXVSI,0,-10,5,10",
         "panel.cfg:3: the gauge lies beyond its window, 50 high"},
    };
    for (const Case& c : cases) {
        try {
            parse_panel_config(c.text, "panel.cfg");
            // A non-fatal failure, so the remaining cases still run.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const PanelConfigError& e) {
            // rfind from position 0 can match only at the start, which makes this a prefix test.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
    // A file that cannot be opened raises the same type as a malformed one, so one handler serves
    // both.
    EXPECT_THROW(load_panel_config("no/such/panel.cfg"), PanelConfigError);
}

}  // namespace
