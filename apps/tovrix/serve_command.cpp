// tovrix serve: the live bench.
#include <iostream>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "apps/tovrix/command.h"
#include "bench/server.h"
#include "bench/system.h"
#include "display/art.h"
#include "sim/runner.h"

namespace tovrix::cli {

namespace {

// Adds the serve subcommand and turns its options into the ServeOptions the bench is started with.
// Port, host and the open flag are parsed straight into options, while the paths and the feed stay
// as text until their defaults or their syntax can be dealt with. The returned Command holds two
// functions over the same shared arguments: the check parses the feed address, and the run
// function fills in the paths and serves. The check must come first, since the run function never
// looks at the feed text.
struct ServeArguments {
    tovrix::app::ServeOptions options;
    std::string panel, scenario, sounds, art, feed;
    std::vector<std::string> allow;
};

}  // namespace

Command serve_command(CLI::App& app, const std::string& module_dir)
{
    auto a = std::make_shared<ServeArguments>();
    auto* cmd = app.add_subcommand("serve", "Serve the live bench: the panel in a browser, clicked, flown and heard");
    cmd->add_option("--panel", a->panel, "Panel file to lay out (default: the bundled panels/panel.cfg)");
    cmd->add_option(
        "--scenario", a->scenario, "Start from this scenario's (or flight profile's) inputs and fly its steps live");
    cmd->add_option("--port", a->options.port, "Port to listen on (0: any free port)")
        ->capture_default_str()
        ->check(CLI::Range(0, 65535));
    cmd->add_option("--host", a->options.host, "Address to listen on; anything but loopback is reachable by others")
        ->capture_default_str();
    auto* feed = cmd->add_option(
        "--feed", a->feed, "Take the inputs from the simulator's link: udp:PORT (on loopback) or udp:ADDR:PORT");
    // get_option() throws for an unknown name, so --scenario has to be added before this line.
    feed->excludes(cmd->get_option("--scenario"));
    cmd->add_option("--allow",
                    a->allow,
                    "Also take the feed's datagrams from this sender's IPv4 address (repeatable; 127.0.0.1 always)")
        ->needs(feed);
    cmd->add_flag("--open", a->options.open, "Open the page in the desktop's browser");
    cmd->add_option("--sounds", a->sounds, "Sound root, the folder holding sound/TOVRIX/ (default as for run)");
#ifndef _WIN32  // on Windows the bitmaps are the modules' own resources
    cmd->add_option("--art", a->art, "Folder of the generated bitmaps (default as for render)");
#endif
    return {cmd,
            [a, &module_dir] {
                tovrix::app::ServeOptions& o = a->options;
                o.module_dir = modules_or_default(module_dir);
                // Set before panel_file, whose default path is built from it.
                o.share_dir = tovrix::app::default_share_dir();
                o.panel_file =
                    a->panel.empty() ? o.share_dir / "panels" / "panel.cfg" : std::filesystem::path(a->panel);
                o.sound_root = a->sounds.empty() ? host::default_sound_root() : std::filesystem::path(a->sounds);
                // Where --art is not offered, the text stays empty and the default folder is
                // taken.
                o.art_dir = a->art.empty() ? host::default_art_dir() : std::filesystem::path(a->art);
                // Without a scenario the field keeps its initial value instead of being set to an
                // empty path.
                if (!a->scenario.empty()) o.scenario_file = a->scenario;
                return tovrix::app::serve(o, std::cout, std::cerr);
            },
            [a] {
                if (a->feed.empty()) return;
                try {
                    a->options.feed = tovrix::app::parse_feed_address(a->feed, a->allow);
                } catch (const std::invalid_argument& e) {
                    // Turned into CLI11's own error type so that a malformed address is reported
                    // as a command line mistake.
                    throw CLI::ValidationError(e.what());
                }
            },
            true};
}

}  // namespace tovrix::cli
