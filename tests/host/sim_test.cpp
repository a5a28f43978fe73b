// The simulated aircraft's tokens and named variables as the gauges reach
// them: by any token number, and by names from texts that may change.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "sim/host.h"
#include "sim/sim.h"

namespace {

using tovrix::host::NamedVariableCache;
using tovrix::host::Sim;

TEST(Sim, TokensAreZeroUntilSetWhateverTheirNumber)
{
    Sim sim;
    const int32_t ids[] = {0, 116, 4095, 4096, -1, INT32_MIN, INT32_MAX};
    for (int32_t id : ids) EXPECT_EQ(sim.token(id), 0.0) << id;
    for (int32_t id : ids) sim.set_token(id, id * 0.5);
    for (int32_t id : ids) EXPECT_EQ(sim.token(id), id * 0.5) << id;
    EXPECT_EQ(sim.token(117), 0.0);
}

// A gauge may ask again from the same buffer holding another name: the answer
// follows the name, not the buffer.
TEST(Sim, NamedVariableFollowsTheNameInTheTextNotWhereTheTextIs)
{
    Sim sim;
    NamedVariableCache names;  // the host table's cache, held to the plain look-up
    EXPECT_EQ(sim.register_named("XMLBus"), 0);
    EXPECT_EQ(sim.register_named("XMLBut"), 1);
    char name[] = "XMLBus";
    EXPECT_EQ(names.check(sim, name), 0);
    EXPECT_EQ(names.check(sim, name), 0);
    name[5] = 't';
    EXPECT_EQ(names.check(sim, name), 1);
    name[5] = 'x';
    EXPECT_EQ(names.check(sim, name), -1);
    EXPECT_EQ(sim.register_named(name), 2);
    EXPECT_EQ(names.check(sim, name), 2);
    EXPECT_EQ(names.check(sim, "XMLBus"), 0);
    EXPECT_EQ(sim.register_named("XMLBus"), 0);  // registering again gives the same
    EXPECT_EQ(sim.named_variables().size(), 3u);
}

// The text last found at an address is compared with the name found there,
// whatever the text's length and alignment: every byte of
// it rewritten in turn (another character, the terminator earlier, the
// terminator replaced so the text runs on), and the bytes around it, gives
// what the host's own look-up of the text gives, the variable the kept name
// is, another one or none.
TEST(Sim, NamedVariableFollowsEveryByteOfTheTextAtAnyLengthAndAlignment)
{
    Sim sim;
    NamedVariableCache names;                           // the host table's cache, held to the plain look-up
    const std::string letters = "ABCDEFGHIJKLMNOPQRS";  // names of every length up to 19
    for (size_t n = 1; n <= letters.size(); ++n) sim.register_named(letters.substr(0, n));
    alignas(16) char buffer[48];
    for (size_t length = 1; length + 1 < letters.size(); ++length) {
        for (size_t offset = 1; offset <= 16; ++offset) {
            char* text = buffer + offset;
            std::memset(buffer, 0, sizeof buffer);
            std::memcpy(text, letters.data(), length);
            const int32_t id = sim.find_named(letters.substr(0, length));
            SCOPED_TRACE(testing::Message() << "length " << length << " at " << offset);
            auto expect_as_found = [&](const char* what) {
                EXPECT_EQ(names.check(sim, text), sim.find_named(text)) << what;
                EXPECT_EQ(names.check(sim, text), sim.find_named(text)) << what << ", again";
            };
            for (size_t at = 0; at <= length; ++at) {
                SCOPED_TRACE(testing::Message() << "byte " << at);
                ASSERT_EQ(names.check(sim, text), id);
                const char kept = text[at];
                for (char c : {'x', '\0', letters[at]}) {
                    if (c == kept) continue;  // the terminator ended there already; a letter runs on only from it
                    text[at] = c;
                    expect_as_found(c == 'x' ? "another character" : c == '\0' ? "ended there" : "ran on");
                    text[at] = kept;
                    EXPECT_EQ(names.check(sim, text), id) << "put back";
                }
            }
            text[-1] = 'y';
            text[length + 1] = 'y';
            EXPECT_EQ(names.check(sim, text), id) << "with its neighbours rewritten";
        }
    }
}

// An identifier nobody was given (a failed look-up's -1 among them) reads 0
// and takes no value, up to and beyond the last one given.
// More texts asked for, from more addresses, than the host keeps slots for,
// so that texts share slots: each check still gives the variable the text
// names, round after round, with texts rewritten between the rounds.
TEST(Sim, NamedVariableFollowsEveryTextWhenTextsShareTheKeptSlots)
{
    Sim sim;
    NamedVariableCache names;  // the host table's cache, held to the plain look-up
    constexpr size_t texts = 600, spacing = 12;
    for (size_t n = 0; n < 40; ++n) sim.register_named("XMLVar" + std::to_string(n));
    std::vector<char> buffer(texts * spacing);
    auto write = [&](size_t i, size_t n) { std::snprintf(&buffer[i * spacing], spacing, "XMLVar%zu", n % 50); };
    for (size_t i = 0; i < texts; ++i) write(i, i);
    for (size_t round = 0; round < 4; ++round) {
        for (size_t i = 0; i < texts; i += 1 + round) {
            const char* text = &buffer[i * spacing];
            ASSERT_EQ(names.check(sim, text), sim.find_named(text)) << "round " << round << ", text " << i;
        }
        for (size_t i = round; i < texts; i += 7) write(i, i * 3 + round);
    }
}

TEST(Sim, NamedValuesByIdentifiersNobodyWasGivenReadZeroAndTakeNothing)
{
    Sim sim;
    const int32_t unknown[] = {-1, INT32_MIN, 0, 1, INT32_MAX};
    for (int32_t id : unknown) sim.set_named_value(id, 7.0);
    for (int32_t id : unknown) EXPECT_EQ(sim.named_value(id), 0.0) << id;
    EXPECT_EQ(sim.register_named("XMLBus"), 0);
    sim.set_named_value(0, 2.5);
    const int32_t beyond[] = {-1, 1, INT32_MIN, INT32_MAX};
    for (int32_t id : beyond) sim.set_named_value(id, 7.0);
    EXPECT_EQ(sim.named_value(0), 2.5);
    for (int32_t id : beyond) EXPECT_EQ(sim.named_value(id), 0.0) << id;
    EXPECT_EQ(sim.named_variables().size(), 1u);
}

}  // namespace
