/*
 * Runs a scenario up to a chosen frame or mark and turns the panel, as it stands there, into a
 * display list. Both entry points first map gauge names to modules, so that a wrong name fails
 * before the run begins, and then give run_to a function that builds the list from the live panel.
 * The single-gauge form sizes the list to that gauge; the panel form replaces the scenario's
 * gauges with the configuration's and stacks its windows from top to bottom.
 */
#include "host/snapshot.h"

#include <algorithm>
#include <exception>
#include <map>

#include "host/module.h"
#include "host/runner.h"

namespace tovrix::host {

namespace {

// Gauge name to the module that carries it, read from the module files.
std::map<std::string, std::string> gauge_modules(const std::filesystem::path& module_dir)
{
    PANELS unused{};  // nothing in a module is called while its list is read
    std::map<std::string, std::string> out;
    for (const char* name : module_names) {
        Module module(module_file(module_dir, name), &unused);
        // emplace keeps the first entry, so a gauge name found in two modules belongs to the one
        // earlier in module_names. Names are copied into strings because the headers belong to a
        // module that ends with each pass.
        for (GAUGEHDR* g : module.gauges()) out.emplace(g->gauge_name, name);
    }
    return out;
}

std::string where(const SnapshotOptions& options)
{
    // Dereferences the frame when there is no mark, which relies on run_to having checked that
    // exactly one is set.
    return options.mark ? "at mark \"" + *options.mark + "\"" : "after frame " + std::to_string(*options.frame);
}

// Flies the scenario to the frame or mark asked for and builds the display
// list there. Errors while building end the run first, then surface.
template <class Build>
DisplayList run_to(const Scenario& scenario, const SnapshotOptions& options, Build build)
{
    // Equal means both or neither, and either case is refused.
    if (options.mark.has_value() == options.frame.has_value())
        throw SnapshotError("a snapshot needs either a frame or a mark");
    if (options.frame && *options.frame < 1) throw SnapshotError("frames count from 1");
    std::optional<DisplayList> list;
    std::exception_ptr error;
    RunOptions run{options.module_dir, nullptr, false, [&](const Checkpoint& c) {
                       // A checkpoint that carries a mark does not count as its frame, so asking
                       // for frame 5 skips marks reported with frame 5.
                       bool here = options.mark ? c.mark && *c.mark == *options.mark
                                                : !c.mark && c.frame == *options.frame;
                       if (!here) return false;
                       try {
                           list = build(c.panel);
                       } catch (...) {
                           // The exception is held while the run ends in its normal way, and is
                           // thrown again once run_scenario has returned.
                           error = std::current_exception();
                       }
                       return true;
                   }};
    run_scenario(scenario, run);
    if (error) std::rethrow_exception(error);
    if (!list)
        throw SnapshotError(scenario.source + ": the scenario ends before " +
                            (options.mark ? "any mark \"" + *options.mark + "\"" : "frame " + std::to_string(*options.frame)));
    list->night = options.night;
    // The move is needed because returning a part of a local optional would otherwise copy the
    // list.
    return std::move(*list);
}

}  // namespace

DisplayList snapshot_gauge(const Scenario& scenario, const std::string& gauge, Art& art,
                           const SnapshotOptions& options)
{
    auto modules = gauge_modules(options.module_dir);
    auto module = modules.find(gauge);
    if (module == modules.end()) throw SnapshotError("no module has a gauge \"" + gauge + "\"");
    return run_to(scenario, options, [&](const Panel& panel) {
        const GaugeInstance* instance = panel.find(gauge);
        if (!instance)
            throw SnapshotError(scenario.source + ": gauge \"" + gauge + "\" is not placed " + where(options));
        DisplayList list;
        list.gauges.push_back(display_gauge(*instance, module->second, art, {}, options.night));
        list.width = list.gauges.back().width;
        list.height = list.gauges.back().height;
        return list;
    });
}

DisplayList snapshot_panel(const Scenario& scenario, const PanelConfig& config, Art& art,
                           const SnapshotOptions& options)
{
    auto modules = gauge_modules(options.module_dir);
    Scenario placed = scenario;
    // Drops any gauge list the scenario brought and starts an empty one, which the configuration's
    // lines fill in order.
    placed.gauges.emplace();
    // The panel lines of each gauge name in placement order, with the window each stands in.
    std::map<std::string, std::vector<std::pair<const PanelGauge*, size_t>>> lines;
    for (size_t w = 0; w < config.windows.size(); ++w) {
        for (const PanelGauge& g : config.windows[w].gauges) {
            auto fail = [&](const std::string& what) {
                throw PanelConfigError(config.source + ":" + std::to_string(g.line) + ": " + what);
            };
            if (std::find(std::begin(module_names), std::end(module_names), g.module) == std::end(module_names))
                fail("unknown module \"" + g.module + "\"");
            auto m = modules.find(g.gauge);
            // The map holds one module per gauge name, so a line naming any other module is
            // refused here.
            if (m == modules.end() || m->second != g.module)
                fail("module " + g.module + " has no gauge \"" + g.gauge + "\"");
            placed.gauges->push_back(g.gauge);
            lines[g.gauge].emplace_back(&g, w);
        }
    }

    return run_to(placed, options, [&](const Panel& panel) {
        // Each placed gauge against its panel line, and how far its window reaches.
        struct Drawn {
            // These pointers refer into the panel and the configuration and are used up before
            // this function returns.
            const GaugeInstance* instance;
            const PanelGauge* line;
            size_t window;
        };
        std::vector<Drawn> drawn;
        std::map<std::string, size_t> seen;
        std::vector<std::pair<double, double>> reach(config.windows.size());
        for (const GaugeInstance& i : panel.instances()) {
            auto& of_name = lines[i.gauge->gauge_name];
            // Instances and lines of the same name are paired by their order: the second instance
            // takes the second line. An instance with no line left, or whose name has none, is
            // left out of the picture.
            size_t k = seen[i.gauge->gauge_name]++;
            if (k >= of_name.size()) continue;
            auto [line, w] = of_name[k];
            drawn.push_back({&i, line, w});
            auto [width, height] = gauge_size(i, line->module, art);
            double right = line->x + (line->width ? *line->width : width);
            // With just a width given, the height keeps the gauge's proportions: a 200 by 100
            // gauge set to width 300 becomes 150 high. A natural width of 0 skips the division.
            double bottom = line->y + (line->height ? *line->height
                                                    : line->width && width ? height * double(*line->width) / width
                                                                           : height);
            reach[w] = {std::max(reach[w].first, right), std::max(reach[w].second, bottom)};
        }

        DisplayList list;
        std::vector<double> top(config.windows.size());
        // Needs the finished reach of each window, since a window without its own size is as large
        // as its gauges require. Heights of 400 and 300 put the tops at 0 and 400 and make the
        // list 700 high; its width is that of the widest window.
        for (size_t w = 0; w < config.windows.size(); ++w) {
            const PanelWindow& window = config.windows[w];
            top[w] = list.height;
            list.width = std::max(list.width, window.width ? double(*window.width) : reach[w].first);
            list.height += window.height ? double(*window.height) : reach[w].second;
        }
        for (const Drawn& d : drawn) {
            // Line positions are relative to their window, so y is shifted by the window's top,
            // while x stays because the windows share a left edge.
            Placement p{double(d.line->x), top[d.window] + d.line->y, {}, {}};
            if (d.line->width) p.width = *d.line->width;
            if (d.line->height) p.height = *d.line->height;
            list.gauges.push_back(display_gauge(*d.instance, d.line->module, art, p, options.night));
        }
        return list;
    });
}

}  // namespace tovrix::host
