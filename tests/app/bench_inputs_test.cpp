// The bench's inputs against the modules: every named variable the gauges
// of the shipped panel register is a cockpit switch the inputs describe,
// and every token they read has its name, unit and range.
#include <gtest/gtest.h>

#include <set>

#include "bench/inputs.h"
#include "display/panel_config.h"
#include "display/snapshot.h"
#include "bench/live_session.h"

namespace {

using namespace tovrix;

TEST(BenchInputs, TheShippedPanelsVariablesAreAllDescribed)
{
    host::PanelConfig config = host::load_panel_config(std::string(TOVRIX_TEST_SOURCE_DIR) + "/../panels/panel.cfg");
    host::PanelLayout layout(config, TOVRIX_TEST_MODULE_DIR);
    host::LiveSession s(host::LiveOptions{TOVRIX_TEST_MODULE_DIR, TOVRIX_TEST_SOUND_ROOT, layout.placement(), {}});
    s.run_frame();

    std::set<std::string> described;
    for (const auto& n : app::named_inputs_json()) described.insert(n["name"].get<std::string>());
    ASSERT_FALSE(s.sim().named_variables().empty());
    for (const auto& [name, value] : s.sim().named_variables())
        EXPECT_TRUE(described.count(name)) << name << " is registered but not among the cockpit switches";

    for (const auto& t : app::inputs_json(s.panel()))
        EXPECT_NE(t["group"], "Other tokens") << "token " << t["token"] << " is read but not described";
}

}  // namespace
