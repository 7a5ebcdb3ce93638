// Input text as messages show it: control bytes escaped as \xNN, every other
// byte as it is.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "io/shown_text.hpp"

namespace {

TEST(ShownText, EscapesControlBytesAndDelOnly) {
  struct Case {
    std::string bytes, shown;
  };
  const Case cases[] = {
      {"basin.map", "basin.map"},
      {"", ""},
      {"\x1b[2J", "\\x1b[2J"},
      {"a\x07z\x7f", "a\\x07z\\x7f"},
      {std::string("\0\r\n\x1f", 4), "\\x00\\x0d\\x0a\\x1f"},
      // Tab, blank, tilde and the bytes from 0x80 up (UTF-8 letters among them) pass.
      {"a\tb ~", "a\tb ~"},
      {"Gen\xc3\xa8ve \x80\xff", "Gen\xc3\xa8ve \x80\xff"},
  };
  for (const Case& c : cases) EXPECT_EQ(recio::shown_text(c.bytes), c.shown) << c.shown;
}

// The console and standard error take whole records, some of several lines:
// their line feeds stay, every other control byte is escaped.
TEST(ShownText, WrittenTextKeepsItsLineFeeds) {
  std::ostringstream out;
  recio::write_shown(out, "file:a\x1b[2J\n\x07next\tline\x7f\n");
  EXPECT_EQ(out.str(), "file:a\\x1b[2J\n\\x07next\tline\\x7f\n");
}

}  // namespace
