// The main job's pictures: each taken at its mark's moment, marks in a row
// that look the same sharing one file, and names cut between words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <sstream>

#include "tests/support/scratch_dir.h"
#include "report/mark_pictures.h"
#include "display/picture_moment.h"
#include "display/snapshot.h"
#include "sim/runner.h"

namespace {

using namespace tovrix::app;
namespace host = tovrix::host;

// The vertical speed indicator through phases of every shape, at 18 frames
// a second (settled: 9 frames in a row with nothing changed). Its needle
// turns at most 8 degrees a frame: 1000 ft/min, 64.2 degrees from 0, takes 9.
const char* phases = R"({"gauges": ["TOVRIXVSI"], "tokens": {"65": 0},
    "steps": [{"mark": "gate"}, {"frames": 20},
              {"mark": "climbing at 1000 ft/min"}, {"set": {"tokens": {"65": 1300.37}}}, {"frames": 60},
              {"mark": "levelling off"}, {"ramp": {"tokens": {"65": 0}}, "frames": 30},
              {"mark": "stated", "picture_after_seconds": 1}, {"ramp": {"tokens": {"65": 1300.37}}, "frames": 30},
              {"mark": "stated beyond its phase", "picture_after_seconds": 2}, {"frames": 5},
              {"mark": "stated at the mark", "picture_after_seconds": 0}, {"frames": 40},
              {"mark": "check one"}, {"mark": "end"}]})";

// Runs the scenario with a clock that is asked at each checkpoint which marks are due, and notes
// when each was handed out. The marks stand at frames 0, 20, 80, 110, 140, 145, 185 and 185.
TEST(PictureClock, EachMarkIsPicturedOnceSettledAtItsStatedMomentOrAtItsPhasesEnd)
{
    const host::Scenario s = host::parse_scenario(phases, "phases.json");
    struct Case {
        const char* label;
        int64_t frame;  // pictured after
        bool at_mark;   // at the mark's own checkpoint
        const char* why;
    };
    // The frames follow from the marks' places: climbing is 20 + 9 turning + 9 still = 38,
    // levelling off ends with its ramp at 80 + 30 = 110, and the stated ones are 110 + 18 = 128
    // and 140 + 36 = 176.
    const Case cases[] = {
        {"gate", 9, false, "nothing changing: 9 frames still"},
        {"climbing at 1000 ft/min", 38, false, "a needle still moving: 9 frames turning, then 9 still"},
        {"levelling off", 110, false, "a needle moving to the phase's last frame: bounded by it"},
        {"stated", 128, false, "a stated moment, the needle still moving: 1 s after the mark"},
        {"stated beyond its phase", 176, false, "a stated moment after later marks' pictures"},
        {"stated at the mark", 145, true, "0 s: the panel as it stands at the mark"},
        {"check one", 185, true, "no frames before the next mark"},
        {"end", 185, true, "the last mark, after every frame"},
    };
    host::PictureClock clock(s);
    // The cases are matched to the clock's moments by position, so the counts must agree before
    // anything is indexed.
    ASSERT_EQ(clock.moments().size(), std::size(cases));
    // A list for each mark and not a single value, so that a mark handed out twice or never shows
    // up as a wrong size.
    std::vector<std::vector<std::pair<int64_t, bool>>> taken(std::size(cases));
    std::vector<size_t> order;
    host::RunOptions options{TOVRIX_TEST_MODULE_DIR, nullptr, false};
    options.checkpoint = [&](const host::Checkpoint& at) {
        for (size_t mark : clock.due(at)) {
            // A checkpoint carries a mark when it is the mark's own and none when it follows a
            // frame. This tells apart two checkpoints at the same frame number.
            taken.at(mark).emplace_back(at.frame, at.mark != nullptr);
            order.push_back(mark);
        }
        // The run is to go on to its end, since the last marks are pictured after the final frame.
        return false;
    };
    host::run_scenario(s, options);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(clock.moments()[i].label, c.label);
        // Stops the test here if the mark was not pictured, because the next lines read the first
        // entry.
        ASSERT_EQ(taken[i].size(), 1u) << c.label << ": pictured once";
        EXPECT_EQ(taken[i][0].first, c.frame) << c.label << ": " << c.why;
        EXPECT_EQ(taken[i][0].second, c.at_mark) << c.label << ": " << c.why;
    }
    // Mark 5 is pictured at frame 145, before mark 4 at 176: a long stated delay lets later marks
    // overtake, so the order of pictures is not the order of marks.
    EXPECT_EQ(order, (std::vector<size_t>{0, 1, 2, 3, 5, 4, 6, 7})) << "due in the order of their moments";
}

// What the main job pictures of the default flight shows what each mark
// names: the DH lamp lit at minimums, the vertical speed level at level-off,
// N1 and N2 at idle once the engines have started.
TEST(PictureClock, TheDefaultFlightsPicturesShowWhatTheirMarksName)
{
    const host::Scenario s =
        host::load_scenario(std::filesystem::path(TOVRIX_TEST_SOURCE_DIR) / "../scenarios/default_flight.json");
    host::PictureClock clock(s);
    // Marks are looked up by label, so renaming one in the scenario must be followed here; the
    // assertion below stops the test before an empty result is used.
    const std::optional<size_t> start = host::find_mark(clock.moments(), "engines start"),
                                level = host::find_mark(clock.moments(), "level off at 3000 ft"),
                                minimums = host::find_mark(clock.moments(), "final: approaching minimums");
    ASSERT_TRUE(start && level && minimums);
    host::Art art(host::art_folder(TOVRIX_TEST_ART_DIR));
    std::map<size_t, std::map<std::string, host::GaugeDisplay>> shown;  // by mark, by gauge
    // The start's phase end is noted up front, so that the gauges can be captured at that frame
    // whether or not the clock asks for a picture then.
    int64_t start_ends = clock.moments()[*start].phase_end, start_pictured = -1;
    std::map<std::string, host::GaugeDisplay> at_start_end;
    host::RunOptions options{TOVRIX_TEST_MODULE_DIR, nullptr, false};
    // Takes the display of the four gauges as they stand now. It has to be called within the
    // checkpoint, because the panel changes as the run goes on.
    auto show = [&](const host::Panel& panel) {
        std::map<std::string, host::GaugeDisplay> gauges;
        for (const char* gauge : {"TOVRIXRADALT", "TOVRIXVSI", "TOVRIX_E1N1", "TOVRIX_E1N2"})
            gauges[gauge] = host::display_gauge(*panel.find(gauge), "TOVRIX", art, {}, false);
        return gauges;
    };
    options.checkpoint = [&](const host::Checkpoint& at) {
        // Taken at the frame's own checkpoint, not at a mark's, as the reference for idle. It is
        // independent of the clock, so the comparison at the end means something.
        if (!at.mark && at.frame == start_ends) at_start_end = show(at.panel);
        for (size_t mark : clock.due(at))
            if (mark == *start || mark == *level || mark == *minimums) {
                shown[mark] = show(at.panel);
                if (mark == *start) start_pictured = at.frame;
            }
        // Ends the run once all three pictures are there, sparing the rest of the flight.
        return shown.size() == 3;
    };
    host::run_scenario(s, options);
    // The lookups below would otherwise add empty entries for missing marks and fail less clearly.
    ASSERT_EQ(shown.size(), 3u);

    // The DH lamp, hidden but within 10 ft of the decision height, draws.
    auto lamp = [](const host::GaugeDisplay& g) {
        // Counts the items drawing bitmap 4614, the lamp's, so that one means lit and none means
        // dark.
        return std::count_if(
            g.items.begin(), g.items.end(), [](const host::DisplayItem& i) { return i.bitmap == 4614; });
    };
    EXPECT_EQ(lamp(shown[*minimums].at("TOVRIXRADALT")), 1) << "the DH lamp lit at minimums";
    EXPECT_EQ(lamp(shown[*level].at("TOVRIXRADALT")), 0) << "and dark at 3000 ft";

    // The VSI pointer at nine o'clock: 0 ft/min.
    const double vsi = shown[*level].at("TOVRIXVSI").items.at(1).angle;
    // The remainder brings the difference into -180 to 180 degrees, so that turns in full do not
    // count: -179.8 differs from 180 by 359.8, which comes out as 0.2 and is within the half
    // degree allowed.
    EXPECT_NEAR(std::abs(std::remainder(vsi - 180.0, 360.0)), 0, 0.5) << "level at level-off";

    // N1 and N2 where the start's ramp ends: idle.
    EXPECT_EQ(start_pictured, start_ends);
    // The two displays are compared as text, which covers the whole of each gauge at once and
    // prints readably when they differ. The gauge is put into a list because that is what to_json
    // takes.
    auto as_json = [](const host::GaugeDisplay& g) {
        host::DisplayList list;
        list.gauges.push_back(g);
        return host::to_json(list);
    };
    for (const char* gauge : {"TOVRIX_E1N1", "TOVRIX_E1N2"})
        EXPECT_EQ(as_json(shown[*start].at(gauge)), as_json(at_start_end.at(gauge))) << gauge;
}

// A picture of one colour, as the painter makes them (RGB); the unused
// fourth byte of each pixel set to `unused`, which makes no difference.
tovrix::render::CairoPainter::Surface filled(uint32_t rgb, int width = 4, uint32_t unused = 0xFF)
{
    // The surface owns its pixels and is released by cairo_surface_destroy when the last holder
    // lets go.
    tovrix::render::CairoPainter::Surface s(cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, 2),
                                            cairo_surface_destroy);
    // Cairo requires pending drawing to be flushed before the pixels are touched directly, and to
    // be told afterwards that they changed.
    cairo_surface_flush(s.get());
    unsigned char* data = cairo_image_surface_get_data(s.get());
    // Rows are reached through the stride, which is in bytes and may be larger than width * 4.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < width; ++x)
            reinterpret_cast<uint32_t*>(data + y * cairo_image_surface_get_stride(s.get()))[x] =
                (unused << 24) | (rgb & 0xFFFFFF);
    cairo_surface_mark_dirty(s.get());
    return s;
}

// Eight marks are added in order and come out as five files. A file's name holds the first and
// last number of its run and the first mark's label, so it depends on where the run ends; finish()
// closes the last one.
TEST(PictureSeries, MarksInARowThatLookTheSameShareOneFileAndTheIndexListsEveryMark)
{
    const std::filesystem::path dir = tovrix::test::scratch_dir() / "picture_series";
    // The folder's whole content is compared below, so it must start out empty.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    PictureSeries series(dir, "phases.json", 18);
    const uint32_t grey = 0x404040, white = 0xFFFFFF;
    struct Mark {
        tovrix::render::CairoPainter::Surface picture;
        const char* label;
        const char* file;
    };
    // The first two differ in the unused byte alone and count as the same picture. Grey returns at
    // mark 4 after white and gets a new file, since a picture is compared with its neighbour and
    // not with all before it. Mark 5 has the same colour but another width.
    Mark marks[] = {
        {filled(grey), "gate: panel on", "01-02-gate-panel-on.png"},
        {filled(grey, 4, 0), "gate: battery on", "01-02-gate-panel-on.png"},
        {filled(white), "fire | test", "03-fire-test.png"},
        {filled(grey), "fire test released", "04-fire-test-released.png"},  // the same as two before: kept
        {filled(grey, 5), "wider", "05-wider.png"},
        {filled(white), "taxi", "06-08-taxi.png"},
        {filled(white), "line up", "06-08-taxi.png"},
        {filled(white), "take-off thrust", "06-08-taxi.png"},
    };
    int64_t frame = 0;
    // The marks follow each other by 18 frames, one second, starting at 0:01.00. The pictures are
    // moved away here; the labels and file names are still used below.
    for (Mark& m : marks) series.add(std::move(m.picture), m.label, frame += 18);
    series.finish();

    EXPECT_EQ(series.files(), 5u);
    ASSERT_EQ(series.entries().size(), std::size(marks));
    std::vector<std::string> on_disk;
    for (const auto& f : std::filesystem::directory_iterator(dir)) on_disk.push_back(f.path().filename().string());
    // The folder yields its entries in no fixed order.
    std::sort(on_disk.begin(), on_disk.end());
    EXPECT_EQ(on_disk,
              (std::vector<std::string>{"01-02-gate-panel-on.png",
                                        "03-fire-test.png",
                                        "04-fire-test-released.png",
                                        "05-wider.png",
                                        "06-08-taxi.png",
                                        "index.md"}));

    std::ifstream in(dir / "index.md");
    std::stringstream text;
    text << in.rdbuf();
    const std::string index = text.str();
    // Marks that share a file still get an entry and a link of their own.
    for (size_t i = 0; i < std::size(marks); ++i) {
        EXPECT_EQ(series.entries()[i].file, marks[i].file) << marks[i].label;
        EXPECT_NE(index.find(" | [" + std::string(marks[i].file) + "](" + marks[i].file + ") |"), std::string::npos)
            << marks[i].file;
    }
    // The second mark is at frame 36, and 36 / 18 is 2.00 s.
    EXPECT_NE(index.find("| 2 | gate: battery on | 0:02.00 | [01-02-gate-panel-on.png](01-02-gate-panel-on.png) |"),
              std::string::npos)
        << index;
    // An unescaped bar would end the cell in a Markdown table.
    EXPECT_NE(index.find("| 3 | fire \\| test |"), std::string::npos) << "a bar in a label stays in its cell";
    std::filesystem::remove_all(dir);
}

// A display list of one colour, for the workers to paint.
host::DisplayList plain(uint32_t rgb, double width = 4)
{
    // It has no gauges, so painting it needs no art. A width of 0 gives a list that cannot become
    // a picture, which the error test relies on.
    host::DisplayList list;
    list.width = width;
    list.height = 2;
    list.background = rgb;
    return list;
}

// Sorted, because the folder's own order is not fixed and the result is compared with a sorted
// list.
std::vector<std::string> files_in(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    for (const auto& f : std::filesystem::directory_iterator(dir)) names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Marks in runs of one to four of the same colour, most painted on the
// workers and every fifth painted already: the runs come out the same with
// one worker as with many, however the workers finish.
TEST(PictureSeries, ListsPaintedOnTheWorkersAreComparedInMarkOrder)
{
    // Runs take the colours in turn, so two neighbouring runs always differ and cannot merge.
    const uint32_t colours[] = {0x404040, 0xFFFFFF, 0x2050A0};
    struct Mark {
        std::string label;
        uint32_t colour;
        std::string file;
    };
    std::vector<Mark> marks;
    // The run lengths repeat 1, 2, 3, 4. `first` counts the marks before the run, so run 1 covers
    // marks 2 and 3 and its file is "02-03-run-1.png". Taking the smaller value keeps the total at
    // 40.
    for (size_t run = 0, first = 0; marks.size() < 40; ++run) {
        const size_t length = std::min<size_t>(run % 4 + 1, 40 - marks.size());
        const std::string label = "run " + std::to_string(run);
        const std::string file = picture_file_name(first + 1, first + length, label);
        // Later marks of a run have another label, which shows that the file is named after the
        // first one.
        for (size_t i = 0; i < length; ++i) marks.push_back({i ? "again" : label, colours[run % 3], file});
        first += length;
    }
    // Empty art is enough, since the lists hold nothing but a background. The images are shared by
    // the series of all three worker counts.
    host::Art art;
    tovrix::render::PreparedImages images(art);
    // One worker finishes the pictures in order; more may finish them in any order, and the files
    // must not change.
    for (unsigned workers : {1u, 3u, 16u}) {
        const std::filesystem::path dir = tovrix::test::scratch_dir() / ("workers-" + std::to_string(workers));
        std::filesystem::create_directories(dir);
        PictureSeries series(dir, "runs.json", 18, &images, workers);
        for (size_t i = 0; i < marks.size(); ++i) {
            // These fall within runs as well: mark 5 is painted already while its neighbours 4 and
            // 6 are lists. The run 4 to 6 holds together just when both ways give the same pixels.
            if (i % 5 == 4)
                series.add(filled(marks[i].colour), marks[i].label, int64_t(i));
            else
                series.add(plain(marks[i].colour), marks[i].label, int64_t(i));
        }
        series.finish();

        // Collects each file once by skipping a name equal to the one before it. That works in
        // mark order, so the sorting has to come after this loop.
        std::vector<std::string> expected{"index.md"};
        for (size_t i = 0; i < marks.size(); ++i) {
            EXPECT_EQ(series.entries()[i].file, marks[i].file) << workers << " workers, mark " << i + 1;
            if (expected.back() != marks[i].file) expected.push_back(marks[i].file);
        }
        // index.md is in the expected list but is not a picture, hence the one less.
        EXPECT_EQ(series.files(), expected.size() - 1) << workers << " workers";
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(files_in(dir), expected) << workers << " workers";
    }
}

// An error of a picture painted or encoded on the workers comes out of a
// later add() or of finish(), naming the file; of several pictures that
// cannot be painted, the first mark's, whichever worker fails first.
TEST(PictureSeries, ErrorsFromTheWorkersNameTheirFile)
{
    // A gauge of module TEST with one item drawing bitmap 9. The art below is empty, so the bitmap
    // cannot be found when the list is painted.
    host::DisplayList missing = plain(0x404040);
    missing.gauges.push_back({"TEST", "TESTGAUGE", 4, 2, 0, 0, 1, 1, {}});
    missing.gauges.back().items.push_back({});
    missing.gauges.back().items.back().bitmap = 9;
    // The marks are given without the leading one that the loop adds, so the first mark listed
    // here is number 2 in the file names.
    struct Case {
        const char* why;
        std::vector<std::pair<host::DisplayList, const char*>> marks;
        const char* folder;  // under the scratch folder; none: not there
        std::string message;
        bool names_file;  // the message begins with the picture's path
    };
    // With "first light" as mark 1 and "gate" as 2, the unpaintable picture is number 3. In the
    // second case marks 3 and 4 both fail, and the message must be that of 3. The missing bitmap's
    // error is expected in the art's own words, without a path in front.
    const Case cases[] = {
        {"a picture of no size",
         {{plain(0x404040), "gate"}, {plain(0x404040, 0), "too small"}, {plain(0xFFFFFF), "taxi"}},
         "small",
         "03-too-small.png: no picture can be made",
         true},
        {"two that cannot be painted",
         {{plain(0x404040), "gate"}, {plain(0x404040, 0), "first"}, {plain(0x404040, 0), "second"}},
         "two",
         "03-first.png: no picture can be made",
         true},
        {"a bitmap the art does not have",
         {{plain(0x404040), "gate"}, {missing, "gauge"}},
         "missing",
         "no resource script for module TEST",
         false},
        {"a folder that is not there",
         {{plain(0x404040), "gate"}, {plain(0xFFFFFF), "taxi"}},
         nullptr,
         ".png: cannot be written",
         true},
    };
    host::Art art;
    tovrix::render::PreparedImages images(art);
    for (const Case& c : cases) {
        // The folder "none" is never created, so that writing into it fails.
        std::filesystem::path dir = tovrix::test::scratch_dir() / "errors" / (c.folder ? c.folder : "none");
        if (c.folder) std::filesystem::create_directories(dir);
        // Repeated because the workers' timing differs from round to round; an error chosen by
        // whoever failed first would show up in some of them.
        for (int round = 0; round < 5; ++round) {
            std::string message;
            // Covers the adding as well as finish(), since an error may come out of either.
            try {
                PictureSeries series(dir, "errors.json", 18, &images, 16);
                // Its colour differs from the next mark's, so it ends as a run of its own and
                // shifts the numbers by one.
                series.add(plain(0x101010), "first light", 0);
                for (const auto& [list, label] : c.marks) series.add(list, label, 1);
                series.finish();
            } catch (const std::exception& e) {
                message = e.what();
            }
            // When nothing is thrown the message stays empty, and this fails because every
            // expected text has some content.
            EXPECT_NE(message.find(c.message), std::string::npos) << c.why << ": " << message;
            if (c.names_file) {
                // Joining an empty name adds the separator at the end, so the message must begin
                // with this folder's path and go straight on to the file name.
                EXPECT_EQ(message.find((dir / "").string()), 0u) << c.why << ": " << message;
            }
        }
    }
}

// Checks the rule that turns a label into a file name: letters and digits are kept in lower case,
// other characters become a single dash between words, and the length is limited by leaving out
// whole words.
TEST(PictureNames, LabelsAreCutBetweenWordsNeverInside)
{
    // The limit counts bytes, not letters: three two-byte letters at a limit of 5 leave two of
    // them, 4 bytes.
    struct Case {
        const char* label;
        size_t limit;
        const char* slug;
        const char* why;
    };
    // "turning-final" has 13 bytes and "turning-final-alerter" has 21, so the third word is
    // dropped at 20 and kept at 21. Some literals are split after an escape because a hex escape
    // takes in all hex digits that follow: without the break, the C after \xB0 would belong to the
    // number.
    const Case cases[] = {
        {"final: sinking fast", 72, "final-sinking-fast", "punctuation and spaces: one dash"},
        {"  Take-Off  THRUST! ", 72, "take-off-thrust", "lower case, no dash at either end"},
        {"captain's flood", 72, "captains-flood", "an apostrophe inside a word"},
        {"captain\xE2\x80\x99s flood", 72, "captains-flood", "a typographic apostrophe"},
        {"'quoted' pilots' seats", 72, "quoted-pilots-seats", "apostrophes around words"},
        {"gate: altitude alerter set to 3000 ft", 72, "gate-altitude-alerter-set-to-3000-ft", "fits whole"},
        {"turning final: alerter set", 20, "turning-final", "the next word would pass the limit"},
        {"turning final alerter", 21, "turning-final-alerter", "exactly the limit"},
        {"decision height", 10, "decision", "one word fits"},
        {"supercalifragilistic word", 10, "supercalif", "a first word past the limit: the only cut inside"},
        {"1.5 \xC2\xB0"
         "C",
         72,
         "1-5-c",
         "other characters than ASCII letters and digits separate"},
        {"!!!", 72, "", "nothing to name it by"},
        {"\xC3\x9C"
         "berpr\xC3\xBC"
         "fung der Kl\xC3\xA4"
         "rung",
         72,
         "\xC3\xBC"
         "berpr\xC3\xBC"
         "fung-der-kl\xC3\xA4"
         "rung",
         "letters beyond ASCII kept, Latin-1 capitals lower-cased"},
        {"\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB5\xD1\x80\xD0\xBA\xD0\xB0",
         72,
         "\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB5\xD1\x80\xD0\xBA\xD0\xB0",
         "Cyrillic letters kept"},
        {"flaps \xE2\x80\x94 gear \xC3\x97 2", 72, "flaps-gear-2", "a dash and a sign separate"},
        {"\xC3\xA4\xC3\xA4\xC3\xA4", 5, "\xC3\xA4\xC3\xA4", "a cut never splits a letter"},
        {"bad \xC3 byte", 72, "bad-byte", "a byte that starts no letter separates"},
    };
    for (const Case& c : cases) EXPECT_EQ(picture_slug(c.label, c.limit), c.slug) << c.label << ": " << c.why;

    // One mark gives one number and a run gives first and last. Numbers are padded to two digits
    // and may grow beyond that.
    EXPECT_EQ(picture_file_name(7, 7, "Fire test"), "07-fire-test.png");
    EXPECT_EQ(picture_file_name(7, 9, "Fire test"), "07-09-fire-test.png");
    EXPECT_EQ(picture_file_name(100, 100, "x"), "100-x.png");
    // A label with no usable characters leaves the number alone, without a dash hanging after it.
    EXPECT_EQ(picture_file_name(3, 3, "???"), "03.png");
    // The slug shown has 71 bytes and "-one" would make it 75, so the limit used for file names
    // cuts before the last word.
    EXPECT_EQ(
        picture_file_name(1, 1, "gate: panel on; flaps, gear and parking brake reported as they stand, every one"),
        "01-gate-panel-on-flaps-gear-and-parking-brake-reported-as-they-stand-every.png");
}

}  // namespace
