// The exported records of both modules, read as the panel system reads them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/module.h"

namespace {

using tovrix::host::Module;

// A host table that records which root each element-list operation got.
std::vector<ELEMENT_HEADER*> roots_seen;
// The three recorders differ only in signature, to fit the table's slots. They keep the root and
// drop the handle or phase.
void GAUGE_CALL record(ELEMENT_HEADER* root) { roots_seen.push_back(root); }
void GAUGE_CALL record_with_handle(ELEMENT_HEADER* root, void*) { roots_seen.push_back(root); }
void GAUGE_CALL record_with_phase(ELEMENT_HEADER* root, uint32_t) { roots_seen.push_back(root); }

// Value initialization leaves the entries not assigned here null, so this table serves only gauges
// that stay within the seven element-list operations.
PANELS recording_table()
{
    PANELS table{};
    table.element_list_query = record;
    table.element_list_install = record_with_handle;
    table.element_list_initialize = record;
    table.element_list_update = record;
    table.element_list_generate = record_with_phase;
    table.element_list_plot = record;
    table.element_list_kill = record;
    return table;
}

std::filesystem::path module_file(const char* name)
{
    return std::filesystem::path(TOVRIX_TEST_MODULE_DIR) / (std::string(name) + ".so");
}

// One module's file name, without its extension, and the gauge names it must export. The names are
// compared by index, so their order here is part of the check.
struct Registry {
    const char* module;
    std::vector<std::string> names;
};

const Registry registries[] = {
    {"TOVRIX",
     {"TOVRIXComLnk",
      "TOVRIXGPWS",
      "TOVRIXSGN",
      "TOVRIXVSI",
      "TOVRIXASPD",
      "TOVRIX_E1N1",
      "TOVRIX_E2N1",
      "TOVRIX_E1N2",
      "TOVRIX_E2N2",
      "TOVRIX_EPR1",
      "TOVRIX_EPR2",
      "TOVRIX_EPRKNB1",
      "TOVRIX_EPRKNB2",
      "TOVRIXALTALRT",
      "TOVRIXRADALT",
      "TOVRIXALTALRTKNB"}},
    {"TOVRIX_PNLFLD",
     {"TOVRIXCPNL",
      "TOVRIXCPNLB",
      "TOVRIXFOPNL",
      "TOVRIXFOPNLB",
      "TOVRIX4CPNL",
      "TOVRIX4CPNLB",
      "TOVRIX4FOPNL",
      "TOVRIX4FOPNLB",
      "TOVRIXOVHD",
      "TOVRIXOVHD2"}},
};

TEST(Registry, ListsEveryGaugeInOrderThenItsEnd)
{
    PANELS table = recording_table();
    for (const Registry& r : registries) {
        // The module gets a pointer to the table, which is declared outside the loop and so
        // outlives each module loaded here.
        Module module(module_file(r.module), &table);
        EXPECT_EQ(module.linkage().module_id, 0x13) << r.module;
        EXPECT_EQ(module.linkage().module_version, 0x0900) << r.module;
        EXPECT_EQ(module.linkage().module_flags, 0u) << r.module;
        EXPECT_EQ(module.linkage().module_priority, 0u) << r.module;
        // A wrong count stops the test here, before the loop below could index past the shorter of
        // the two lists.
        ASSERT_EQ(module.gauges().size(), r.names.size()) << r.module;
        for (size_t i = 0; i < r.names.size(); ++i) {
            GAUGEHDR* g = module.gauges()[i];
            EXPECT_EQ(g->gauge_name, r.names[i]) << r.module << " #" << i + 1;
            EXPECT_EQ(g->gauge_header_version, 800) << r.names[i];
            EXPECT_EQ(g->size_x_mm, 100u) << r.names[i];
            EXPECT_EQ(g->user_data, 0u) << r.names[i];
            EXPECT_NE(g->gauge_callback, nullptr) << r.names[i];
            // This one asserts because the next check reads the list's first entry.
            ASSERT_NE(g->elements_list, nullptr) << r.names[i];
            EXPECT_NE(g->elements_list[0], nullptr) << r.names[i];
            EXPECT_EQ(module.find_gauge(r.names[i]), g);
        }
        EXPECT_EQ(module.import_table().end.id, 0) << r.module;
        EXPECT_EQ(module.import_table().end.table, nullptr) << r.module;
    }
}

TEST(Registry, FindsGaugesOnlyByExactName)
{
    PANELS table = recording_table();
    Module module(module_file("TOVRIX"), &table);
    // Wrong case, a trailing space, a missing last letter and a gauge of the other module must
    // each miss, so matching is neither by prefix nor case-blind.
    for (const char* name : {"tovrixvsi", "TOVRIXVSI ", "TOVRIXVS", "", "TOVRIXCPNL"})
        EXPECT_EQ(module.find_gauge(name), nullptr) << '"' << name << '"';
}

TEST(StandardRoutines, EveryHeaderHandsTheFirstGaugesRoot)
{
    PANELS table = recording_table();
    for (const Registry& r : registries) {
        Module module(module_file(r.module), &table);
        // The root of the module's first gauge is the expected argument for the routines of all
        // its gauges, not only of the first.
        ELEMENT_HEADER* first_root = module.gauges()[0]->elements_list[0];
        for (GAUGEHDR* g : module.gauges()) {
            EXPECT_EQ(g->query_routine, module.gauges()[0]->query_routine) << g->gauge_name;
            // Emptied for each gauge, so that the seven calls below leave seven entries and
            // nothing carries over from the gauge before.
            roots_seen.clear();
            g->query_routine();
            // The address is only a handy non-null handle; record_with_handle ignores it.
            g->install_routine(&roots_seen);
            g->initialize_routine();
            g->update_routine();
            g->generate_routine(7);
            g->draw_routine();
            g->kill_routine();
            EXPECT_EQ(roots_seen, std::vector<ELEMENT_HEADER*>(7, first_root)) << g->gauge_name;
        }
    }
}

}  // namespace
