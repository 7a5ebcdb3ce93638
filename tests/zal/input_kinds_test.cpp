// What stands at an input's name, across every input of a whole run: a name
// that leads to no regular file (a folder, a FIFO no one writes, a device)
// stops the run at once naming the file, or gives the override file's
// warning; a UTF-8 byte-order mark before any input's text changes nothing
// the run writes or says; a huge file of one endless line stops naming the
// file and the line with bounded memory.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <map>
#include <stdexcept>
#include <string>

#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using testing_zal::kHangSeconds;
using testing_zal::mask_dates;
using testing_zal::read_file;
using testing_zal::replaced;
using testing_zal::run_zal;
using testing_zal::RunResult;
using testing_zal::RunSpec;

const std::string kNcaDem = std::string(ZAL_FIXTURES) + "/nca_dem";
const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";
const std::string kMark = "\xEF\xBB\xBF";

#if defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kSmallMemory = 0;  // the sanitizer's shadow takes terabytes of address space
constexpr std::size_t kLargeMemory = 0;
#else
constexpr std::size_t kSmallMemory = std::size_t{256} << 20;
constexpr std::size_t kLargeMemory = std::size_t{1} << 30;
#endif

// One of the run's inputs, with the fixture and the files around it.
struct Input {
  std::string name;
  std::string fixture;
  std::map<std::string, std::string> files{};
};

// The nca_dem basin with a parameter file named in its answers (the reader
// that opens it first stops a run with a parameter file it cannot read).
std::map<std::string, std::string> nca_dem_with_par() {
  return {{"zal_responses.txt", replaced(read_file(kNcaDem + "/zal_responses.txt"), "par_file_name                 na",
                                         "par_file_name                 basin.par")}};
}

// The demo with its parameter file in an optimisation run (ddsflg 1), which
// reads ddsflg_override.txt when it is there.
std::map<std::string, std::string> demo_optimising(const std::string& override_text) {
  std::map<std::string, std::string> files = {
      {"zal_responses.txt", replaced(read_file(kDemo + "/zal_responses.txt"), "par_file_name                 na      ",
                                     "par_file_name                 demo.csv")},
      {"demo.csv", replaced(read_file(std::string(ZAL_FIXTURES) + "/params/demo.csv"), ":ddsflg,             0",
                            ":ddsflg,             1")}};
  if (!override_text.empty()) files["ddsflg_override.txt"] = override_text;
  return files;
}

// A folder of its own, kept by run_zal (RunSpec::folder) and removed here,
// without the input the case puts in its place.
struct Folder : testing_zal::StagedFolder {
  explicit Folder(const Input& input) : StagedFolder(input.fixture, input.files) { remove(input.name); }
};

TEST(InputKinds, AnInputThatIsNoRegularFileStopsAtOnceNamingIt) {
  const Input inputs[] = {
      {"basin.map", kNcaDem},        {"zal_responses.txt", kNcaDem},        {"basin.par", kNcaDem, nca_dem_with_par()},
      {"nca.r2s", kNcaDem},          {"dem.r2s", kNcaDem},                  {"class_combine.csv", kNcaDem},
      {"class_combine.txt", kNcaDem}, {"ddsflg_override.txt", kDemo, demo_optimising("")},
  };
  struct Kind {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Kind kinds[] = {
      {"a folder", [](const fs::path& at) { fs::create_directory(at); }},
      {"a FIFO without a writer", [](const fs::path& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); }},
      {"a link to /dev/zero", [](const fs::path& at) { fs::create_symlink("/dev/zero", at); }},
      {"a link to /dev/urandom", [](const fs::path& at) { fs::create_symlink("/dev/urandom", at); }},
  };
  for (const Input& input : inputs) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(input.name + " is " + kind.what);
      Folder dir(input);
      kind.make(dir / input.name);
      // A run that waited for the FIFO's writer, or read the devices on
      // without end, would be killed at the hang limit.
      const RunResult r = run_zal(
          {.address_space_limit = kSmallMemory, .folder = dir.path(), .time_limit_seconds = kHangSeconds});
      EXPECT_FALSE(r.timed_out);
      if (input.name == "ddsflg_override.txt") {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("\n ddsflg_override.txt: no whole number could be read from it; ddsflg stays 1\n"),
                  std::string::npos)
            << r.out;
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find("cannot read " + input.name + ": it is not a regular file\n"), std::string::npos)
            << r.err;
      }
    }
  }
}

// The files of the run's folder but `input`, their dates masked.
std::map<std::string, std::string> outputs(const RunResult& r, const std::string& input) {
  std::map<std::string, std::string> files;
  for (const auto& [name, bytes] : r.files)
    if (name != input) files[name] = mask_dates(bytes);
  return files;
}


// A name that leads nowhere (a link to nothing, or links in a loop) at an
// input the run reads only when it is there is no input: the run goes as
// without the file, never ends in an internal error.
TEST(InputKinds, ALinkThatLeadsNowhereIsAnAbsentInput) {
  for (const std::string name : {"nca.r2s", "dem.r2s", "class_combine.csv"}) {
    const auto run_with = [&](const std::function<void(const fs::path&)>& make) {
      testing_zal::StagedFolder dir(kNcaDem, {});
      dir.remove(name);
      make(dir / name);
      RunResult r = run_zal({.folder = dir.path(), .time_limit_seconds = kHangSeconds});
      r.files.erase(name);
      return r;
    };
    const RunResult absent = run_with([](const fs::path&) {});
    ASSERT_EQ(absent.status, 0) << absent.err;
    const std::function<void(const fs::path&)> links[] = {
        [](const fs::path& at) { fs::create_symlink("nothing_here", at); },
        [](const fs::path& at) { fs::create_symlink(at.filename(), at); },
    };
    for (const auto& make : links) {
      SCOPED_TRACE(name);
      const RunResult r = run_with(make);
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.out, absent.out);
      EXPECT_EQ(outputs(r, name), outputs(absent, name));
    }
  }
}

// The run with `input` as it stands, and with a byte-order mark put before
// its text: the same console and the same outputs.
TEST(InputKinds, AByteOrderMarkBeforeAnInputChangesNothing) {
  const std::string csv = "legend,2\na,b,old,new,name\nx,y,1,1,trees\nx,y,2,1,more_trees\nx,y,3,2,water\n"
                          "x,y,4,3,impervious\n";
  const std::string txt = "1 1 trees\n2 1 more_trees\n3 2 water\n4 3 impervious\n";
  const Input inputs[] = {
      {"basin.map", kNcaDem},
      {"zal_responses.txt", kNcaDem},
      {"nca.r2s", kNcaDem},
      {"dem.r2s", kNcaDem},
      {"class_combine.csv", kNcaDem, {{"class_combine.csv", csv}}},
      {"class_combine.txt", kNcaDem, {{"class_combine.txt", txt}}},
      {"demo.csv", kDemo, demo_optimising("")},
      {"ddsflg_override.txt", kDemo, demo_optimising("0\n")},
  };
  for (const Input& input : inputs) {
    SCOPED_TRACE(input.name);
    RunSpec plain{.fixture = input.fixture, .files = input.files, .time_limit_seconds = kHangSeconds};
    const std::string text = plain.files.count(input.name) ? plain.files[input.name]
                                                           : read_file(input.fixture + "/" + input.name);
    plain.files[input.name] = text;
    RunSpec marked = plain;
    marked.files[input.name] = kMark + text;
    const RunResult a = run_zal(plain), b = run_zal(marked);
    EXPECT_EQ(a.status, 0) << a.err;
    EXPECT_EQ(b.status, 0) << b.err;
    EXPECT_EQ(b.out, a.out);
    EXPECT_EQ(b.err, a.err);
    EXPECT_EQ(outputs(b, input.name), outputs(a, input.name));
  }
}

// A file of 2 GiB of NUL bytes, made sparse, at an input's name: one line far
// longer than any line an input may hold.
TEST(InputKinds, AHugeFileOfOneLineStopsNamingTheFileAndLineWithBoundedMemory) {
  struct Case {
    Input input;
    std::string stop;
  };
  const Case cases[] = {
      {{"basin.map", kNcaDem}, "file basin.map, line 1: the line is longer than 256 MiB"},
      {{"class_combine.csv", kNcaDem}, "file class_combine.csv, line 1: the line is longer than 256 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input.name);
    Folder dir(c.input);
    const int fd = ::open((dir / c.input.name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    const bool sparse = ::ftruncate(fd, off_t{2} << 30) == 0;
    ::close(fd);
    if (!sparse) GTEST_SKIP() << "the file system cannot hold a sparse file of 2 GiB";
    const RunResult r =
        run_zal({.address_space_limit = kLargeMemory, .folder = dir.path(), .time_limit_seconds = kHangSeconds});
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.stop + ", the longest line an input may hold\n"), std::string::npos) << r.err;
  }
}

}  // namespace
