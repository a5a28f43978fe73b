// The gauge reference's click lines (docs/gauges.notes.md) against what the
// mouse functions do: an area whose two buttons do different things is
// described button by button, naming both, and a button an area does not
// take is not described.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "sim/module.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

using namespace tovrix::host;

const std::filesystem::path notes_file =
    std::filesystem::path(TOVRIX_TEST_SOURCE_DIR) / ".." / "docs" / "gauges.notes.md";

// The click lines of every gauge, in order, by gauge name.
std::map<std::string, std::vector<std::string>> click_lines()
{
    std::ifstream in(notes_file);
    std::map<std::string, std::vector<std::string>> out;
    std::vector<std::string> names;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("### ", 0) == 0) {
            names.clear();
            std::stringstream list(line.substr(4));
            for (std::string name; std::getline(list >> std::ws, name, ',');) names.push_back(name);
        } else if (line.rfind("click: ", 0) == 0) {
            for (const std::string& name : names) out[name].push_back(line.substr(7));
        }
    }
    return out;
}

struct Click {
    int32_t x, y;
    const char* button;
};

// The traced event log after the mark, of a flight that first clicks every
// other area of the gauge 20 times (so that each area has room to move both
// ways), then the area under test once with `button` (none: no click).
std::string after_click(const std::string& gauge, const std::vector<Click>& areas, size_t area, const char* button)
{
    std::string steps = R"({"frames": 1})";
    auto click = [&](const Click& c, const char* with, int repeat) {
        steps += R"(, {"click": {"gauge": ")" + gauge + R"(", "x": )" + std::to_string(c.x) + R"(, "y": )" +
                 std::to_string(c.y) + R"(, "button": ")" + with + R"(", "repeat": )" + std::to_string(repeat) + "}}";
    };
    for (size_t n = 0; n < areas.size(); ++n)
        if (n != area) click(areas[n], "left", 20);
    steps += R"(, {"frames": 1}, {"mark": "under test"})";
    if (button) click(areas[area], button, 1);
    steps += R"(, {"frames": 2})";
    Scenario s = parse_scenario(R"({"tokens": {"61": 250, "116": 250}, "steps": [)" + steps + "]}", gauge);
    std::ostringstream log;
    run_scenario(s, {TOVRIX_TEST_MODULE_DIR, &log, true});
    const std::string text = log.str();
    return text.substr(text.find("under test"));
}

TEST(ClickNotes, AreasWhoseButtonsDifferNameEachButton)
{
    const auto lines = click_lines();
    ASSERT_FALSE(lines.empty()) << notes_file;
    PANELS table{};
    size_t compared = 0;
    for (const char* name : module_names) {
        Module module(module_file(TOVRIX_TEST_MODULE_DIR, name), &table);
        for (GAUGEHDR* g : module.gauges()) {
            std::vector<Click> areas;
            std::vector<uint32_t> flags;
            for (const MOUSERECT* m = g->mouse_rect; m && m->rect_type != MOUSE_RECT_EOL; ++m) {
                if (m->rect_type != MOUSE_RECT_CHILD) continue;
                const PIXBOX& b = m->relative_box;
                areas.push_back({b.x + b.size_x / 2, b.y + b.size_y / 2, nullptr});
                flags.push_back(m->mouse_flags);
            }
            for (size_t a = 0; a < areas.size(); ++a) {
                ASSERT_LT(a, lines.count(g->gauge_name) ? lines.at(g->gauge_name).size() : 0) << g->gauge_name;
                const std::string& line = lines.at(g->gauge_name)[a];
                // A button the area does not take is not described.
                for (auto [button, flag] : {std::pair{"left", MOUSE_LEFTSINGLE}, std::pair{"right", MOUSE_RIGHTSINGLE}})
                    EXPECT_TRUE((flags[a] & flag) ||
                                (line.find(std::string(button) + " button") == std::string::npos &&
                                 line.find(std::string("with the ") + button) == std::string::npos))
                        << g->gauge_name << " area " << a + 1 << " takes no " << button << " click: " << line;
                if (!(flags[a] & MOUSE_LEFTSINGLE) || !(flags[a] & MOUSE_RIGHTSINGLE)) continue;
                const bool differ =
                    after_click(g->gauge_name, areas, a, "left") != after_click(g->gauge_name, areas, a, "right");
                const bool named = line.find("left") != std::string::npos && line.find("right") != std::string::npos &&
                                   line.find("left or right") == std::string::npos &&
                                   line.find("either") == std::string::npos;
                EXPECT_TRUE(!differ || named) << g->gauge_name << " area " << a + 1 << ": the buttons do different "
                                              << "things, but its click line does not tell them apart: " << line;
                ++compared;
            }
        }
    }
    EXPECT_GT(compared, 0u);
}

}  // namespace
