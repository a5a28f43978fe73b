// The simulated aircraft's tokens and named variables as the gauges reach
// them: by any token number, and by names from texts that may change.
#include <gtest/gtest.h>

#include <cstdint>

#include "sim/sim.h"

namespace {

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
    EXPECT_EQ(sim.register_named("XMLBus"), 0);
    EXPECT_EQ(sim.register_named("XMLBut"), 1);
    char name[] = "XMLBus";
    EXPECT_EQ(sim.check_named(name), 0);
    EXPECT_EQ(sim.check_named(name), 0);
    name[5] = 't';
    EXPECT_EQ(sim.check_named(name), 1);
    name[5] = 'x';
    EXPECT_EQ(sim.check_named(name), -1);
    EXPECT_EQ(sim.register_named(name), 2);
    EXPECT_EQ(sim.check_named(name), 2);
    EXPECT_EQ(sim.check_named("XMLBus"), 0);
    EXPECT_EQ(sim.register_named("XMLBus"), 0);  // registering again gives the same
    EXPECT_EQ(sim.named_variables().size(), 3u);
}

}  // namespace
