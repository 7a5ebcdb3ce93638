// zal run as a process, with the calls that copy new bytes into an existing
// watershed file traced or failed (the failing-calls library,
// support/failing_calls.h): the copy into a file with a second name, whose
// earlier bytes are kept beside it, and the copy of bytes held in the
// temporary folder into a file no temporary beside it can replace, whose
// earlier bytes are kept there. Each step of the copy is on the disk before
// the step that counts on it; a sync, a write or an open that fails, or a
// look at the file's name, stops the run with the system's reason and leaves
// the earlier file whole under every name.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/negative_slope_map.hpp"

namespace {

namespace fs = std::filesystem;
using testing_zal::failing;
using testing_zal::kHangSeconds;
using testing_zal::mask_dates;
using testing_zal::run_zal;
using testing_zal::RunResult;

const std::string kDemo = std::string(ZAL_EXAMPLES) + "/demo";
// Longer than the new watershed file, so that room for the new bytes is there
// already and the first write into the file is the copy's.
const std::string kEarlier = [] {
  std::string text;
  for (int k = 0; k < 10000; ++k) text += "an earlier watershed file, longer than the new one\n";
  return text;
}();
// A mode no new file gets (a new file is never executable), so that an
// earlier file taken for a new one shows, whatever the umask.
constexpr mode_t kEarlierMode = 0700;
const std::string kWriteStop = "error writing file new_shd.r2c: the disk may be full or the file not writable";

// How the run puts its new_shd.r2c in place of the earlier one.
enum class Layout {
  renamed,      // its temporary beside it renamed over it
  hard_linked,  // copied into it: it has a second name, kept.r2c
  held,         // copied into it from the temporary folder: a folder with a file in it stands at its temporary's name
};

const char* what(Layout layout) {
  return layout == Layout::renamed ? "renamed" : layout == Layout::hard_linked ? "hard-linked" : "held";
}

// A working folder of the demo with an earlier new_shd.r2c laid out for one
// of the layouts. Its temporary folder is tmp/, inside it, so that what a run
// leaves there is among the files the run leaves.
class Site {
 public:
  explicit Site(Layout layout) : layout_(layout), folder_(kDemo, {{"new_shd.r2c", kEarlier}}) {
    fs::permissions(folder_ / "new_shd.r2c", fs::perms(kEarlierMode));
    folder_.make_folder("tmp");
    if (layout == Layout::hard_linked) fs::create_hard_link(folder_ / "new_shd.r2c", folder_ / "kept.r2c");
    if (layout == Layout::held) {
      folder_.make_folder("new_shd.r2c.zal-tmp");
      folder_.put("new_shd.r2c.zal-tmp/x", "x\n");
    }
  }

  std::string path() const { return folder_.path(); }
  std::string temporaries() const { return path() + "/tmp"; }

  // The file's bytes set aside, with `ending`: its earlier bytes during the
  // copy (".zal-part", ".zal-kept"), or its new bytes held in the temporary
  // folder (".zal-tmp"), as the run names them: beside the file, or in the
  // temporary folder as zal-<device>-<inode>-1-new_shd.r2c, the device and
  // inode those of the working folder.
  std::string set_aside(const std::string& ending) const {
    if (layout_ != Layout::held) return "new_shd.r2c" + ending;
    struct stat st {};
    EXPECT_EQ(::stat(path().c_str(), &st), 0);
    return temporaries() + "/zal-" + std::to_string(st.st_dev) + "-" + std::to_string(st.st_ino) +
           "-1-new_shd.r2c" + ending;
  }
  // Its name in its folder, and the name its folder was opened with.
  std::string set_aside_leaf(const std::string& ending) const {
    return fs::path(set_aside(ending)).filename().string();
  }
  std::string kept_folder() const { return layout_ == Layout::held ? "tmp" : "."; }

  // A run with the failing-calls library set by `settings`: the answers of
  // the demo's responses file, no question asked.
  RunResult run(std::map<std::string, std::string> settings) const {
    std::map<std::string, std::string> env = failing(std::move(settings));
    env["TMPDIR"] = temporaries();
    return run_zal({.env = env, .folder = path(), .time_limit_seconds = kHangSeconds});
  }

  // What a clean run says on standard error: that the file was written in
  // place, for held bytes.
  std::string clean_notice() const {
    if (layout_ != Layout::held) return "";
    return "new_shd.r2c was written in place, its new bytes held in " + temporaries() +
           " until complete: the name of its temporary, new_shd.r2c.zal-tmp, is taken by a file that cannot be "
           "removed: Directory not empty\n";
  }

  mode_t mode() const {
    struct stat st {};
    EXPECT_EQ(::stat((folder_ / "new_shd.r2c").c_str(), &st), 0);
    return st.st_mode & 07777;
  }

  // What is wrong with the earlier file after a run that stopped; "" when
  // nothing: its bytes and mode under every name.
  std::string earlier_file_problems(const RunResult& r) const {
    std::string bad;
    if (!r.has("new_shd.r2c") || r.file("new_shd.r2c") != kEarlier)
      bad += "new_shd.r2c does not hold its earlier bytes\n";
    if (layout_ == Layout::hard_linked && (!r.has("kept.r2c") || r.file("kept.r2c") != kEarlier))
      bad += "kept.r2c does not hold its earlier bytes\n";
    if (mode() != kEarlierMode) bad += "new_shd.r2c lost its earlier mode\n";
    return bad;
  }

 private:
  Layout layout_;
  testing_zal::StagedFolder folder_;
};

// The temporaries and kept copies a run left, in its folder and in the
// temporary folder, one a line; "" when none.
std::string leftovers(const RunResult& r) {
  std::string left;
  for (const auto& [name, bytes] : r.files)
    for (const char* ending : {".zal-tmp", ".zal-part", ".zal-kept"})
      if (name.ends_with(ending)) left += name + " is left\n";
  return left;
}

// The calls of a trace, each as its words: the kind, then the names.
std::vector<std::vector<std::string>> calls_of(const std::string& trace) {
  std::vector<std::vector<std::string>> calls;
  std::istringstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    std::istringstream words(line);
    std::vector<std::string>& call = calls.emplace_back();
    for (std::string word; words >> word;) call.push_back(word);
  }
  return calls;
}

// Each step of the copy into new_shd.r2c is on the disk before the next one
// counts on it, as the trace of a clean run shows. The part copy of the
// earlier bytes is synced after its last byte and before it is named the kept
// copy; the kept copy's folder is synced after that rename, so that the name
// is on the disk too, before the file's first change (its room, a byte, its
// cut); the file is synced after its last change and before the kept copy is
// removed. A power cut at any instant leaves the earlier bytes whole under
// the kept name, or the file whole.
TEST(CopyPathFailures, EachStepOfTheCopyIsOnTheDiskBeforeTheNextCountsOnIt) {
  for (const Layout layout : {Layout::hard_linked, Layout::held}) {
    SCOPED_TRACE(what(layout));
    const Site site(layout);
    const RunResult r = site.run({{"ZAL_FAULT_TRACE", "zal_trace"}});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto calls = calls_of(r.has("zal_trace") ? r.file("zal_trace") : "");
    const std::string part = site.set_aside_leaf(".zal-part"), kept = site.set_aside_leaf(".zal-kept");
    const auto is = [&](std::size_t k, const std::string& kind, const std::string& name) {
      return calls[k].size() >= 2 && calls[k][0] == kind && calls[k][1] == name;
    };
    const auto changes = [&](std::size_t k, const std::string& name) {
      return is(k, "write", name) || is(k, "ftruncate", name) || is(k, "fallocate", name);
    };
    // The steps, as positions in the trace; npos where a step is missing.
    const std::size_t none = std::string::npos;
    std::size_t renamed = none, removed = none;
    std::size_t last_part_change = none, first_change = none, last_change = none;
    for (std::size_t k = 0; k < calls.size(); ++k) {
      if (calls[k] == std::vector<std::string>{"rename", part, kept}) renamed = k;
      if (is(k, "unlink", kept)) removed = k;
      if (changes(k, part)) last_part_change = k;
      if (changes(k, "new_shd.r2c")) {
        if (first_change == none) first_change = k;
        last_change = k;
      }
    }
    ASSERT_NE(renamed, none) << "no rename of " << part << " to " << kept;
    ASSERT_NE(removed, none) << "no removal of " << kept;
    ASSERT_NE(last_part_change, none) << "nothing written into " << part;
    ASSERT_NE(first_change, none) << "no change of new_shd.r2c";
    const auto synced_between = [&](const std::string& name, std::size_t after, std::size_t before) {
      for (std::size_t k = after + 1; k < before; ++k)
        if (is(k, "fsync", name)) return true;
      return false;
    };
    EXPECT_TRUE(synced_between(part, last_part_change, renamed))
        << "the part copy is not synced between its last change and its rename";
    EXPECT_TRUE(synced_between(site.kept_folder(), renamed, first_change))
        << "the kept copy's folder (" << site.kept_folder()
        << ") is not synced between the rename and the file's first change";
    EXPECT_TRUE(synced_between("new_shd.r2c", last_change, removed))
        << "new_shd.r2c is not synced between its last change and the kept copy's removal";
  }
}

// A sync of the copy that fails (a full disk or quota: the system may only
// find out at the sync that it has no room for the bytes written; an I/O
// error) stops the run with the system's reason: the earlier bytes were not
// kept (the part copy, or its new name), or the new ones are not on the disk
// and the earlier ones are written back. The earlier file is whole under
// every name, and no temporary or kept copy is left.
TEST(CopyPathFailures, AFailedSyncOfTheCopyStopsTheRunWithTheEarlierFileWhole) {
  struct Sync {
    const char* what;
    std::string (*file)(const Site& site);  // the file synced, as ZAL_FAULT_FILE
    bool keeps;                              // a sync of the kept copy, else of the file
  };
  const Sync syncs[] = {
      {"the part copy", [](const Site&) -> std::string { return "*new_shd.r2c.zal-part"; }, true},
      {"the kept copy's folder", [](const Site& site) { return site.kept_folder(); }, true},
      {"the file", [](const Site&) -> std::string { return "new_shd.r2c"; }, false},
  };
  struct Error {
    int error;
    const char* text;
  };
  const Error errors[] = {
      {ENOSPC, "No space left on device"}, {EDQUOT, "Disk quota exceeded"}, {EIO, "Input/output error"}};
  struct Job {
    Layout layout;
    const Sync* sync;
    const Error* error;
    std::string problems;
  };
  std::vector<Job> jobs;
  for (const Layout layout : {Layout::hard_linked, Layout::held})
    for (const Sync& sync : syncs)
      for (const Error& error : errors) jobs.push_back({layout, &sync, &error, {}});
  testing_zal::side_by_side(jobs.size(), [&](std::size_t j) {
    Job& job = jobs[j];
    const Site site(job.layout);
    const RunResult r = site.run({{"ZAL_FAULT_KIND", "fsync"},
                                  {"ZAL_FAULT_AT", "1"},
                                  {"ZAL_FAULT_ERRNO", std::to_string(job.error->error)},
                                  {"ZAL_FAULT_FILE", job.sync->file(site)}});
    const std::string why =
        job.sync->keeps
            ? "the earlier bytes of new_shd.r2c could not be kept in " + site.set_aside(".zal-kept") + ": " +
                  job.error->text
            : std::string("the new bytes of new_shd.r2c could not be written to the disk: ") + job.error->text +
                  "; its earlier bytes are back in place";
    std::string bad = site.earlier_file_problems(r) + leftovers(r);
    if (r.status != 1) bad += "exit status " + std::to_string(r.status) + "\n";
    if (r.err != why + "\n" + kWriteStop + "\n") bad += "standard error is not\n" + why + "\n" + kWriteStop + "\n";
    if (!bad.empty()) job.problems = bad + "standard error:\n" + r.err;
  });
  for (const Job& job : jobs)
    EXPECT_EQ(job.problems, "") << what(job.layout) << ": " << job.sync->what << " fails with " << job.error->text;
}

// A write that writes nothing and gives no error (a device that takes no
// byte) is a full disk: the run stops with that reason, whether the bytes were
// going to the temporary beside the file or in the temporary folder, to the
// part copy of the earlier bytes, or into the file itself during the copy,
// and the earlier file is whole under every name.
TEST(CopyPathFailures, AWriteThatTakesNoByteStopsTheRunAsAFullDisk) {
  struct Case {
    Layout layout;
    const char* file;                      // the write into it that takes no byte
    std::string (*why)(const Site& site);  // before the stop, on standard error
  };
  const Case cases[] = {
      {Layout::renamed, "new_shd.r2c.zal-tmp",
       [](const Site&) -> std::string {
         return "new_shd.r2c could not be written to its temporary new_shd.r2c.zal-tmp: No space left on device";
       }},
      {Layout::held, "*new_shd.r2c.zal-tmp",
       [](const Site& site) {
         return "the new bytes of new_shd.r2c could not be held in " + site.set_aside(".zal-tmp") +
                ": No space left on device";
       }},
      {Layout::hard_linked, "*new_shd.r2c.zal-part",
       [](const Site&) -> std::string {
         return "the earlier bytes of new_shd.r2c could not be kept in new_shd.r2c.zal-kept: No space left on device";
       }},
      {Layout::hard_linked, "new_shd.r2c",
       [](const Site&) -> std::string {
         return "the new bytes could not be copied into new_shd.r2c: No space left on device; its earlier bytes are "
                "back in place";
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(what(c.layout)) + ", a write into " + c.file);
    const Site site(c.layout);
    const RunResult r = site.run(
        {{"ZAL_FAULT_KIND", "write"}, {"ZAL_FAULT_AT", "1"}, {"ZAL_FAULT_MODE", "zero"}, {"ZAL_FAULT_FILE", c.file}});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, c.why(site) + "\n" + kWriteStop + "\n");
    EXPECT_EQ(site.earlier_file_problems(r), "");
    EXPECT_EQ(leftovers(r), "");
  }
}

// A look at the watershed file's name that fails (an I/O error) is never taken
// for "no file there": the run would then give the temporary that replaces the
// earlier file the mode of a new file, or make the file anew where it cannot
// be replaced and stop saying "File exists". Each look at new_shd.r2c of a
// clean run failed in turn: the run ends normally with the whole new file in
// place, keeping the earlier file's mode, or stops with a reason and leaves
// the earlier file as it was; it leaves no temporary or kept copy.
TEST(CopyPathFailures, AFailedLookAtTheWatershedFileIsNeverTakenForNoFile) {
  const RunResult good = run_zal({.fixture = kDemo, .time_limit_seconds = kHangSeconds});
  ASSERT_EQ(good.status, 0) << good.err;
  const std::string new_bytes = mask_dates(good.file("new_shd.r2c"));
  struct Job {
    Layout layout;
    long at;
    std::string problems;
  };
  std::vector<Job> jobs;
  for (const Layout layout : {Layout::renamed, Layout::hard_linked, Layout::held}) {
    const RunResult clean = Site(layout).run({{"ZAL_FAULT_COUNTS", "zal_counts"}, {"ZAL_FAULT_FILE", "new_shd.r2c"}});
    ASSERT_EQ(clean.status, 0) << what(layout) << ": " << clean.err;
    std::istringstream counts(clean.has("zal_counts") ? clean.file("zal_counts") : "");
    long looks = 0;
    for (std::string kind; counts >> kind;)
      if (kind == "stat") counts >> looks;
    EXPECT_GT(looks, 0) << what(layout) << ": the failing-calls library saw no look at new_shd.r2c";
    for (long at = 1; at <= looks; ++at) jobs.push_back({layout, at, {}});
  }
  testing_zal::side_by_side(jobs.size(), [&](std::size_t j) {
    Job& job = jobs[j];
    const Site site(job.layout);
    const RunResult r = site.run({{"ZAL_FAULT_KIND", "stat"},
                                  {"ZAL_FAULT_AT", std::to_string(job.at)},
                                  {"ZAL_FAULT_ERRNO", std::to_string(EIO)},
                                  {"ZAL_FAULT_FILE", "new_shd.r2c"}});
    std::string bad = leftovers(r);
    if (r.status == 0) {
      if (!r.has("new_shd.r2c") || mask_dates(r.file("new_shd.r2c")) != new_bytes)
        bad += "new_shd.r2c is not the new file\n";
      if (job.layout == Layout::hard_linked && (!r.has("kept.r2c") || r.file("kept.r2c") != r.file("new_shd.r2c")))
        bad += "kept.r2c does not hold the new file\n";
      if (site.mode() != kEarlierMode) bad += "new_shd.r2c lost its earlier mode\n";
      if (r.err != site.clean_notice()) bad += "standard error is not that of a clean run\n";
    } else if (r.status == 1) {
      bad += site.earlier_file_problems(r);
      if (r.err.empty()) bad += "no reason on standard error\n";
      if (r.err.find("File exists") != std::string::npos) bad += "standard error says \"File exists\"\n";
    } else {
      bad += "exit status " + std::to_string(r.status) + "\n";
    }
    if (!bad.empty()) job.problems = bad + "standard error:\n" + r.err;
  });
  for (const Job& job : jobs)
    EXPECT_EQ(job.problems, "") << what(job.layout) << ": look " << job.at << " at new_shd.r2c fails";
}

// Out of descriptors, the temporary beside the watershed file cannot be made,
// and then the earlier file cannot be opened to copy the new bytes into it
// from the temporary folder either: the run stops at the file's open giving
// both reasons, and leaves the earlier file as it was.
TEST(CopyPathFailures, OutOfDescriptorsTheStopGivesBothOpensThatFailed) {
  // Which of the opens for writing of the names that end in new_shd.r2c makes
  // the temporary, as the trace of a clean run shows.
  long at = 0;
  {
    const RunResult clean =
        Site(Layout::renamed).run({{"ZAL_FAULT_TRACE", "zal_trace"}, {"ZAL_FAULT_FILE", "*new_shd.r2c"}});
    ASSERT_EQ(clean.status, 0) << clean.err;
    long opens = 0;
    for (const auto& call : calls_of(clean.has("zal_trace") ? clean.file("zal_trace") : "")) {
      if (call.empty() || call[0] != "open_write") continue;
      ++opens;
      if (call.size() == 2 && call[1] == "new_shd.r2c.zal-tmp" && at == 0) at = opens;
    }
  }
  ASSERT_GT(at, 0) << "no open of new_shd.r2c.zal-tmp in a clean run";
  const Site site(Layout::renamed);
  const RunResult r = site.run({{"ZAL_FAULT_KIND", "open_write"},
                                {"ZAL_FAULT_AT", std::to_string(at)},
                                {"ZAL_FAULT_MODE", "onwards"},
                                {"ZAL_FAULT_ERRNO", std::to_string(EMFILE)},
                                {"ZAL_FAULT_FILE", "*new_shd.r2c"}});
  const std::string stop = "cannot write new_shd.r2c: its temporary new_shd.r2c.zal-tmp cannot be made: Too many open "
                           "files; and new_shd.r2c could not be opened to copy the new bytes into it: Too many open "
                           "files";
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, stop + "\n");
  const std::vector<std::string> lines = r.lines();
  EXPECT_EQ(lines.empty() ? "" : lines.back(), stop);
  EXPECT_EQ(site.earlier_file_problems(r), "");
  EXPECT_EQ(leftovers(r), "");

  // Out of descriptors at the first open of the file, the look at whether it
  // may be written: it is never taken for a file that may not be written, and
  // so written in place, where the stop at the question on negative slopes
  // that comes after would leave it cut. The run stops at the file's open.
  const Site slope(Layout::renamed);
  testing_zal::write_text(slope.path() + "/demo.map", testing_zal::map_with_a_negative_slope());
  const RunResult first = slope.run({{"ZAL_FAULT_KIND", "open_write"},
                                     {"ZAL_FAULT_AT", "1"},
                                     {"ZAL_FAULT_ERRNO", std::to_string(EMFILE)},
                                     {"ZAL_FAULT_FILE", "new_shd.r2c"}});
  EXPECT_EQ(first.status, 1);
  EXPECT_EQ(first.err.rfind("new_shd.r2c could not be opened for writing: Too many open files\n", 0), 0) << first.err;
  EXPECT_EQ(slope.earlier_file_problems(first), "");
  EXPECT_EQ(leftovers(first), "");
}

}  // namespace
