// The module interface: both modules flown through random steps (service
// events every frame, token and named values over the whole double range,
// NaN and infinities included, clicks anywhere on any placed gauge, removals
// and placements), from fresh copies each input. Checks that every run ends
// normally and that GaugeSound comes and goes in balance: never unloaded
// while not loaded, gone at the end, and played, stopped or terminated only
// while loaded.
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/fuzz_file.h"
#include "sim/module.h"
#include "sim/runner.h"
#include "sim/scenario.h"

namespace {

using namespace tovrix::host;

// The tokens and named variables the gauges read, as the case tables set them.
const int32_t tokens[] = {10,  41,  60,  61,  65,  73,  74,  116, 128, 163, 323, 324,
                          327, 331, 333, 334, 556, 614, 624, 625, 643, 644, 769, 907};
const char* const named[] = {"XMLAltclk",
                             "XMLBelts",
                             "XMLBus",
                             "XMLClick1",
                             "XMLClick2",
                             "XMLClick3",
                             "XMLFirewarn",
                             "XMLOVHDLTS",
                             "XMLOvspd",
                             "XMLRotar",
                             "XMLRotor",
                             "XMLSmoke",
                             "XMLStalltst"};

struct Bytes {
    const uint8_t* at;
    size_t left;
    uint8_t byte() { return left ? (--left, *at++) : 0; }
    template <class T>
    T value()
    {
        T v{};
        const size_t n = std::min(sizeof v, left);
        std::memcpy(&v, at, n);
        at += n;
        left -= n;
        return v;
    }
};

const std::vector<std::string>& gauge_names()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> out;
        PANELS unused{};
        for (const char* m : module_names) {
            Module module(module_file(TOVRIX_FUZZ_MODULE_DIR, m), &unused);
            for (GAUGEHDR* g : module.gauges()) out.emplace_back(g->gauge_name);
        }
        return out;
    }();
    return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using tovrix::fuzz::require;
    const auto& names = gauge_names();
    Bytes in{data, size};
    Scenario s;
    s.source = "fuzz";
    s.sound_library = in.byte() % 8 != 0;
    std::multiset<std::string> placed(names.begin(), names.end());
    while (in.left && s.steps.size() < 200) {
        const uint8_t op = in.byte();
        switch (op % 7) {
            case 0: s.steps.push_back(FramesStep{1 + op / 7 % 4}); break;
            case 1: {
                SetStep set;
                set.inputs.tokens[tokens[in.byte() % std::size(tokens)]] = in.value<double>();
                s.steps.push_back(set);
                break;
            }
            case 2: {
                SetStep set;
                set.inputs.named.emplace_back(named[in.byte() % std::size(named)], in.value<double>());
                s.steps.push_back(set);
                break;
            }
            case 3: {
                const std::string& gauge = names[in.byte() % names.size()];
                if (!placed.count(gauge)) break;
                s.steps.push_back(ClickStep{gauge, in.value<int16_t>(), in.value<int16_t>(), (op & 0x80) != 0, 1});
                break;
            }
            case 4: {
                const std::string& gauge = names[in.byte() % names.size()];
                if (!placed.count(gauge)) break;
                placed.erase(placed.find(gauge));
                s.steps.push_back(RemoveStep{gauge});
                break;
            }
            case 5: {
                const std::string& gauge = names[in.byte() % names.size()];
                placed.insert(gauge);
                s.steps.push_back(PlaceStep{gauge});
                break;
            }
            default: {
                RampStep ramp{{}, 1 + op / 7 % 3};
                ramp.targets.tokens[tokens[in.byte() % std::size(tokens)]] = in.value<double>();
                s.steps.push_back(ramp);
            }
        }
    }

    std::ostringstream log;
    RunOptions options{TOVRIX_FUZZ_MODULE_DIR, &log, false};
    options.sound_root = TOVRIX_FUZZ_MODULE_DIR;
    run_scenario(s, options);

    // GaugeSound in and out of the process, and its calls in between.
    std::istringstream lines(log.str());
    int loaded = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.find(R"("event":"library","state":"loaded")") != std::string::npos) ++loaded;
        if (line.find(R"("event":"library","state":"unloaded")") != std::string::npos) --loaded;
        require(loaded == 0 || loaded == 1);
        const bool call = line.find(R"("event":"play")") != std::string::npos ||
                          line.find(R"("event":"stop")") != std::string::npos ||
                          line.find(R"("event":"terminate")") != std::string::npos;
        require(!call || loaded == 1);
    }
    require(loaded == 0);
    return 0;
}
