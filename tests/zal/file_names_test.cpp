// File names are read and held whole, however long: the map and the parameter
// file named in zal_responses.txt, typed at the console, and read back from the
// responses file those answers wrote. Deep folders make the long names; where
// a name passes 256 bytes, a decoy file stands at its first 256 bytes, and
// reading a decoy stops the run. A name read as empty (a bare absolute path:
// a slash that starts a word ends the values; quotes around nothing or only
// blanks), or one whose opening quote its line does not close, stops the run
// at once.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "io/recio.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/folder_files.hpp"

namespace {

using testing_zal::deep_name;
using testing_zal::mask_dates;
using testing_zal::read_file;
using testing_zal::replaced;
using testing_zal::run_zal;
using testing_zal::RunResult;
using testing_zal::RunSpec;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";
const std::string kDemoMap = kDemo + "/demo.map";
const std::string kDemoPar = std::string(ZAL_FIXTURES) + "/params/demo.csv";
const std::string kMapKey = "map_file_name                 ";
const std::string kParKey = "par_file_name                 ";

// The demo's responses file with the two name fields given.
std::string responses(const std::string& map_field, const std::string& par_field) {
  std::string text = read_file(kDemo + "/zal_responses.txt");
  text = replaced(text, kMapKey + "demo.map", kMapKey + map_field);
  return replaced(text, kParKey + "na", kParKey + par_field);
}

// The console answers of the demo's responses file, with the two names typed.
std::string answers(const std::string& map_typed, const std::string& par_typed) {
  return "\n" + map_typed + "\n" + par_typed + "\nDEMO\n0\n0\n0\n0.0001\nn\nn\n\n";
}

// The text in a field of `width` columns that never cuts it.
std::string in_field(const std::string& text, std::size_t width) {
  return text + std::string(text.size() < width ? width - text.size() : 0, ' ');
}

bool holds_line(const std::string& text, const std::string& line) {
  return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// A run that read the demo map and parameter file under these names ended
// normally and wrote each name whole in every record that carries it.
void expect_whole_names(const RunResult& r, const std::string& map, const std::string& par) {
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(holds_line(r.file("new_shd.r2c"), ":SourceFileName     " + in_field(map, 40)));
  EXPECT_TRUE(holds_line(r.file("new_ch_par.r2c"), ":SourceFileName     " + in_field(par, 40)));
  EXPECT_TRUE(holds_line(r.file("new_format.shd"), ":InputFileName      " + in_field(map, 30)));
  EXPECT_NE(r.file("old_format.shd").find("     map file used =  " + in_field(map, 30) + "\n"), std::string::npos);
}

TEST(FileNames, LongNamesAreReadWholeFromTheFileTheConsoleAndTheWrittenFile) {
  for (const std::size_t length : {255u, 256u, 257u, 1000u}) {
    SCOPED_TRACE("names of " + std::to_string(length) + " bytes");
    const std::string map = deep_name(length, "demo.map", 'm');
    const std::string par = deep_name(length, "demo.csv", 'p');
    ASSERT_EQ(map.size(), length);
    RunSpec spec{.files = {{map, read_file(kDemoMap)}, {par, read_file(kDemoPar)}},
                 .time_limit_seconds = testing_zal::kHangSeconds};
    if (length > 256) {
      spec.files[map.substr(0, 256)] = "not the map\n";
      spec.files[par.substr(0, 256)] = "not the parameter file\n";
    }

    RunSpec read_spec = spec;
    read_spec.files["zal_responses.txt"] = responses("'" + map + "'", "'" + par + "'");
    const RunResult read = run_zal(read_spec);
    expect_whole_names(read, map, par);

    RunSpec asked_spec = spec;
    asked_spec.input = answers("'" + map + "'", "'" + par + "'");
    const RunResult asked = run_zal(asked_spec);
    expect_whole_names(asked, map, par);
    ASSERT_TRUE(asked.has("zal_responses.txt"));
    const std::string& written = asked.file("zal_responses.txt");
    EXPECT_TRUE(holds_line(written, kMapKey + "'" + map + "'")) << written;
    EXPECT_TRUE(holds_line(written, kParKey + "'" + par + "'")) << written;

    RunSpec replay_spec = spec;
    replay_spec.files["zal_responses.txt"] = written;
    const RunResult replayed = run_zal(replay_spec);
    expect_whole_names(replayed, map, par);
    ASSERT_EQ(replayed.files.size(), asked.files.size());
    for (const auto& [name, text] : asked.files)
      EXPECT_EQ(mask_dates(replayed.file(name)), mask_dates(text)) << name.substr(name.rfind('/') + 1);
  }
}

TEST(FileNames, QuotedAbsolutePathsAreReadWhole) {
  const std::string map = recio::quoted(kDemoMap), par = recio::quoted(kDemoPar);
  const RunResult read = run_zal({.files = {{"zal_responses.txt", responses(map, par)}},
                                  .time_limit_seconds = testing_zal::kHangSeconds});
  expect_whole_names(read, kDemoMap, kDemoPar);
  const RunResult asked = run_zal({.input = answers(map, par), .time_limit_seconds = testing_zal::kHangSeconds});
  expect_whole_names(asked, kDemoMap, kDemoPar);
  EXPECT_TRUE(holds_line(asked.file("zal_responses.txt"), kMapKey + in_field(map, 40)));
}

TEST(FileNames, ANameReadAsEmptyOrNotClosedStopsAndWritesNoResponsesFile) {
  const std::string how = " is empty; a name holding \"/\" is written in quotes";
  const std::string old_file = "an old responses file\n";
  struct Case {
    const char* name;
    std::string responses;  // "" for none: the question path
    std::string input;
    std::string stop;       // the start of the stop's text
  };
  const Case cases[] = {
      {"bare absolute map name in the file", responses(kDemoMap, "na"), "",
       "zal_responses.txt line 2: the map file name" + how},
      {"bare absolute parameter file name in the file", responses("demo.map", kDemoPar), "",
       "zal_responses.txt line 3: the parameter file name" + how},
      {"empty quoted map name in the file", responses("''", "na"), "",
       "zal_responses.txt line 2: the map file name" + how},
      {"bare absolute map name typed", "", answers(kDemoMap, "na"),
       "the map file name on standard input line 2" + how},
      // Blanks are no name: read on, the run would ask every question, put a
      // responses file without a map name over the old one and only then
      // stop at the map.
      {"quoted blanks typed as the map name, an old file there", old_file, answers("'   '", "na"),
       "the map file name on standard input line 2" + how},
      {"quoted blanks as the map name in the file", responses("'   '", "na"), "",
       "zal_responses.txt line 2: the map file name" + how},
      {"bare absolute parameter file name typed, an old file there", old_file, answers("demo.map", kDemoPar),
       "the parameter file name on standard input line 3" + how},
      // The initials that follow end with a quote: read on, the name would
      // have been "demo.mapnaDEMO".
      {"map name in the file, its quote not closed", responses("'demo.map", "na"), "",
       "zal_responses.txt line 2: the quote that opens the map file name is not closed"},
      {"map name typed, its quote not closed", "", replaced(answers("'demo.map", "na"), "DEMO", "DEMO'"),
       "standard input line 2: the quote that opens the map file name is not closed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunSpec spec{.files = {{"demo.map", read_file(kDemoMap)}, {"demo.csv", read_file(kDemoPar)}},
                 .input = c.input,
                 .time_limit_seconds = testing_zal::kHangSeconds};
    if (!c.responses.empty()) spec.files["zal_responses.txt"] = c.responses;
    const RunResult r = run_zal(spec);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err.rfind(c.stop, 0), 0u) << r.err;
    EXPECT_NE(r.out.find(c.stop), std::string::npos);
    // The folder is as it was: no responses file was written, none replaced.
    std::set<std::string> before{"demo.csv", "demo.map"};
    if (!c.responses.empty()) before.insert("zal_responses.txt");
    EXPECT_EQ(testing_zal::names_of(r), before);
    if (!c.responses.empty()) {
      EXPECT_EQ(r.file("zal_responses.txt"), c.responses);
    }
  }
}

}  // namespace
