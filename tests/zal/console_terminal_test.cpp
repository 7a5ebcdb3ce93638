// zal at a terminal: a pause or a question is on the screen before the run
// waits for its answer, and nothing after it is.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace {

using testing_zal::kHangSeconds;

// The read(2) system calls the process `pid` has ended; empty when its
// /proc entry cannot be read.
std::optional<long> reads_ended(pid_t pid) {
  std::ifstream io("/proc/" + std::to_string(pid) + "/io");
  for (std::string field; io >> field;) {
    long n = 0;
    if (field == "syscr:" && io >> n) return n;
  }
  return std::nullopt;
}

// True when the process `pid` is in a read(2) of its standard input.
bool reading_its_input(pid_t pid) {
  std::ifstream call("/proc/" + std::to_string(pid) + "/syscall");
  std::string number, descriptor;
  return call >> number >> descriptor && number == "0" && descriptor == "0x0";
}

// zal on a pseudo-terminal in the working folder, its console read from the
// terminal's other side as a person's screen shows it: line feeds as "\r\n",
// every line typed echoed where it was typed.
class Terminal {
 public:
  Terminal() {
    pid_ = ::forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ < 0) start_error_ = errno;
    if (pid_ == 0) {
      ::execl(ZAL_EXE, ZAL_EXE, static_cast<char*>(nullptr));
      ::_exit(127);
    }
  }
  ~Terminal() {
    if (pid_ > 0 && ::waitpid(pid_, nullptr, WNOHANG) == 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
  }
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  // 0 when the run started; else why no pseudo-terminal could be had.
  int start_error() const { return start_error_; }
  const std::string& screen() const { return screen_; }

  // Waits until the screen shows `text` after what was typed last, or the
  // run waits in a read of its input that began after that line was read.
  // Gives up after kHangSeconds, or when the run ends.
  void await(const std::string& text) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
    while (std::chrono::steady_clock::now() < deadline && take(10)) {
      if (screen_.find(text, typed_at_) != std::string::npos) return;
      const std::optional<long> reads = reads_ended(pid_);
      if (reads && *reads > reads_when_typed_ && reading_its_input(pid_)) return;
    }
  }

  // Types `line` and Enter. A run that waits in a read of its input reads it
  // after the echo is on the screen: the echo comes before anything the run
  // shows from then on.
  void type(const std::string& line) {
    reads_when_typed_ = reads_ended(pid_).value_or(-1);
    typed_at_ = screen_.size();
    const std::string keys = line + "\n";
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }

  // Ends the input (Ctrl-D at the start of a line) and takes the screen up
  // to the end of the run; its exit status, or -1 when it had not ended
  // after kHangSeconds.
  int end_input() {
    const char eof = 4;
    EXPECT_EQ(::write(master_, &eof, 1), 1);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
    while (std::chrono::steady_clock::now() < deadline && take(100)) {
    }
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
      }
      ::poll(nullptr, 0, 10);
    }
    return -1;
  }

 private:
  // Adds what the terminal shows within `ms` milliseconds to the screen.
  // False once the run has closed the terminal.
  bool take(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0) return true;
    char buf[4096];
    const ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0) return n < 0 && errno == EINTR;
    screen_.append(buf, static_cast<std::size_t>(n));
    return true;
  }

  pid_t pid_ = -1;
  int start_error_ = 0;
  int master_ = -1;
  std::string screen_;
  std::size_t typed_at_ = 0;
  long reads_when_typed_ = -1;
};

// Without zal_responses.txt the run pauses at its start, then asks for the
// map file name. Each is typed only once it is shown or the run waits for
// it: on the screen its text then stands right before the typed line.
TEST(ConsoleTerminal, APauseOrAQuestionIsShownBeforeTheRunWaitsForItsAnswer) {
  const testing_zal::InTempDir dir;
  testing_zal::write_text("demo.map", testing_zal::read_file(std::string(ZAL_EXAMPLES) + "/demo/demo.map"));
  struct Step {
    std::string shown;
    std::string typed;
  };
  const Step steps[] = {
      {" Hit enter to continue - Ctrl C to abort", "go on"},
      {" Enter the basin (map) file name:", "demo.map"},
  };
  Terminal zal;
  if (zal.start_error() != 0)
    GTEST_SKIP() << "no pseudo-terminal can be opened here: " << std::strerror(zal.start_error());
  for (const Step& step : steps) {
    zal.await(step.shown);
    zal.type(step.typed);
  }
  EXPECT_EQ(zal.end_input(), 1) << "the run stops for want of the next answer";

  const std::string& screen = zal.screen();
  std::size_t from = 0;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.shown);
    const std::size_t echo = screen.find(step.typed + "\r\n", from);
    ASSERT_NE(echo, std::string::npos) << screen;
    EXPECT_TRUE(screen.substr(0, echo).ends_with(step.shown + "\r\n")) << "the screen:\n" << screen;
    from = echo + step.typed.size() + 2;
  }
  EXPECT_NE(screen.find("no answer for the parameter file name on standard input", from), std::string::npos)
      << screen;
}

}  // namespace
