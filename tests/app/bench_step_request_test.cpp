// The steps the bench's page sends: each body read as the step of its kind
// a scenario file would hold, with the scenario reader's messages.
#include <string>

#include <gtest/gtest.h>

#include "bench/recording.h"
#include "bench/step_request.h"

namespace {

using namespace tovrix;

struct Case {
    const char* name;
    const char* kind;
    const char* body;
    const char* step;   // the step as a recording writes it; null: refused
    const char* error;  // the message, when refused
};

// Deeper than the scenario reader nests: the step parser refuses it as no
// inputs, without reading what is inside.
const std::string deep = std::string(70, '[') + "1" + std::string(70, ']');

const Case cases[] = {
    {"a token", "set", R"({"tokens": {"614": 500}})", R"({"set":{"tokens":{"614":500.0}}})", nullptr},
    {"named variables in the order given",
     "set",
     R"({"named": {"b": 1, "a": "nan"}})",
     R"({"set":{"named":{"b":1.0,"a":"nan"}}})",
     nullptr},
    {"a right click, repeated",
     "click",
     R"({"gauge": "TOVRIXSGN", "x": 3, "y": -4, "button": "right", "repeat": 2})",
     R"({"click":{"gauge":"TOVRIXSGN","x":3,"y":-4,"button":"right","repeat":2}})",
     nullptr},
    {"a mark", "mark", R"("flaps 15")", R"({"mark":"flaps 15"})", nullptr},
    {"not JSON", "set", R"({"tokens": )", nullptr, "request: not valid JSON"},
    {"a click's coordinate not a number",
     "click",
     R"({"gauge": "TOVRIXSGN", "x": "left", "y": 1})",
     nullptr,
     "request: step 1: \"x\" must be a whole number"},
    {"an unknown key",
     "click",
     R"({"gauge": "G", "x": 1, "y": 1, "botton": "left"})",
     nullptr,
     "request: step 1: unknown key \"botton\"; did you mean \"button\"?"},
    {"a mark not text", "mark", "12", nullptr, "request: step 1: \"mark\" must be a string"},
    {"inputs not an object",
     "set",
     deep.c_str(),
     nullptr,
     "request: step 1: inputs must be an object with \"tokens\" and \"named\""},
};

TEST(BenchStepRequest, BodiesAsSteps)
{
    for (const Case& c : cases) {
        if (!c.step) {
            try {
                app::request_step(c.kind, c.body);
                ADD_FAILURE() << c.name << ": taken";
            } catch (const host::ScenarioError& e) {
                EXPECT_EQ(std::string(e.what()), c.error) << c.name;
            }
            continue;
        }
        EXPECT_EQ(host::write_step(app::request_step(c.kind, c.body)), c.step) << c.name;
    }
}

// A recording keeps a mark's stated picture moment, so the flight it
// records is pictured as it was.
TEST(BenchStepRequest, AMarkKeepsItsPictureMoment)
{
    EXPECT_EQ(host::write_step(host::MarkStep{"minimums", 8.0}), R"({"mark":"minimums","picture_after_seconds":8.0})");
    EXPECT_EQ(host::write_step(host::MarkStep{"minimums"}), R"({"mark":"minimums"})");
}

}  // namespace
