// The responses file written by the question path replays its run: for each
// script of answers, a run that asks them and a run in a fresh folder that
// reads the zal_responses.txt it wrote end alike and leave the same files,
// byte for byte (creation dates aside).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_zal.hpp"

namespace {

using testing_zal::mask_dates;
using testing_zal::read_file;
using testing_zal::run_zal;
using testing_zal::RunSpec;

const std::string kDemoMap = std::string(ZAL_EXAMPLES) + "/demo/demo.map";
const std::string kNcaDem = std::string(ZAL_FIXTURES) + "/nca_dem/";
const std::string kDemoPar = std::string(ZAL_FIXTURES) + "/params/demo.csv";

struct Script {
  const char* name;
  std::vector<std::pair<std::string, std::string>> inputs;  // file to copy -> its name in the run's folder
  std::vector<std::string> answers;                          // one console line each
};

void PrintTo(const Script& script, std::ostream* os) { *os << script.name; }

// The demo watershed and the answers of the demo's own file, with `changes`:
// answer number (from 0) -> the lines that answer it.
Script demo(const char* name, std::vector<std::pair<std::size_t, std::vector<std::string>>> changes) {
  std::vector<std::vector<std::string>> answers = {{"demo.map"}, {"na"}, {"DEMO"}, {"0"}, {"0"},
                                                   {"0"},        {"0.0001"}, {"n"}, {"n"}};
  for (auto& [at, lines] : changes) answers[at] = std::move(lines);
  Script s{name, {{kDemoMap, "demo.map"}}, {}};
  for (const auto& group : answers) s.answers.insert(s.answers.end(), group.begin(), group.end());
  return s;
}

// The demo watershed's map under the name that the quoted answer `typed` gives.
Script named_map(const char* name, const std::string& typed) {
  std::string file;
  for (std::size_t i = 1; i + 1 < typed.size(); ++i) {
    file += typed[i];
    if (typed[i] == '\'') ++i;  // a doubled quote
  }
  Script s = demo(name, {{0, {typed}}});
  s.inputs = {{kDemoMap, file}};
  return s;
}

// The basin with nca.r2s and dem.r2s; the answers from the nca question on
// are `nca_and_elevations`.
Script nca_dem(const char* name, std::vector<std::string> nca_and_elevations) {
  Script s{name,
           {{kNcaDem + "basin.map", "basin.map"}, {kNcaDem + "nca.r2s", "nca.r2s"}, {kNcaDem + "dem.r2s", "dem.r2s"}},
           {"basin.map", "na", "JQ", "0", "0", "0", "0.0001"}};
  s.answers.insert(s.answers.end(), nca_and_elevations.begin(), nca_and_elevations.end());
  return s;
}

std::vector<Script> scripts() {
  std::vector<std::string> hundred{"100"};
  for (int rank = 1; rank <= 100; ++rank) hundred.push_back(std::to_string(rank));
  Script with_par = demo("ParameterFileWithABlank", {{1, {"'my demo.csv'"}}});
  with_par.inputs.emplace_back(kDemoPar, "my demo.csv");
  return {
      named_map("MapNameWithABlank", "'my basin.map'"),
      named_map("MapNameWithAComma", "'a,b.map'"),
      named_map("MapNameWithQuotesInAFolderPastFortyColumns",
                "'maps/the demo''s \"valley\" basin, past forty columns.map'"),
      // A carriage return that ended a record would be dropped with the line
      // end; quoted, it stays inside the name.
      named_map("MapNameEndingInACarriageReturnPastFortyColumns",
                "'the_demo_watershed_map_named_past_forty_columns.map\r'"),
      named_map("MapNameWithEscapeBellAndDelete", "'demo\x1b[1m\x07\x7f.map'"),
      demo("ParameterFileN", {{1, {"n"}}}),
      demo("ParameterFileNone", {{1, {"none"}}}),
      demo("ParameterFileNaSlash", {{1, {"na/"}}}),
      with_par,
      demo("InitialsWithABlank", {{2, {"'J. Smith'"}}}),
      demo("InitialsWithCommaSlashAndQuotes", {{2, {"'O''Neil, J/Q \"Jr\"'"}}}),
      demo("InitialsAndLettersLeftEmpty", {{2, {"''"}}, {7, {","}}, {8, {","}}}),
      // Initials are kept to 40 characters: the 40th, a carriage return, ends them.
      demo("InitialsWithACarriageReturnAsTheirFortiethCharacter",
           {{2, {"'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklm\rxyz'"}}}),
      demo("InitialsWithEscapeBellAndDelete", {{2, {"'J\x1b[7mQ\x07\x7f'"}}}),
      demo("MinimumSlopeTooWideForItsField", {{6, {"10000"}}}),
      demo("NegativeMinimumSlope", {{6, {"-1000"}}}),
      demo("WetlandSplitBelowItsSeventhDecimal", {{5, {"0.00000004", "2"}}}),
      demo("HundredOutletsTwoInletsWholeSplit", {{3, hundred}, {4, {"2", "60", "40"}}, {5, {"100", "1"}}}),
      nca_dem("NcaChoiceOneWithAnEightDigitShare", {"y", "1", "0.50000006", "y"}),
      nca_dem("NcaThreeClassesSplit", {"y", "2", "3", "y"}),
      nca_dem("NcaChoiceWiderThanItsField", {"y", "123456", "n"}),
  };
}

class ResponsesReplay : public testing::TestWithParam<Script> {};

TEST_P(ResponsesReplay, TheWrittenFileGivesTheSameRun) {
  const Script& script = GetParam();
  RunSpec asked_spec;
  for (const auto& [from, to] : script.inputs) asked_spec.files[to] = read_file(from);
  // Enter at the opening pause, the answers, Enter before the file is replaced.
  asked_spec.input = "\n";
  for (const std::string& answer : script.answers) asked_spec.input += answer + "\n";
  asked_spec.input += "\n";
  const auto asked = run_zal(asked_spec);
  ASSERT_EQ(asked.status, 0) << asked.out << asked.err;
  ASSERT_NE(asked.out.find("\n New zal_response.txt file written\n"), std::string::npos) << asked.out;

  RunSpec replay_spec{.files = asked_spec.files};
  replay_spec.files["zal_responses.txt"] = asked.file("zal_responses.txt");
  const auto replayed = run_zal(replay_spec);
  EXPECT_EQ(replayed.status, asked.status) << replayed.out << replayed.err;
  EXPECT_EQ(replayed.out.find("Enter the basin"), std::string::npos);

  std::vector<std::string> asked_names, replayed_names;
  for (const auto& [name, text] : asked.files) asked_names.push_back(name);
  for (const auto& [name, text] : replayed.files) replayed_names.push_back(name);
  ASSERT_EQ(replayed_names, asked_names) << asked.file("zal_responses.txt");
  for (const auto& [name, text] : asked.files)
    EXPECT_EQ(mask_dates(replayed.file(name)), mask_dates(text)) << name << "\n" << asked.file("zal_responses.txt");
}

INSTANTIATE_TEST_SUITE_P(Scripts, ResponsesReplay, testing::ValuesIn(scripts()),
                         [](const testing::TestParamInfo<Script>& param) { return std::string(param.param.name); });

}  // namespace
