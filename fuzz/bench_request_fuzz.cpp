// The bench's request bodies: the first byte picks the kind ("0" set, "1"
// click, "2" mark: its value modulo 3), the rest is the body. Any bytes
// give a step of that kind or a ScenarioError of one line naming the
// request; a step, kept in a recording and the recording read back, is the
// same step.
#include <cmath>
#include <cstdint>
#include <string>
#include <variant>

#include "bench/recording.h"
#include "bench/step_request.h"
#include "fuzz/fuzz_file.h"

namespace {

using namespace tovrix::host;
using tovrix::fuzz::require;

// Equal values, NaN equal to NaN as the recording writes it ("nan").
bool same(double a, double b) { return a == b || (std::isnan(a) && std::isnan(b)); }

bool same(const Inputs& a, const Inputs& b)
{
    if (a.tokens.size() != b.tokens.size() || a.named.size() != b.named.size()) return false;
    for (auto i = a.tokens.begin(), j = b.tokens.begin(); i != a.tokens.end(); ++i, ++j)
        if (i->first != j->first || !same(i->second, j->second)) return false;
    for (size_t n = 0; n < a.named.size(); ++n)
        if (a.named[n].first != b.named[n].first || !same(a.named[n].second, b.named[n].second)) return false;
    return true;
}

bool same(const Step& a, const Step& b)
{
    if (a.index() != b.index()) return false;
    if (const auto* s = std::get_if<SetStep>(&a)) return same(s->inputs, std::get<SetStep>(b).inputs);
    if (const auto* m = std::get_if<MarkStep>(&a)) return m->label == std::get<MarkStep>(b).label;
    if (const auto* c = std::get_if<ClickStep>(&a)) {
        const auto& d = std::get<ClickStep>(b);
        return c->gauge == d.gauge && c->x == d.x && c->y == d.y && c->right == d.right && c->repeat == d.repeat;
    }
    return false;  // a request gives no other kind
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static constexpr const char* kinds[] = {"set", "click", "mark"};
    if (size == 0) return 0;
    const char* kind = kinds[data[0] % 3];
    Step step;
    try {
        step = tovrix::app::request_step(kind, std::string(reinterpret_cast<const char*>(data + 1), size - 1));
    } catch (const ScenarioError& e) {
        const std::string message = e.what();
        require(message.rfind("request: ", 0) == 0 && message.find('\n') == std::string::npos);
        return 0;
    }
    require(step.index() == (kind[0] == 's' ? 1u : kind[0] == 'c' ? 3u : 6u));
    Scenario recording;
    recording.source = "live session";
    recording.steps.push_back(step);
    const Scenario back = parse_scenario(write_scenario(recording), "recording");
    require(back.steps.size() == 1 && same(back.steps.front(), step));
    return 0;
}
