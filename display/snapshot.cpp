/*
 * Flies a scenario and turns its panel, at one chosen frame or mark, into display lists: for one
 * gauge, for each gauge alone, or for a panel file or one window of it. Names asked for are
 * checked against the modules before the flight, so a wrong one fails early. A build callback then
 * goes to run_to, which calls it at the right checkpoint, while the panel is live, and ends the
 * run there. For panel files PanelLayout first yields the placement the scenario must fly with,
 * and its draw later pairs the placed instances with the file's lines.
 */
#include "display/snapshot.h"

#include <algorithm>
#include <cctype>
#include <exception>
#include <map>
#include <set>
#include <string_view>

#include "display/picture_moment.h"
#include "display/stand_ins.h"
#include "formats/suggestion.h"
#include "sim/module.h"
#include "sim/runner.h"

namespace tovrix::host {

namespace {

// Gauge name to the module that carries it, read from the module files.
std::map<std::string, std::string> gauge_modules(const std::filesystem::path& module_dir)
{
    PANELS unused{};  // nothing in a module is called while its list is read
    std::map<std::string, std::string> out;
    for (const char* name : module_names) {
        // The module lives for one turn of the loop; the gauge names are copied into the map's
        // strings, so they stay valid once it is gone. emplace keeps the first entry, so a name
        // found in two modules belongs to the one listed earlier in module_names.
        Module module(module_file(module_dir, name), &unused);
        for (GAUGEHDR* g : module.gauges()) out.emplace(g->gauge_name, name);
    }
    return out;
}

// The gauges of one module, by name.
std::vector<std::string_view> gauges_of(const std::map<std::string, std::string>& modules, const std::string& module)
{
    // The views point at the keys of `modules`, so the result may be used only while that map
    // lives.
    std::vector<std::string_view> gauges;
    for (const auto& [gauge, in] : modules)
        if (in == module) gauges.push_back(gauge);
    return gauges;
}

// Whether two names differ at most in letter case.
bool same_letters(std::string_view a, std::string_view b)
{
    // The four-iterator form of std::equal returns false for unequal lengths. Taking the
    // characters as unsigned char matters: std::tolower is undefined for the negative values a
    // plain char can hold.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) == std::tolower(y);
    });
}

// Wording for error messages. Without a mark it dereferences the frame, so it relies on run_to
// having checked that one of the two is set; it is called from a build callback, after that check.
std::string where(const SnapshotOptions& options)
{
    return options.mark ? "at mark " + echoed(*options.mark) : "after frame " + std::to_string(*options.frame);
}

// Flies the scenario to the frame asked for, or to the moment of the mark
// asked for (PictureClock), and builds the display list there from the
// panel, whether its lights are on and the flight's time in seconds. Errors while building end the run
// first, then surface.
template <class Build>
DisplayList run_to(const Scenario& scenario, const SnapshotOptions& options, Build build)
{
    // Equal means that both are set or neither is. Past this line exactly one is set, which the
    // later dereferences rely on.
    if (options.mark.has_value() == options.frame.has_value())
        throw SnapshotError("a snapshot needs either a frame or a mark");
    if (options.frame && *options.frame < 1) throw SnapshotError("frames count from 1");
    // Stays empty for a frame snapshot, which is how the checkpoint callback tells the two cases
    // apart.
    std::optional<PictureClock> clock;
    std::optional<size_t> mark;
    if (options.mark) {
        clock.emplace(scenario);
        // Looked up before the flight, so an unknown label is reported at once. The result is an
        // index into the clock's moments.
        mark = find_mark(clock->moments(), *options.mark);
        if (!mark)
            throw SnapshotError(scenario.source + ": no mark " + echoed(*options.mark) +
                                mark_hint(clock->moments(), *options.mark));
    }
    // Stays empty if no checkpoint matched or if the build threw; `error` tells the two apart
    // after the run.
    std::optional<DisplayList> list;
    std::exception_ptr error;
    RunOptions run{options.module_dir, nullptr, false, [&](const Checkpoint& c) {
                       bool here = false;
                       if (clock) {
                           // Several moments can be due at one checkpoint, so the wanted index is
                           // searched for among them.
                           const std::vector<size_t> due = clock->due(c);
                           here = std::find(due.begin(), due.end(), *mark) != due.end();
                       } else {
                           // Checkpoints that belong to a mark are passed over, so a frame number
                           // matches a plain frame checkpoint only.
                           here = !c.mark && c.frame == *options.frame;
                       }
                       if (!here) return false;
                       try {
                           // Built inside the callback because it reads the panel and simulator of
                           // the running flight. The time comes from the frame count: frame 90 at
                           // a rate_hz of 30 gives 3.0 seconds.
                           list = build(c.panel, panel_lights_on(c.sim), double(c.frame) / scenario.rate_hz);
                       } catch (...) {
                           // Kept instead of thrown through run_scenario, so that the run can
                           // still return its report.
                           error = std::current_exception();
                       }
                       return true;
                   }};
    RunReport report = run_scenario(scenario, run);
    // Handed over before the checks below, so the caller has the report even when the snapshot
    // then fails.
    if (options.report) *options.report = std::move(report);
    if (error) std::rethrow_exception(error);
    if (!list)
        throw SnapshotError(scenario.source + ": the scenario ends before " +
                            (options.mark ? "mark " + echoed(*options.mark) + " is pictured"
                                          : "frame " + std::to_string(*options.frame)));
    list->night = options.night;
    return std::move(*list);
}

}  // namespace

DisplayList snapshot_gauge(const Scenario& scenario, const std::string& gauge, Art& art, const SnapshotOptions& options)
{
    auto modules = gauge_modules(options.module_dir);
    auto module = modules.find(gauge);
    if (module == modules.end()) {
        std::vector<std::string_view> gauges;
        for (const auto& [name, in] : modules) gauges.push_back(name);
        throw SnapshotError(
            "no module has a gauge " + echoed(gauge) +
            gauge_hint(gauge, gauges, std::vector<std::string_view>(std::begin(module_names), std::end(module_names))));
    }
    return run_to(scenario, options, [&](const Panel& panel, bool lights, double) {
        // That a module has the gauge does not mean the scenario has placed it by this moment, so
        // this second check has to wait for the flight.
        const GaugeInstance* instance = panel.find(gauge);
        if (!instance)
            throw SnapshotError(scenario.source + ": gauge " + echoed(gauge) + " is not placed " + where(options));
        DisplayList list;
        // The empty placement sets no position or size, and the picture then takes the size the
        // displayed gauge reports.
        list.gauges.push_back(display_gauge(*instance, module->second, art, {}, options.night, lights));
        list.width = list.gauges.back().width;
        list.height = list.gauges.back().height;
        return list;
    });
}

std::vector<DisplayList> snapshot_each_gauge(const Scenario& scenario, Art& art, const SnapshotOptions& options)
{
    auto modules = gauge_modules(options.module_dir);
    // One flight serves all the gauges: they are gathered into a single list and split up
    // afterwards, instead of flying once for each.
    DisplayList all = run_to(scenario, options, [&](const Panel& panel, bool lights, double) {
        DisplayList list;
        std::set<std::string> seen;
        for (const GaugeInstance& i : panel.instances()) {
            auto module = modules.find(i.gauge->gauge_name);
            // insert reports false for a name already seen, which drops later instances of the
            // same gauge. A gauge that no module carries is skipped without an error.
            if (module == modules.end() || !seen.insert(module->first).second) continue;
            list.gauges.push_back(display_gauge(i, module->second, art, {}, options.night, lights));
        }
        return list;
    });
    std::vector<DisplayList> each;
    for (GaugeDisplay& g : all.gauges) {
        // `one` refers into the vector and is valid only until the next emplace_back. The size is
        // read before the gauge is moved away.
        DisplayList& one = each.emplace_back();
        one.width = g.width;
        one.height = g.height;
        one.night = all.night;
        one.gauges.push_back(std::move(g));
    }
    return each;
}

// Fills m_placement and m_lines in one pass and throws at the first bad line. m_config is a
// reference and m_lines holds pointers to the config's gauges, so the config must outlive the
// layout and its windows must not change meanwhile.
PanelLayout::PanelLayout(const PanelConfig& config, const std::filesystem::path& module_dir) : m_config(config)
{
    auto modules = gauge_modules(module_dir);
    const std::vector<std::string_view> names(std::begin(module_names), std::end(module_names));
    // Runs on across windows, giving each line one position in the whole file for draw to sort by.
    size_t order = 0;
    for (size_t w = 0; w < config.windows.size(); ++w) {
        for (const PanelGauge& g : config.windows[w].gauges) {
            auto fail = [&](const std::string& what) {
                throw PanelConfigError(config.source + ":" + std::to_string(g.line) + ": " + what);
            };
            if (std::find(std::begin(module_names), std::end(module_names), g.module) == std::end(module_names))
                fail("unknown module " + echoed(g.module) + did_you_mean(g.module, names));
            auto m = modules.find(g.gauge);
            // Fails both for a name no module has and for one that another module carries. A match
            // that differs just in letter case is reported first, then the other module, then a
            // similar name from this module.
            if (m == modules.end() || m->second != g.module) {
                // The panel system finds gauges by their exact names.
                for (const auto& [name, module] : modules)
                    if (module == g.module && same_letters(name, g.gauge))
                        fail("module " + g.module + " has no gauge " + echoed(g.gauge) + "; did you mean " +
                             echoed(name) + "? (gauge names match in their exact case)");
                fail("module " + g.module + " has no gauge " + echoed(g.gauge) +
                     (m != modules.end() ? "; it is in " + m->second
                                         : did_you_mean(g.gauge, gauges_of(modules, g.module))));
            }
            m_placement.push_back(g.gauge);
            // Lines are grouped by name in file order, so index n holds the n-th line of that
            // name, which draw matches to the n-th placed instance.
            m_lines[g.gauge].push_back({&g, w, order++});
        }
    }
    if (m_placement.empty())
        throw PanelConfigError(config.source + ": no window places a gauge: there is nothing to draw");
}

namespace {

// A line of 0 means no single line is to blame; the message then starts with the file alone,
// without ":12" or the like.
[[noreturn]] void refuse_size(const PanelConfig& config, int line, const std::string& what, PictureSize size)
{
    throw PanelConfigError(config.source + (line ? ":" + std::to_string(line) : std::string()) + ": " + what +
                           picture_size_problem(size));
}

// A side exactly at the limit is still allowed.
bool beyond(double reach) { return reach > largest_picture_side; }

}  // namespace

// Uses only numbers written in the file, so it can run before any gauge's own size is known. The
// stacked height of several windows is not added up here; draw checks that.
void PanelLayout::check_picture_size() const
{
    for (const PanelWindow& window : m_config.windows) {
        if ((window.width && beyond(*window.width)) || (window.height && beyond(*window.height)))
            refuse_size(m_config,
                        window.line,
                        "[" + one_line(window.section, 40) + "]'s size_mm makes the picture at least ",
                        {double(window.width.value_or(1)), double(window.height.value_or(1))});
        // A gauge is at least a pixel each way.
        for (const PanelGauge& g : window.gauges) {
            // An unset side counts as 1: a gauge at x 100 without a width reaches 101.
            const PictureSize reach{double(g.x) + g.width.value_or(1), double(g.y) + g.height.value_or(1)};
            // A gauge at a negative position can reach less than 1 on one side while the other is
            // too large; the message then gives that side as 1.
            if (beyond(reach.width) || beyond(reach.height))
                refuse_size(
                    m_config,
                    g.line,
                    "a gauge at " + std::to_string(g.x) + ", " + std::to_string(g.y) + " makes the picture at least ",
                    {std::max(reach.width, 1.0), std::max(reach.height, 1.0)});
        }
    }
}

// Where a window's background bitmap is: beside the panel file, as the
// simulator finds it, else among the drawn panel faces. Read here, so that a
// bitmap that is missing or unreadable is named with its panel line.
std::string PanelLayout::face_module(const PanelWindow& window, Art& art) const
{
    const std::filesystem::path name = face_name(window);
    const std::filesystem::path beside = std::filesystem::path(m_config.source).parent_path() / name;
    std::error_code ec;
    std::filesystem::path file = beside;
    // With an error_code, exists reports file system errors as "not there" instead of throwing.
    // Without a face folder the path stays the one beside the panel file.
    if (!std::filesystem::exists(beside, ec) && !art.face_folder().empty()) file = art.face_folder() / name;
    const std::string module = file_module(file);
    try {
        art.bitmap(module, 0);
    } catch (const ResourceError& e) {
        std::string where =
            m_config.source + ":" + std::to_string(window.file_line) + ": file=" + one_line(window.file) + ": ";
        // Separates a missing file from one that exists but cannot be read; for the latter the
        // reader's own message is passed on.
        if (!std::filesystem::exists(file, ec))
            throw ResourceError(where + "no such bitmap beside the panel file" +
                                (art.face_folder().empty() ? std::string() : " or in " + art.face_folder().string()));
        throw ResourceError(where + e.what());
    }
    return module;
}

DisplayList PanelLayout::draw(const Panel& panel,
                              Art& art,
                              bool night,
                              bool panel_lights,
                              Titles titles,
                              double seconds,
                              const std::set<size_t>* windows) const
{
    // Each placed gauge against its panel line, and how far its window reaches.
    struct Drawn {
        const GaugeInstance* instance;
        Line line;
        double right, bottom;  // within its window
    };
    std::vector<Drawn> drawn;
    std::map<std::string, size_t> seen;
    // Starts at 0 by 0 for each window, so one with neither gauges nor a size_mm takes no room of
    // its own.
    std::vector<std::pair<double, double>> reach(m_config.windows.size());
    std::map<std::string, const GaugeInstance*> last;
    auto take = [&](const GaugeInstance& i, const Line& line) {
        const PanelGauge& g = *line.gauge;
        auto [width, height] = gauge_size(i, g.module, art);
        double right = g.x + (g.width ? *g.width : width);
        // A height in the file wins. With a width alone the gauge keeps its proportions: 200 by
        // 100 at width 300 becomes 100 * 300 / 200 = 150 high. The test of `width` avoids dividing
        // by zero.
        double bottom = g.y + (g.height ? *g.height : g.width && width ? height * double(*g.width) / width : height);
        drawn.push_back({&i, line, right, bottom});
        reach[line.window] = {std::max(reach[line.window].first, right), std::max(reach[line.window].second, bottom)};
    };
    for (const GaugeInstance& i : panel.instances()) {
        auto of_name = m_lines.find(i.gauge->gauge_name);
        if (of_name == m_lines.end()) continue;
        last[of_name->first] = &i;
        // The occurrence number, from 0. Instances beyond the lines are counted too, so the loop
        // for repeated lines below starts past the end for them and adds nothing.
        size_t k = seen[i.gauge->gauge_name]++;
        if (k >= of_name->second.size()) continue;
        take(i, of_name->second[k]);
    }
    // The lines of a name beyond its placed instances show the last of them
    // again: a gauge's placements share its declarations and values, so a
    // second one shows what the first does (the first officer's instruments
    // of a panel flown by a scenario that places each gauge once).
    for (const auto& [name, instance] : last)
        for (size_t k = seen[name]; k < m_lines.at(name).size(); ++k) take(*instance, m_lines.at(name)[k]);
    // Instances come in placement order and repeats were appended last, so the file's order has to
    // be restored. Each line is taken at most once, so no two entries tie.
    std::sort(drawn.begin(), drawn.end(), [](const Drawn& a, const Drawn& b) { return a.line.order < b.line.order; });

    // A window is as wide and high as its size_mm, else as its gauges reach.
    auto window_size = [&](size_t w) {
        // Reads `reach`, so it must not be called before both pairing loops are done.
        const PanelWindow& window = m_config.windows[w];
        return std::pair(window.width ? double(*window.width) : reach[w].first,
                         window.height ? double(*window.height) : reach[w].second);
    };
    DisplayList list;
    std::vector<double> top(m_config.windows.size());
    const double strip = titles == Titles::above_each ? title_strip : 0.0;
    for (size_t w = 0; w < m_config.windows.size(); ++w) {
        // The top lies below the window's own strip. With strips of 30, windows 600 and 400 high
        // get tops 30 and 660, and the picture is 1060 high.
        top[w] = list.height + strip;
        const auto [width, height] = window_size(w);
        list.width = std::max(list.width, width);
        list.height += strip + height;
    }
    if (const PictureSize size = picture_size(list.width, list.height);
        !picture_fits(size) && size.width >= 1.0 && size.height >= 1.0) {
        // Named by the gauge that reaches furthest beyond a side, if one does.
        const Drawn* furthest = nullptr;
        // Starting from the limit, a gauge counts only if it goes beyond it. Its bottom is
        // measured from the top of the picture, so a gauge low in the stack can be named although
        // it fits its own window.
        double furthest_reach = largest_picture_side;
        for (const Drawn& d : drawn) {
            const double reaches = std::max(d.right, top[d.line.window] + d.bottom);
            if (reaches > furthest_reach) {
                furthest = &d;
                furthest_reach = reaches;
            }
        }
        if (furthest) refuse_size(m_config, furthest->line.gauge->line, "this gauge makes the picture ", size);
        // No gauge reaches beyond the limit, so the size comes from the windows themselves and the
        // message names the file alone.
        refuse_size(m_config, 0, "the windows, one below the other, make a picture of ", size);
    }
    for (size_t w = 0; w < m_config.windows.size(); ++w) {
        // Comes after the size check, so no bitmap is read for a refused picture. A window without
        // area gets no face.
        const auto [width, height] = window_size(w);
        if (!m_config.windows[w].file.empty() && width > 0 && height > 0)
            list.faces.push_back({w, face_module(m_config.windows[w], art), 0.0, top[w], width, height});
    }
    if (strip > 0.0)
        for (size_t w = 0; w < m_config.windows.size(); ++w) {
            // The strip spans the final width of the picture, not the window's own, which is why
            // it waits for the stacking loop. The title is half the strip high, 15 of 30 pixels.
            const PanelWindow& window = m_config.windows[w];
            list.shapes.push_back({HostShape::Kind::box, 0, top[w] - strip, list.width, strip, 0, 1, 0x15171a, {}, 0});
            list.shapes.push_back({HostShape::Kind::text,
                                   list.width / 2,
                                   top[w] - strip / 2,
                                   0,
                                   0,
                                   0,
                                   1,
                                   0xe8e8e8,
                                   one_line(window.section, 40) +
                                       (window.title.empty() ? std::string() : ": " + one_line(window.title, 80)),
                                   strip * 0.5});
        }
    // A null `windows` shows all of them.
    auto shown = [&](size_t w) { return !windows || windows->contains(w); };
    for (size_t w = 0; w < m_config.windows.size(); ++w) {
        if (!shown(w)) continue;
        for (const PanelStandIn& s : m_config.windows[w].stand_ins) {
            std::vector<HostShape> shapes = draw_stand_in(s, top[w], panel.sim(), seconds);
            // Lit with the panel's lights, as the aircraft's instruments are.
            for (HostShape& shape : shapes) shape.dim = night && !panel_lights;
            list.shapes.insert(list.shapes.end(), shapes.begin(), shapes.end());
        }
    }
    for (const Drawn& d : drawn) {
        const PanelGauge& g = *d.line.gauge;
        // Windows share the left edge, so x needs no shift, while y moves down by the window's
        // top.
        Placement p{double(g.x), top[d.line.window] + g.y, {}, {}};
        if (g.width) p.width = *g.width;
        if (g.height) p.height = *g.height;
        // Both branches add one entry, so a gauge keeps its index in the list whichever windows
        // are asked for.
        list.gauges.push_back(shown(d.line.window) ? display_gauge(*d.instance, g.module, art, p, night, panel_lights)
                                                   : place_gauge(*d.instance, g.module, art, p));
    }
    list.night = night;
    return list;
}

DisplayList snapshot_panel(const Scenario& scenario,
                           const PanelConfig& config,
                           Art& art,
                           const SnapshotOptions& options)
{
    PanelLayout layout(config, options.module_dir);
    // The caller's scenario stays as it is; the copy flies with the file's gauges in place of its
    // own.
    Scenario placed = scenario;
    placed.gauges = layout.placement();
    if (!options.window) {
        layout.check_picture_size();
        const auto titles = options.sheet ? PanelLayout::Titles::above_each : PanelLayout::Titles::none;
        return run_to(placed, options, [&](const Panel& panel, bool lights, double seconds) {
            return layout.draw(panel, art, options.night, lights, titles, seconds);
        });
    }
    // The whole panel flies, so the scenario finds every gauge it clicks;
    // one window of it is drawn.
    PanelConfig one{config.source, {config.windows.at(*options.window)}};
    // Checked here so that the message can name the window; the constructor below would name just
    // the file. An index past the last window has already made at() throw std::out_of_range.
    if (one.windows[0].gauges.empty())
        throw PanelConfigError(config.source + ": [" + one_line(one.windows[0].section, 40) +
                               "] places no gauge: there is nothing to draw");
    // Knows the lines of its one window only, so the first line of a name there shows the first
    // placed instance of that name. `one` is declared earlier and so outlives the layout that
    // refers to it.
    PanelLayout drawn(one, options.module_dir);
    drawn.check_picture_size();
    return run_to(placed, options, [&](const Panel& panel, bool lights, double seconds) {
        return drawn.draw(panel, art, options.night, lights, PanelLayout::Titles::none, seconds);
    });
}

}  // namespace tovrix::host
