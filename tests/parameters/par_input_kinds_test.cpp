// The parameter readers' files: a name that leads to no regular file (a
// folder, a FIFO no one writes, a device) stops the reader at once naming the
// file, one that cannot be opened names the system's reason; a UTF-8
// byte-order mark before the text reads as if absent.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <climits>
#include <filesystem>
#include <functional>
#include <string>

#include "parameters/legacy_par.hpp"
#include "parameters/par_run.hpp"
#include "parameters/snow_curves.hpp"

namespace {

namespace fs = std::filesystem;
using testing_zal::write_text;

const std::string kMark = "\xEF\xBB\xBF";

// The stop `read` ends with; an empty one when it returns.
recio::StopRun stop_of(const std::function<void()>& read) {
  try {
    read();
  } catch (const recio::StopRun& s) {
    return s;
  }
  return {};
}

// Each reader on the file `name` in the current folder.
struct Reader {
  const char* what;
  const char* name;
  std::function<recio::StopRun()> read;
};

TEST(ParInputKinds, AFileThatIsNoRegularFileStopsTheReaderNamingIt) {
  const std::function<void(const char*)> kinds[] = {
      [](const char* at) { fs::create_directory(at); },
      [](const char* at) { ASSERT_EQ(::mkfifo(at, 0600), 0); },
      [](const char* at) { fs::create_symlink("/dev/zero", at); },
      [](const char* at) { fs::create_symlink("/dev/urandom", at); },
  };
  for (const auto& make : kinds) {
    {
      testing_zal::ParRun r(testing_zal::demo_par());
      fs::remove("demo.csv");
      make("demo.csv");
      const recio::StopRun s = stop_of([&] { zal::read_par_parser(r.h.s, r.h.con, r.h.ch, 32, 2); });
      EXPECT_EQ(s.text, " Program aborted in read_par_parser @ 289");
      EXPECT_EQ(s.reason, "cannot read demo.csv: it is not a regular file");
    }
    {
      testing_zal::LegacyStore t;
      make("basin.par");
      t.s.fln_at(5) = "basin.par";
      const recio::StopRun s = stop_of([&] { zal::read_par(t.s, t.h.con, t.h.ch, 30, 5); });
      EXPECT_EQ(s.text, " Program aborted in read_par_10 @ ~104");
      EXPECT_EQ(s.reason, "cannot read basin.par: it is not a regular file");
    }
    {
      testing_zal::LegacyStore t;
      t.s.classcount = 2;
      make("basin.sdc");
      t.s.fln_at(13) = "basin.sdc";
      const recio::StopRun s = stop_of([&] { zal::rdsdc(t.s, t.h.con, t.h.ch); });
      EXPECT_EQ(s.text, "Program aborted in rdsdc @ 40");
      EXPECT_EQ(s.reason, "cannot read basin.sdc: it is not a regular file");
    }
  }
}

// A name longer than a file name may be (NAME_MAX + 4 bytes) is no missing
// file: the reader tries to open it and names the system's reason.
TEST(ParInputKinds, ANameThatCannotBeOpenedStopsTheReaderWithTheSystemsReason) {
  const std::string too_long = " could not be opened for reading: File name too long";
  {
    const std::string name = std::string(NAME_MAX, 'p') + ".csv";
    testing_zal::ParRun r(testing_zal::demo_par());
    r.h.s.fln_at(2) = name;
    const recio::StopRun s = stop_of([&] { zal::read_par_parser(r.h.s, r.h.con, r.h.ch, 32, 2); });
    EXPECT_EQ(s.text, " Program aborted in read_par_parser @ 289");
    EXPECT_EQ(s.reason, "parameter file " + name + too_long);
  }
  {
    const std::string name = std::string(NAME_MAX, 'p') + ".par";
    testing_zal::LegacyStore t;
    t.s.fln_at(5) = name;
    const recio::StopRun s = stop_of([&] { zal::read_par(t.s, t.h.con, t.h.ch, 30, 5); });
    EXPECT_EQ(s.text, " Program aborted in read_par_10 @ ~104");
    EXPECT_EQ(s.reason, "parameter file " + name + too_long);
  }
  {
    const std::string name = std::string(NAME_MAX, 's') + ".sdc";
    testing_zal::LegacyStore t;
    t.s.classcount = 2;
    t.s.fln_at(13) = name;
    const recio::StopRun s = stop_of([&] { zal::rdsdc(t.s, t.h.con, t.h.ch); });
    EXPECT_EQ(s.text, "Program aborted in rdsdc @ 40");
    EXPECT_EQ(s.reason, "snow depletion curve file " + name + too_long);
  }
}

TEST(ParInputKinds, AByteOrderMarkBeforeTheTextReadsAsIfAbsent) {
  // The first line is a comment ("#" first) only without the mark's bytes
  // before it: the readers keep the comments, and the run log shows what
  // they read.
  const auto comments = [](const zal::ParamStore& p) {
    return std::to_string(p.par_comment_count) + "|" + std::string(p.parfilecomment[1].view());
  };
  const auto keyword_log = [&](const std::string& text) {
    testing_zal::ParRun r(text);
    EXPECT_EQ(r.read(), "");
    return comments(r.p()) + "|" + r.log();
  };
  const std::string par = testing_zal::demo_par();
  EXPECT_EQ(keyword_log(kMark + par), keyword_log(par));

  // The positional reader: every value stands at its line and columns.
  const auto positional_log = [&](bool marked) {
    testing_zal::LegacyStore t;
    if (marked) t.lines.front() = kMark + t.lines.front();
    EXPECT_EQ(t.read_par(), "");
    std::string log = comments(t.s.par);
    for (const std::string& line : t.run_log()) log += "|" + line;
    return log;
  };
  EXPECT_EQ(positional_log(true), positional_log(false));

  // The snow curves: a title line, then fixed columns.
  const auto curves = [](bool marked) {
    testing_zal::LegacyStore t;
    t.s.classcount = 2;
    t.s.fln_at(13) = "basin.sdc";
    write_text("basin.sdc", (marked ? kMark : "") +
                                testing_zal::read_file(std::string(ZAL_FIXTURES) + "/legacy/basin.sdc"));
    EXPECT_EQ(testing_zal::stop_text([&] { zal::rdsdc(t.s, t.h.con, t.h.ch); }), "");
    return t.h.out.str() + "|" + std::to_string(t.s.par.sdcd(2, 2)) + "|" + std::to_string(t.s.par.sdcsca(2, 2));
  };
  EXPECT_EQ(curves(true), curves(false));
}

}  // namespace
