// The registry of the loaded modules' constant bytes: which texts lie in
// them, and the generation that ends the trust in texts found there when a
// module goes.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "sim/constant_text.h"
#include "sim/module.h"

namespace {

namespace constant_text = tovrix::host::constant_text;

char bytes[64];

bool is_constant(const char* at, size_t size) { return constant_text::constant_as_of(at, size) != 0; }

// Two ranges side by side, [8, 24) and [24, 40) of `bytes`, one
// registration: a text is constant only inside one of them.
TEST(ConstantText, ATextIsConstantOnlyWhollyInsideOneRange)
{
    const constant_text::Range ranges[] = {{bytes + 8, 16}, {bytes + 24, 16}};
    const uint64_t registration = constant_text::add(ranges);
    struct Case {
        const char* name;
        size_t at, bytes;
        bool constant;
    };
    const Case cases[] = {
        {"the whole first range", 8, 16, true},
        {"its first byte", 8, 1, true},
        {"its last byte", 23, 1, true},
        {"one byte more than the range", 8, 17, false},
        {"from the byte before it", 7, 2, false},
        {"the byte before it", 7, 1, false},
        {"across the end of the range into the next", 20, 8, false},
        {"the second range's first byte", 24, 1, true},
        {"the second range's last two bytes", 38, 2, true},
        {"across the end of the last range", 38, 3, false},
        {"the byte after the last range", 40, 1, false},
        {"far beyond", 40, SIZE_MAX, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_constant(bytes + c.at, c.bytes), c.constant) << c.name;
        EXPECT_EQ(constant_text::constant_as_of(bytes + c.at, c.bytes), c.constant ? constant_text::generation() : 0)
            << c.name;
    }
    constant_text::remove(registration);
    for (const Case& c : cases) EXPECT_FALSE(is_constant(bytes + c.at, c.bytes)) << c.name << ", removed";
}

// Each removal starts a new generation, and takes only its own ranges.
TEST(ConstantText, ARemovalStartsANewGenerationAndTakesOnlyItsOwnRanges)
{
    const constant_text::Range first[] = {{bytes, 8}}, second[] = {{bytes + 8, 8}};
    const uint64_t one = constant_text::add(first), other = constant_text::add(second);
    const uint64_t generation = constant_text::generation();
    EXPECT_GE(generation, 1u);
    EXPECT_EQ(constant_text::constant_as_of(bytes, 8), generation);
    constant_text::remove(one);
    EXPECT_EQ(constant_text::generation(), generation + 1);
    EXPECT_FALSE(is_constant(bytes, 8));
    EXPECT_EQ(constant_text::constant_as_of(bytes + 8, 8), generation + 1);
    constant_text::remove(one);  // again: nothing more goes, but a generation ends
    EXPECT_EQ(constant_text::generation(), generation + 2);
    EXPECT_TRUE(is_constant(bytes + 8, 8));
    constant_text::remove(other);
    EXPECT_FALSE(is_constant(bytes + 8, 8));
}

// A loaded module's texts (its gauges' names) are constant and what the
// host writes into it (the import table) is not; once it is unloaded,
// nothing of it is.
TEST(ConstantText, ALoadedModulesTextsAreConstantWhileItIsLoaded)
{
    PANELS table{};
    const char* name = nullptr;
    const void* import_table = nullptr;
    const uint64_t before = constant_text::generation();
    {
        tovrix::host::Module module(std::filesystem::path(TOVRIX_TEST_MODULE_DIR) / "TOVRIX.so", &table);
        ASSERT_FALSE(module.gauges().empty());
        for (GAUGEHDR* gauge : module.gauges())
            EXPECT_TRUE(is_constant(gauge->gauge_name, std::strlen(gauge->gauge_name) + 1)) << gauge->gauge_name;
        name = module.gauges()[0]->gauge_name;
        import_table = &module.import_table();
        EXPECT_FALSE(is_constant(static_cast<const char*>(import_table), sizeof(IMPORTTABLE)));
        EXPECT_EQ(constant_text::generation(), before);
    }
    EXPECT_FALSE(is_constant(name, 1));
    EXPECT_EQ(constant_text::generation(), before + 1);
}

}  // namespace
