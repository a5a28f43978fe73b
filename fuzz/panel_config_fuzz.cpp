// The panel file reader: a configuration whose coordinates are in range, or
// a PanelConfigError naming the file and line.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_file.h"
#include "display/panel_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace tovrix::host;
    try {
        const PanelConfig config =
            parse_panel_config(std::string(reinterpret_cast<const char*>(data), size), "fuzz.cfg");
        for (const PanelWindow& w : config.windows)
            for (const PanelGauge& g : w.gauges) {
                tovrix::fuzz::require(!g.module.empty() && !g.gauge.empty());
                tovrix::fuzz::require(g.x >= -100000 && g.x <= 100000 && g.y >= -100000 && g.y <= 100000);
                tovrix::fuzz::require(!g.width || *g.width >= 1);
            }
    } catch (const PanelConfigError& e) {
        const std::string message = e.what();
        tovrix::fuzz::require(message.rfind("fuzz.cfg:", 0) == 0 && message.find('\n') == std::string::npos);
    }
    return 0;
}
