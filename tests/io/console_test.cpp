// Console prompts and pauses: what shows on the screen and what they read.
#include <gtest/gtest.h>

#include <sstream>

#include "io/console.hpp"

namespace {

// A prompt stays on its line and takes exactly one line of input; a pause is
// a record of its own. At the end of input both go on.
TEST(Console, PromptStaysOnItsLineAndReadsOneLine) {
  std::istringstream in("ignored text\nnext\n");
  std::ostringstream out;
  recio::Console con(in, out);
  con.prompt(" hit enter to continue");
  con.say("after");
  EXPECT_EQ(out.str(), " hit enter to continue after\n");
  std::string rest;
  std::getline(in, rest);
  EXPECT_EQ(rest, "next");

  std::istringstream empty("");
  std::ostringstream out2;
  recio::Console eof(empty, out2);
  eof.prompt("snowcap set to <8850 - hit enter to continue");
  eof.pause("hit enter to continue");
  EXPECT_EQ(out2.str(), "snowcap set to <8850 - hit enter to continue hit enter to continue\n");
}

}  // namespace
