// Runs every scenario case table: each */cases/*.json under tests/.
#include <gtest/gtest.h>

#include "tests/support/scenario_harness.h"

namespace {

using tovrix::test::check_case;

std::vector<std::filesystem::path> all_cases()
{
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(TOVRIX_TEST_SOURCE_DIR))
        if (entry.path().extension() == ".json" && entry.path().parent_path().filename() == "cases") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

class CaseTable : public testing::TestWithParam<std::filesystem::path> {};

TEST_P(CaseTable, GivesItsEvents)
{
    for (const std::string& problem : check_case(GetParam())) ADD_FAILURE() << GetParam().string() << ": " << problem;
}

std::string case_name(const testing::TestParamInfo<std::filesystem::path>& info)
{
    std::string name = info.param.parent_path().parent_path().filename().string() + "_" + info.param.stem().string();
    for (char& c : name)
        if (!isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, CaseTable, testing::ValuesIn(all_cases()), case_name);

}  // namespace
