/*
 * Works out from a scenario's steps, without flying them, where the marks lie and how the drawn
 * tokens move. playback_marks and playback_json each walk the steps with a frame counter of their
 * own, which FramesStep and RampStep alone advance; both must advance it alike, or the marks drift
 * from the samples. Listing the bundled files is independent of that walk.
 */
#include "bench/playback.h"

#include <algorithm>
#include <map>

namespace tovrix::app {

namespace {

constexpr int32_t series_tokens[] = {614, 556, 61, 624};
constexpr int64_t most_samples = 1500;

}  // namespace

std::vector<PlaybackMark> playback_marks(const host::Scenario& scenario)
{
    std::vector<PlaybackMark> marks;
    int64_t frame = 0;
    for (size_t n = 0; n < scenario.steps.size(); ++n) {
        const host::Step& step = scenario.steps[n];
        if (auto* f = std::get_if<host::FramesStep>(&step)) frame += f->frames;
        if (auto* r = std::get_if<host::RampStep>(&step)) frame += r->frames;
        if (auto* m = std::get_if<host::MarkStep>(&step)) marks.push_back({frame, n, m->label});
    }
    return marks;
}

nlohmann::json playback_json(const host::Scenario& scenario, const std::string& name)
{
    using nlohmann::json;
    int64_t frames = host::frame_count(scenario);
    // Rounded up so that the stride fits the limit: 1500 frames give 1, 1501 give 2. With frame 0
    // sampled as well, a series holds at most 1501 values. The floor of 1 keeps the modulo in
    // sample valid for a scenario of no frames.
    int64_t every = std::max<int64_t>(1, (frames + most_samples - 1) / most_samples);
    std::map<int32_t, double> now;
    for (int32_t t : series_tokens) {
        auto it = scenario.initial.tokens.find(t);
        now[t] = it == scenario.initial.tokens.end() ? 0.0 : it->second;
    }
    std::map<int32_t, std::vector<double>> series;
    int64_t frame = 0;
    auto sample = [&] {
        if (frame % every == 0)
            for (int32_t t : series_tokens) series[t].push_back(now[t]);
    };
    // Taken before any step is applied, so a set that opens the scenario first shows in a later
    // sample.
    sample();
    for (const host::Step& step : scenario.steps) {
        if (auto* s = std::get_if<host::SetStep>(&step))
            for (const auto& [id, value] : s->inputs.tokens)
                if (now.count(id)) now[id] = value;
        if (auto* f = std::get_if<host::FramesStep>(&step))
            for (int64_t k = 0; k < f->frames; ++k, ++frame, sample()) {
            }
        if (auto* r = std::get_if<host::RampStep>(&step)) {
            // The start values must be a copy, since `now` changes as the ramp runs: 100 to 200
            // over 4 frames gives 125, 150, 175, then the target itself, free of rounding. A ramp
            // of 0 frames changes nothing.
            std::map<int32_t, double> from = now;
            for (int64_t k = 1; k <= r->frames; ++k) {
                for (const auto& [id, target] : r->targets.tokens)
                    if (now.count(id))
                        now[id] =
                            k == r->frames ? target : from[id] + (target - from[id]) * double(k) / double(r->frames);
                ++frame;
                sample();
            }
        }
    }
    json out_series = json::object();
    for (const auto& [id, values] : series) out_series[std::to_string(id)] = values;
    json marks = json::array();
    for (const PlaybackMark& m : playback_marks(scenario))
        marks.push_back({{"frame", m.frame}, {"step", m.step}, {"label", m.label}});
    return {{"name", name},
            {"rate_hz", scenario.rate_hz},
            {"frames", frames},
            {"marks", std::move(marks)},
            {"every", every},
            {"series", std::move(out_series)}};
}

std::vector<std::string> bundled_scenarios(const std::filesystem::path& dir)
{
    std::vector<std::string> names;
    // With ec, a folder that cannot be opened gives an empty list instead of an exception.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".json")
            names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        // false sorts before true, so the default flight leads and the others follow by name.
        return std::pair(a != "default_flight.json", a) < std::pair(b != "default_flight.json", b);
    });
    return names;
}

}  // namespace tovrix::app
