// The set-up answers: the question path writes zal_responses.txt, the read
// path takes the same answers back, and bad answers or files stop clearly.
#include <gtest/gtest.h>

#include <fstream>

#include "zal/answers.hpp"
#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace zal {
namespace {

using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::stop_text;

using testing_zal::write_text;

// The records for: map small.map, no parameter file, initials JQ, outlets
// 1482 and 1043, inlet 482, no split, minimum slope 0.0001, no nca, no
// elevation grids. Keys fill 30 columns (23 for the lists, 26 for counts).
const std::string kResponses =
    "version_#                     4\n"
    "map_file_name                 small.map                               \n"
    "par_file_name                 na                                      \n"
    "initial                       JQ                                      \n"
    "no_outlets_&_locations        2    1482    1043\n"
    "no_inlets_&_locations         1     482\n"
    "wetland_split_%                  0.0000000\n"
    "split_type_1~2                2\n"
    "min_allowed_slope                0.0001000\n"
    "adjust_frac_y|n               n\n"
    "nca_choice_1|2                0\n"
    "%_to_use(choice_1)               0.0000000\n"
    "nca_classes(1-3)(choice_2)    0\n"
    "create_max|mean.r2c_y~n       n\n";

// Both the question path and the read path must end in this same state, so one set of checks
// serves both and the two cannot drift apart. The floats are compared exactly, which works because
// "0.0001" as typed and "0.0001000" as filed convert to the same float.
void expect_answers(const Harness& h) {
  EXPECT_EQ(h.v.fn1.trimmed(), "small.map");
  EXPECT_EQ(h.s.fln[2].trimmed(), "na");
  EXPECT_EQ(h.s.grid_header.written_by.trimmed(), "JQ");
  EXPECT_EQ(h.v.no_outlets, 2);
  // Outlet ranks are reached through a call counting from 1, inlet ranks through an index counting
  // from 0: the first outlet is lastgrid(1), the first inlet inletgrid[0].
  EXPECT_EQ(h.s.lastgrid(1), 1482);
  EXPECT_EQ(h.s.lastgrid(2), 1043);
  EXPECT_EQ(h.v.no_inlets, 1);
  EXPECT_EQ(h.s.inletgrid[0], 482);
  EXPECT_EQ(h.v.split, 0.0f);
  EXPECT_EQ(h.v.slopemin, 0.0001f);
  EXPECT_EQ(h.s.adjust_frac, 'n');
  EXPECT_EQ(h.s.create_elev_means, 'n');
  EXPECT_EQ(h.s.fln[200].trimmed(), "nca.r2s");
  EXPECT_FALSE(h.s.nca_use_frac);
  EXPECT_EQ(h.s.nca_frac, 0.0f);
}

// The folder starts without zal_responses.txt, which is what selects the questions. The input is
// one answer per line in the order asked: three texts, a count of 2 with its ranks 1482 and 1043,
// a count of 1 with rank 482, split 0, the slope, then two letters. With a split of 0 the split
// type is not asked, so 0.0001 follows directly, yet the file still records type 2.
TEST(Answers, QuestionPathWritesTheFile) {
  InTempDir tmp;
  Harness h("small.map\nna\nJQ\n2\n1482\n1043\n1\n482\n0\n0.0001\nn\nn\n");
  read_answers(h.run);
  expect_answers(h);
  // The whole file is compared, so the padding of keys and values is part of what is fixed here,
  // not just the values.
  EXPECT_EQ(read_file("zal_responses.txt"), kResponses);
  EXPECT_TRUE(h.said(" zal_responses.txt  NOT found"));
  EXPECT_TRUE(h.said(" Please enter the rank of           2  outlet(s):"));
  EXPECT_TRUE(h.said(" enter outlet grid #           2"));
  EXPECT_TRUE(h.said("split_type_1~2                2"));  // the echo of the new records
  EXPECT_TRUE(h.said(" New zal_response.txt file written"));
}

// The file content is the one the question path is required to write, so together the two tests
// close the round trip. small.map has to exist here because the read path stops when the map it
// names is not in the folder; the question path does not ask for that.
TEST(Answers, ReadPathTakesTheSameAnswersWithoutQuestions) {
  InTempDir tmp;
  write_text("zal_responses.txt", kResponses);
  write_text("small.map", "#\n");
  Harness h;  // no input at all: only the closing pause, which goes on
  read_answers(h.run);
  expect_answers(h);
  EXPECT_TRUE(h.said(" Found zal_responses.txt"));
  EXPECT_TRUE(h.said("split_type_1|2                2"));  // the echo names the key with "|"
  EXPECT_TRUE(h.said(" Waiting ............."));
  // The missing prompt shows that the values came from the file. With no input given, a question
  // would also have ended the run for want of an answer.
  EXPECT_EQ(h.out.str().find("Enter the basin"), std::string::npos);
}

TEST(Answers, ReadPathFindsRecordsByTheirKeys) {
  InTempDir tmp;
  write_text("small.map", "#\n");
  // A blank first line, records out of order and a blank line between them:
  // the first word still chooses the read path, each value is found by its key.
  std::string text = kResponses;
  const std::string outlets = "no_outlets_&_locations        2    1482    1043\n";
  // The text must match a record of kResponses to the last blank: if find gave npos, erase would
  // throw out_of_range and end the test instead of leaving the record in its old place.
  text.erase(text.find(outlets), outlets.size());
  // The result is a blank line, the other thirteen records in their usual order, a second blank
  // line and the outlets record last. A reader that went by line position would take wrong values
  // from the fifth record on.
  text = "\n" + text + "\n" + outlets;
  write_text("zal_responses.txt", text);
  Harness h;
  read_answers(h.run);
  expect_answers(h);
}

// A round trip through one folder: the first run asks and writes the file, the second finds that
// file and reads it. Count and rank each fill 9 columns; in 8 columns the count 1 and the rank
// 12345678 would stand as 112345678 and read back as a single number.
TEST(Answers, RanksOfEightDigitsKeepABlankBeforeThemAndReadBack) {
  InTempDir tmp;
  Harness asked("small.map\nna\nJQ\n1\n12345678\n1\n10000000\n0\n0.0001\nn\nn\n");
  read_answers(asked.run);
  const std::string written = read_file("zal_responses.txt");
  // (a23,<n+1>i8) widened to i9: 8 columns would run the rank into the count.
  EXPECT_NE(written.find("no_outlets_&_locations " "        1" " 12345678\n"), std::string::npos) << written;
  EXPECT_NE(written.find("no_inlets_&_locations  " "        1" " 10000000\n"), std::string::npos) << written;

  write_text("small.map", "#\n");
  // A new Harness starts from its own state, so the ranks checked below can only have come from
  // the file and not from the answers given to the first run.
  Harness read_back;
  read_answers(read_back.run);
  EXPECT_EQ(read_back.v.no_outlets, 1);
  EXPECT_EQ(read_back.s.lastgrid(1), 12345678);
  EXPECT_EQ(read_back.v.no_inlets, 1);
  EXPECT_EQ(read_back.s.inletgrid[0], 10000000);
}

// Each answer is chosen so that its usual form would lose it. 0.00000004 with seven decimals would
// be written as 0.0000000, and 10000.0000000 takes 13 columns where f12.7 has 12, so both fall
// back to a shorter notation in a field that still parts them from the key.
TEST(Answers, AnswersThatWouldNotReadBackAreQuotedOrWidened) {
  InTempDir tmp;
  write_text("nca.r2s", "");
  // A map name with a blank, a parameter file taken as none, initials with an
  // apostrophe, comma and blank, a split below the seventh decimal, a slope
  // too wide for f12.7, an nca choice too wide for i5, an empty letter.
  Harness h("'my basin.map'\nnone\n'O''Neil, J.'\n0\n0\n0.00000004\n1\n10000\ny\n123456\n,\n");
  // The split is small but not 0, so the split type is asked and the answer 1 belongs to it. The
  // choice 123456 is neither 1 nor 2, so no percentage or class count is asked and the lone comma
  // answers the last question.
  read_answers(h.run);
  // Inside the quotes a doubled apostrophe stands for one, so the stored name has a single
  // apostrophe while the file doubles it again.
  EXPECT_EQ(h.s.grid_header.written_by.trimmed(), "O'Neil, J.");
  EXPECT_EQ(read_file("zal_responses.txt"),
            "version_#                     4\n"
            "map_file_name                 'my basin.map'                          \n"
            "par_file_name                 na                                      \n"
            "initial                       'O''Neil, J.'                           \n"
            "no_outlets_&_locations        0\n"
            "no_inlets_&_locations         0\n"
            "wetland_split_%                      4e-08\n"
            "split_type_1~2                1\n"
            "min_allowed_slope                    10000\n"
            "adjust_frac_y|n               y\n"
            "nca_choice_1|2             123456\n"
            "%_to_use(choice_1)               0.0000000\n"
            "nca_classes(1-3)(choice_2)    0\n"
            "create_max|mean.r2c_y~n       ' '\n");
}

// The old file opens with a map name where the new format has its version key, and that first word
// sends the run to the questions. None of its content is kept: zalm.map does not show up in the
// new file.
TEST(Answers, OldFormatFileIsReplacedAfterTheQuestions) {
  InTempDir tmp;
  write_text("zal_responses.txt", "zalm.map\nna\n");
  // The input holds the twelve answers and no line for the pause. If the pause took one of them,
  // the later answers would shift by one and the file would differ from kResponses.
  Harness h("small.map\nna\nJQ\n2\n1482\n1043\n1\n482\n0\n0.0001\nn\nn\n");
  read_answers(h.run);
  EXPECT_TRUE(h.said(" Old format zal_responses.txt file found"));
  EXPECT_TRUE(h.said("  Waiting  .......  hit return to continue"));
  EXPECT_EQ(read_file("zal_responses.txt"), kResponses);
}

TEST(Answers, WetlandSplitOptionAndNonContributingChoices) {
  {
    // Each block has a folder of its own. The first run leaves a zal_responses.txt behind, and in
    // a shared folder the second run would read it instead of asking.
    InTempDir tmp;
    write_text("nca.r2s", "");
    // An option other than 1 or 2 becomes 2 after a note and a pause.
    Harness h("m.map\nna\nJQ\n0\n0\n25\n3\n\n0.001\ny\n1\n40\nn\n");
    // An empty stop text means that the run came to its end. The output is added to a failure
    // because a stop here usually means that an answer went to the wrong question.
    EXPECT_EQ(stop_text([&] { read_answers(h.run); }), "") << h.out.str();
    EXPECT_EQ(h.v.split, 25.0f);
    EXPECT_EQ(h.s.split_type, '2');
    EXPECT_TRUE(h.said(" invaled answer"));
    EXPECT_EQ(h.s.lastgrid(1), 0);
    EXPECT_EQ(h.v.nca_choice, 1);
    EXPECT_EQ(h.v.nca_use, 40.0f);
    // The percentage becomes a fraction: 40 / 100 = 0.4. With choice 2 in the next block the
    // fraction is 1 and its use is switched off, while the answer 2 is kept as a class count.
    EXPECT_EQ(h.s.nca_frac, 0.4f);
    EXPECT_TRUE(h.s.nca_use_frac);
  }
  {
    InTempDir tmp;
    write_text("nca.r2s", "");
    Harness h("m.map\nna\nJQ\n0\n0\n0\n0.001\ny\n2\n2\nn\n");
    EXPECT_EQ(stop_text([&] { read_answers(h.run); }), "") << h.out.str();
    EXPECT_EQ(h.v.nca_classcount, 2);
    EXPECT_EQ(h.s.nca_frac, 1.0f);
    EXPECT_FALSE(h.s.nca_use_frac);
    EXPECT_TRUE(h.said(" You have elected to split           2  land cover classes"));
    // The three records are matched as one run of text, so the field that choice 2 does not use
    // must be present too, with the value 0.
    const std::string file = read_file("zal_responses.txt");
    EXPECT_NE(file.find("nca_choice_1|2                2\n%_to_use(choice_1)               0.0000000\n"
                        "nca_classes(1-3)(choice_2)    2\n"),
              std::string::npos);
  }
}

TEST(Answers, QuestionStops) {
  struct Case {
    const char* input;
    const char* stop;
  };
  // The numeric cases sit just outside their ranges: 101 outlets for 0 to 100, 3 inlets for 0 to
  // 2, and 100.5 and -1 for a percentage. Where a message gives a line, it is the position of the
  // answer in the input: "two" is the fourth line, 1e39 the tenth.
  const Case cases[] = {
      {"", "no answer for the map file name on standard input"},
      {"m.map\nna\nJQ\n", "no answer for the number of sub-watersheds on standard input"},
      {"m.map\nna\nJQ\n101\n", "The number of outlets must be 0 to 100; found 101. Program aborted"},
      {"m.map\nna\nJQ\n0\n3\n", "The number of inlets must be 0 to 2; found 3. Program aborted"},
      {"m.map\nna\nJQ\n0\n0\n0\n0.001\ny\n1\n100.5\n", "Program aborted @49"},
      {"m.map\nna\nJQ\n0\n0\n0\n0.001\ny\n1\n-1\n", "Program aborted @ 50"},
      {"m.map\nna\nJQ\n0\n0\n0\n0.001\ny\n2\n4\n", "Program aborted at 920"},
      // An answer that does not convert ends the run: asking again would shift
      // every later scripted answer.
      {"m.map\nna\nJQ\ntwo\n2\n",
       "invalid answer for the number of sub-watersheds on standard input line 4: expected a whole number, "
       "found \"two\""},
      {"m.map\nna\nJQ\n1\n1e3\n",
       "invalid answer for outlet grid #1 on standard input line 5: expected a whole number, found \"1e3\""},
      {"m.map\nna\nJQ\n0\n0\nnan\n",
       "invalid answer for the wetland split on standard input line 6: not a finite number, found \"nan\""},
      {"m.map\nna\nJQ\n0\n0\n0\n-inf\n",
       "invalid answer for the minimum allowable river slope on standard input line 7: not a finite number, "
       "found \"-inf\""},
      {"m.map\nna\nJQ\n0\n0\n0\n0.001\ny\n1\n1e39\n",
       "invalid answer for the percentage of the nca to use on standard input line 10: number too large, "
       "found \"1e39\""},
      // A quote closes on the line where it opens: the answers after it are
      // never taken into the text, whether or not one holds a quote.
      {"'m.map\nna\nJQ\n0\n0\n", "standard input line 1: the quote that opens the map file name is not closed"},
      {"m.map\nna\n\"J Q\n0\n0\n0\n0.001\"\n",
       "standard input line 3: the quote that opens your name or initials is not closed"},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case keeps it on the question path, and nca.r2s lets the scripts
    // that answer "y" get as far as the questions on the nca.
    InTempDir tmp;
    write_text("nca.r2s", "");
    Harness h(c.input);
    EXPECT_EQ(stop_text([&] { read_answers(h.run); }), c.stop) << c.input;
  }
}

TEST(Answers, BadResponsesFilesStopNamingTheRecord) {
  // The text is taken by value, so kResponses stays as it is for the next case, and only the first
  // match is replaced. A pattern that is not found makes replace throw out_of_range, so a case
  // cannot run on a file without its fault.
  const auto replace = [](std::string text, const std::string& from, const std::string& to) {
    return text.replace(text.find(from), from.size(), to);
  };
  struct Case {
    std::string file;
    std::string stop;
  };
  // Some patterns reach into the next line because the value alone is not unique: 0.0000000 stands
  // in both the split and the percentage record, and the key that follows tells them apart. The
  // quote cases give up one blank for the quote, which keeps the columns after it in place.
  const Case cases[] = {
      {replace(kResponses, "small.map", "other.map"), "Program aborted @ 212"},
      {replace(kResponses, "par_file_name                 na", "par_file_name                 basin.csv"),
       "Program aborted @ 220"},
      {replace(kResponses, "no_inlets_&_locations         1     482\n", ""),
       "zal_responses.txt: no record \"no_inlets_&_locations\" (expected the number of inlets); edit or delete the "
       "file and run again"},
      {replace(kResponses, "2    1482    1043", "2    1482"),
       "zal_responses.txt line 5: expected the number of outlets and that many outlet ranks after "
       "\"no_outlets_&_locations\", found nothing"},
      {replace(kResponses, "0.0001000", "0.0001x"),
       "zal_responses.txt line 9: expected the minimum slope after \"min_allowed_slope\", found \"0.0001x\""},
      {replace(kResponses, "locations        2    1482    1043", "locations      101"),
       "zal_responses.txt line 5: The number of outlets must be 0 to 100; found 101. Program aborted"},
      {replace(kResponses, "   0.0000000\nsplit", "   nan\nsplit"),
       "zal_responses.txt line 7: expected the wetland split in percent after \"wetland_split_%\", found \"nan\" "
       "(not a finite number)"},
      {replace(kResponses, "0.0001000", "Infinity"),
       "zal_responses.txt line 9: expected the minimum slope after \"min_allowed_slope\", found \"Infinity\" "
       "(not a finite number)"},
      {replace(kResponses, "   0.0000000\nnca_classes", "   1e39\nnca_classes"),
       "zal_responses.txt line 12: expected a percentage after \"%_to_use(choice_1)\", found \"1e39\" "
       "(number too large)"},
      {replace(kResponses, "small.map ", "'small.map"),
       "zal_responses.txt line 2: the quote that opens the map file name is not closed"},
      {replace(kResponses, "JQ ", "'JQ"), "zal_responses.txt line 4: the quote that opens your name or initials is not closed"},
      {replace(kResponses, "version_#   ", "'version_#  "),
       "zal_responses.txt line 1: the quote that opens its first word is not closed"},
  };
  for (const Case& c : cases) {
    InTempDir tmp;
    // Only small.map exists, so a case that names other.map or basin.csv stops at that name, while
    // the others get past the map name to the record they spoil.
    write_text("small.map", "#\n");
    write_text("zal_responses.txt", c.file);
    Harness h;
    EXPECT_EQ(stop_text([&] { read_answers(h.run); }), c.stop);
  }
}

}  // namespace
}  // namespace zal
