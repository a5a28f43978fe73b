// Runs every scenario case table (each */cases/*.json under tests/), one test
// per case: Scenarios/CaseTables.Checks/FOLDER_FILE__CASE_NAME.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <ostream>

#include "tests/support/case_table.h"

namespace {

using tovrix::test::CaseFileError;
using tovrix::test::CaseTable;
using tovrix::test::Json;

// Stands for one test: either a case, by its index in a table shared with the file's other cases,
// or a refused file with the reason.
struct CaseRef {
    std::filesystem::path file;
    std::shared_ptr<const CaseTable> table;  // null when the file was refused
    size_t index = 0;
    std::string refusal;
};

std::vector<CaseRef> all_cases()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TOVRIX_TEST_SOURCE_DIR))
        if (entry.path().extension() == ".json" && entry.path().parent_path().filename() == "cases")
            files.push_back(entry.path());
    // Directory iteration has no fixed order; sorting keeps the tests in the same order from run
    // to run.
    std::sort(files.begin(), files.end());
    // Messages name the files from the top of the tree: tests/FOLDER/cases/NAME.json.
    const std::filesystem::path top = std::filesystem::path(TOVRIX_TEST_SOURCE_DIR).parent_path();
    std::vector<CaseRef> cases;
    for (const auto& file : files) {
        // This runs while gtest registers the tests, before any of them starts. A refused file is
        // therefore kept as a single entry that fails later, and the cases of the other files
        // still run.
        try {
            auto table = std::make_shared<const CaseTable>(
                tovrix::test::load_case_table(file, std::filesystem::relative(file, top).generic_string()));
            for (size_t i = 0; i < table->cases.size(); ++i) cases.push_back({file, table, i, ""});
        } catch (const CaseFileError& e) {
            cases.push_back({file, nullptr, 0, e.what()});
        }
    }
    return cases;
}

// Each file is flown once however many of its cases run.
const std::vector<Json>& log_of(const CaseRef& ref)
{
    // Filled on first use and kept for the life of the process. References into a std::map stay
    // valid as further files are added, so returning one is sound.
    static std::map<std::filesystem::path, std::vector<Json>> logs;
    auto found = logs.find(ref.file);
    if (found == logs.end()) found = logs.emplace(ref.file, tovrix::test::fly(*ref.table)).first;
    return found->second;
}

// How gtest shows a case when it fails.
void PrintTo(const CaseRef& ref, std::ostream* out)
{
    *out << ref.file.filename().string();
    if (ref.table) *out << ": " << ref.table->cases[ref.index].name;
}

class CaseTables : public testing::TestWithParam<CaseRef> {};

TEST_P(CaseTables, Checks)
{
    const CaseRef& ref = GetParam();
    // This check must come first, because log_of dereferences the table; FAIL leaves the test.
    if (!ref.table) FAIL() << ref.refusal;
    for (const std::string& problem : tovrix::test::check_case(*ref.table, ref.index, log_of(ref)))
        ADD_FAILURE() << problem;
}

// gtest takes only letters, digits and underscores in these names, so each run of other characters
// becomes one underscore, with none at either end: "27 hours (1 Hz)" gives 27_hours_1_Hz.
std::string identifier(const std::string& text)
{
    std::string out;
    for (char c : text) {
        bool word = isalnum(static_cast<unsigned char>(c));
        if (word)
            out += c;
        else if (!out.empty() && out.back() != '_')
            out += '_';
    }
    while (!out.empty() && out.back() == '_') out.pop_back();
    return out;
}

// For tests/engine/cases/knob.json this gives engine_knob, two underscores and the case. gtest
// refuses duplicate names, so two cases of one file must differ in more than punctuation.
std::string case_name(const testing::TestParamInfo<CaseRef>& info)
{
    const CaseRef& ref = info.param;
    std::string file =
        identifier(ref.file.parent_path().parent_path().filename().string() + "_" + ref.file.stem().string());
    return ref.table ? file + "__" + identifier(ref.table->cases[ref.index].name) : file;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CaseTables, testing::ValuesIn(all_cases()), case_name);

}  // namespace
