// Putting a finished output in place of a file with other hard links: the
// old bytes stay whole under every name until the new ones are in, whatever
// fails and whatever signal comes meanwhile.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <set>
#include <span>
#include <sstream>
#include <thread>
#include <utility>
#include <vector>

#include "io/ending_signals.hpp"
#include "io/placement.hpp"
#include "support/failing_calls.h"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_zal::InTempDir;
using testing_zal::kHangSeconds;
using testing_zal::read_file;
using testing_zal::write_text;
namespace fs = std::filesystem;

std::set<std::string> files_here() {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(".")) names.insert(e.path().filename().string());
  return names;
}

// out.r2c holding `old`, with a second name, other.r2c.
void linked_output(const std::string& old) {
  write_text("out.r2c", old);
  fs::create_hard_link("out.r2c", "other.r2c");
}

// A file of the working folder.
recio::Place here(const std::string& name) { return {AT_FDCWD, name, name}; }

// Puts out.r2c.zal-tmp in place of out.r2c, which is opened and locked then.
std::string put_in_place(std::span<char> buffer, std::ostream& notices) {
  recio::Descriptor file;
  return recio::put_in_place(here("out.r2c.zal-tmp"), here("out.r2c"), file, buffer, notices).why;
}

// Copies held-out.r2c.zal-tmp into out.r2c (opened and locked first, when
// there is one), keeping its earlier bytes in held-out.r2c.zal-kept meanwhile.
std::string copy_in_place(std::span<char> buffer, std::ostream& notices) {
  recio::Descriptor file = recio::open_for_copy(here("out.r2c"));
  return recio::copy_in_place(here("held-out.r2c.zal-tmp"), here("out.r2c"), file,
                              {here("held-out.r2c.zal-part"), here("held-out.r2c.zal-kept")}, buffer, notices)
      .why;
}

TEST(Placement, AFailedCopyIntoAHardLinkedFileLeavesItsEarlierBytes) {
  struct Case {
    const char* what;
    void (*make)();
    std::string why;
    std::set<std::string> left;  // besides out.r2c and other.r2c
    std::string bytes = "old\n";  // what out.r2c holds afterwards
  };
  const Case cases[] = {
      // The file grows to the temporary's size before the read fails: the
      // earlier bytes are written back and the file is cut to them again.
      {"the temporary cannot be read",
       [] { fs::create_directory("out.r2c.zal-tmp"); },
       "the new bytes could not be copied into out.r2c: Is a directory; its earlier bytes are back in place",
       {"out.r2c.zal-tmp"}},
      // It may hold the only whole copy of an earlier file: it stays as it is.
      {"a kept copy of an earlier run in the way",
       [] {
         write_text("out.r2c.zal-tmp", "new\n");
         write_text("out.r2c.zal-kept", "kept by an earlier run\n");
       },
       "out.r2c.zal-kept is in the way of the copy of the earlier bytes of out.r2c: it may hold them from a copy "
       "that did not end; move it away and run again",
       {"out.r2c.zal-kept"}},
      // Another process empties the file while its earlier bytes are read:
      // they cannot be kept whole, so no new byte is written into it.
      {"the file changed while its earlier bytes are kept",
       [] {
         write_text("out.r2c.zal-tmp", "new\n");
         zal_fault_arm_mode("read", 1, 0, "out.r2c", ZAL_FAULT_CUT);
       },
       "the earlier bytes of out.r2c could not be kept in out.r2c.zal-kept: the file changed while they were copied",
       {},
       ""},
  };
  for (const Case& c : cases) {
    InTempDir tmp;
    linked_output("old\n");
    c.make();
    std::vector<char> buffer(1 << 16);
    std::ostringstream notices;
    EXPECT_EQ(put_in_place(buffer, notices), c.why) << c.what;
    zal_fault_disarm();
    EXPECT_EQ(read_file("out.r2c"), c.bytes) << c.what;
    EXPECT_TRUE(fs::equivalent("out.r2c", "other.r2c")) << c.what;
    std::set<std::string> left{"out.r2c", "other.r2c"};
    left.insert(c.left.begin(), c.left.end());
    EXPECT_EQ(files_here(), left) << c.what;
    if (c.left.count("out.r2c.zal-kept")) {
      EXPECT_EQ(read_file("out.r2c.zal-kept"), "kept by an earlier run\n");
    }
  }
}

// When the earlier bytes cannot be written back either, the kept copy is all
// that holds them: it stays, and the reason names it.
TEST(Placement, EarlierBytesThatCannotBeWrittenBackStayInTheKeptCopyAndAreNamed) {
  struct Case {
    const char* what;
    bool new_bytes_readable;  // else the temporary is a folder, whose read fails
    const char* kind;
    long at;
    int error;
    zal_fault_mode mode;
    std::string why;
    std::set<std::string> left;  // besides out.r2c, other.r2c and out.r2c.zal-kept
  };
  const Case cases[] = {
      // The read of the new bytes fails; the first write to out.r2c is then
      // that of its earlier bytes.
      {"the write back fails", false, "write", 1, ENOSPC, ZAL_FAULT_ONCE,
       "the new bytes could not be copied into out.r2c: Is a directory; its earlier bytes could not be written "
       "back (No space left on device): they are kept in out.r2c.zal-kept",
       {"out.r2c.zal-tmp"}},  // a folder is no temporary to remove
      // Every sync of out.r2c fails: the one after the new bytes, and the
      // one after the earlier bytes were written back.
      {"every sync fails", true, "fsync", 1, EIO, ZAL_FAULT_ONWARDS,
       "the new bytes of out.r2c could not be written to the disk: Input/output error; its earlier bytes could not "
       "be written back (Input/output error): they are kept in out.r2c.zal-kept",
       {}},
  };
  for (const Case& c : cases) {
    InTempDir tmp;
    linked_output("old\n");
    if (c.new_bytes_readable)
      write_text("out.r2c.zal-tmp", "new\n");
    else
      fs::create_directory("out.r2c.zal-tmp");
    std::vector<char> buffer(1 << 16);
    std::ostringstream notices;
    zal_fault_arm_mode(c.kind, c.at, c.error, "out.r2c", c.mode);
    const std::string why = put_in_place(buffer, notices);
    zal_fault_disarm();
    EXPECT_EQ(why, c.why) << c.what;
    EXPECT_EQ(read_file("out.r2c.zal-kept"), "old\n") << c.what;
    EXPECT_TRUE(fs::equivalent("out.r2c", "other.r2c")) << c.what;
    std::set<std::string> left{"out.r2c", "other.r2c", "out.r2c.zal-kept"};
    left.insert(c.left.begin(), c.left.end());
    EXPECT_EQ(files_here(), left) << c.what;
  }
}

// A write cut short while the new bytes are copied in goes on from where it
// stopped: no byte is written twice.
TEST(Placement, AShortWriteDuringTheCopyIntoAHardLinkedFileGoesOn) {
  InTempDir tmp;
  linked_output("old bytes, longer than the new ones\n");
  write_text("out.r2c.zal-tmp", "the new bytes\n");
  std::vector<char> buffer(1 << 16);
  std::ostringstream notices;
  zal_fault_arm_mode("write", 1, 0, "out.r2c", ZAL_FAULT_SHORT);
  const std::string why = put_in_place(buffer, notices);
  const long writes = zal_fault_count("write");
  zal_fault_disarm();
  EXPECT_EQ(why, "");
  EXPECT_EQ(writes, 2) << "the write cut short and one for the rest";
  EXPECT_EQ(read_file("out.r2c"), "the new bytes\n");
  EXPECT_TRUE(fs::equivalent("out.r2c", "other.r2c"));
  EXPECT_EQ(files_here(), (std::set<std::string>{"out.r2c", "other.r2c"}));
}

// A new file whose bytes cannot all be copied in from the temporary folder
// (a full disk at its first write or halfway, a failed close) is removed
// again: no empty or half file is left at its name, nor the temporary.
TEST(Placement, ANewFileWhoseCopyFailsIsNotLeftAtItsName) {
  struct Case {
    const char* what;
    const char* kind;
    long at;
  };
  const Case cases[] = {
      {"the first write fails", "write", 1},
      {"a write halfway fails", "write", 2},
      {"the close fails", "close", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InTempDir tmp;
    write_text("held-out.r2c.zal-tmp", "the new bytes\n");
    std::vector<char> buffer(4);  // a write of 4 bytes at a time
    std::ostringstream notices;
    zal_fault_arm(c.kind, c.at, ENOSPC, "out.r2c");
    const std::string why = copy_in_place(buffer, notices);
    zal_fault_disarm();
    EXPECT_EQ(why, "the new bytes could not be copied into out.r2c: No space left on device");
    EXPECT_EQ(notices.str(), "");
    EXPECT_TRUE(files_here().empty());
  }
}

// The new bytes come through a pipe at the temporary's name, so that the copy
// waits halfway for the rest while an ending signal is sent. The signal must
// wait for the end of the copy: the file then holds the whole new file under
// both names, and the process ends by that signal. So for the copy into a
// file with another hard link, and for the copy of bytes held in the
// temporary folder into their file.
TEST(Placement, AnEndingSignalDuringTheCopyIntoAFileWaitsForItsEnd) {
  const std::string first(4096, 'n'), rest(4096, 'm');
  struct Copy {
    const char* what;
    const char* temporary;
    std::string (*copy)(std::span<char> buffer, std::ostream& notices);
  };
  const Copy copies[] = {
      {"into a hard-linked file", "out.r2c.zal-tmp", put_in_place},
      {"from the temporary folder", "held-out.r2c.zal-tmp", copy_in_place},
  };
  for (const Copy& copy : copies) {
    for (const int signal : recio::ending_signals()) {
      SCOPED_TRACE(std::string(copy.what) + ", " + strsignal(signal));
      InTempDir tmp;
      linked_output(std::string(1 << 16, 'o'));
      ASSERT_EQ(::mkfifo(copy.temporary, 0600), 0);
      const pid_t pid = ::fork();
      ASSERT_GE(pid, 0);
      if (pid == 0) {
        const rlimit no_core{0, 0};
        ::setrlimit(RLIMIT_CORE, &no_core);
        // Each signal at its default action, whatever the test command was
        // started with (a signal ignored from the start stays ignored) and
        // whatever handler the sanitizer build has.
        for (const int each : recio::ending_signals()) std::signal(each, SIG_DFL);
        std::vector<char> buffer(1 << 16);
        std::ostringstream notices;
        ::_exit(copy.copy(buffer, notices).empty() ? 0 : 3);
      }
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
      const auto waiting = [&] { return std::chrono::steady_clock::now() < deadline; };
      int pipe = -1;
      while (pipe < 0 && waiting()) {
        pipe = ::open(copy.temporary, O_WRONLY | O_NONBLOCK | O_CLOEXEC);  // once the copy reads it
        if (pipe < 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      ASSERT_GE(pipe, 0);
      ASSERT_EQ(::fcntl(pipe, F_SETFL, 0), 0);
      ASSERT_EQ(::write(pipe, first.data(), first.size()), static_cast<ssize_t>(first.size()));
      // Halfway: the first part is in the file, the copy waits for the rest.
      while (read_file("other.r2c").compare(0, first.size(), first) != 0 && waiting())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_EQ(::kill(pid, signal), 0);
      // Unread if the signal ended the copy: the pipe then has no reader left.
      const auto ignored_pipe = std::signal(SIGPIPE, SIG_IGN);
      (void)::write(pipe, rest.data(), rest.size());
      std::signal(SIGPIPE, ignored_pipe);
      ::close(pipe);

      int status = 0;
      ASSERT_EQ(::waitpid(pid, &status, 0), pid);
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "wait status " << status;
      EXPECT_TRUE(read_file("out.r2c") == first + rest);
      EXPECT_TRUE(fs::equivalent("out.r2c", "other.r2c"));
      EXPECT_EQ(files_here(), (std::set<std::string>{"out.r2c", "other.r2c"}));
    }
  }
}

// A process killed beyond catching (the memory killer, a power cut) at any
// call of a copy into a file leaves a kept copy that holds the whole earlier
// file, or none: the file then holds its whole earlier bytes or its whole new
// ones. Where a kept copy is left, copying it back over the file, as the
// README says, gives the earlier file byte for byte under both names. The
// buffer is small, so that the copies of both the earlier and the new bytes
// take several calls each; the new file is shorter, then longer.
TEST(Placement, AKillAtAnyCallOfTheCopyLeavesAWholeKeptCopyOrNone) {
  const std::string longer = "the earlier bytes: more than four buffers of sixteen bytes and a line\n";
  const std::string shorter = "three buffers of sixteen and more\n";
  struct Copy {
    const char* what;
    const char* temporary;
    const char* kept;
    std::string (*copy)(std::span<char> buffer, std::ostream& notices);
  };
  const Copy copies[] = {
      {"into a hard-linked file", "out.r2c.zal-tmp", "out.r2c.zal-kept", put_in_place},
      {"from the temporary folder", "held-out.r2c.zal-tmp", "held-out.r2c.zal-kept", copy_in_place},
  };
  const std::pair<std::string, std::string> files[] = {{longer, shorter}, {shorter, longer}};
  for (const Copy& copy : copies) {
    for (const auto& [earlier, later] : files) {
      int killed_with_a_kept_copy = 0;
      for (long at = 1;; ++at) {
        SCOPED_TRACE(std::string(copy.what) + ", " + std::to_string(earlier.size()) + " earlier bytes, killed at call " +
                     std::to_string(at));
        ASSERT_LT(at, 1000) << "the copy makes no end of calls";
        InTempDir tmp;
        linked_output(earlier);
        write_text(copy.temporary, later);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
          zal_fault_arm_mode("any", at, 0, "*out.r2c", ZAL_FAULT_KILL);
          std::vector<char> buffer(16);
          std::ostringstream notices;
          ::_exit(copy.copy(buffer, notices).empty() ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(fs::equivalent("out.r2c", "other.r2c"));
        if (WIFEXITED(status)) {
          // Past the copy's last call: it ended as it does unharmed.
          EXPECT_EQ(WEXITSTATUS(status), 0);
          EXPECT_EQ(read_file("out.r2c"), later);
          EXPECT_FALSE(fs::exists(copy.kept));
          break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "wait status " << status;
        const std::string now = read_file("out.r2c");
        if (!fs::exists(copy.kept)) {
          EXPECT_TRUE(now == earlier || now == later) << now;
          continue;
        }
        ++killed_with_a_kept_copy;
        EXPECT_EQ(read_file(copy.kept), earlier);
        write_text("out.r2c", read_file(copy.kept));
        EXPECT_EQ(read_file("other.r2c"), earlier);
      }
      EXPECT_GE(killed_with_a_kept_copy, 8) << copy.what << ": the kills met too few calls of the copy";
    }
  }
}

}  // namespace
