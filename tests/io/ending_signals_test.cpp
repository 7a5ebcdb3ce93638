// The table of ending signals holds every signal whose default action ends
// the process and that a handler can catch, told here by trying each signal
// on a child process, not by a list of names: a signal left out of the table
// would end a run with its temporaries left behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>

#include "io/ending_signals.hpp"

namespace {

// True when `signal` ends a process that takes its default action for it
// (a signal that stops the process does not end it).
bool default_action_ends(int signal) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit no_core{0, 0};  // the signal of a fault leaves no core file
    ::setrlimit(RLIMIT_CORE, &no_core);
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    ::sigaction(signal, &action, nullptr);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
    ::raise(signal);
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, WUNTRACED);
  if (WIFSTOPPED(status)) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
    return false;
  }
  return WIFSIGNALED(status) && WTERMSIG(status) == signal;
}

bool catchable(int signal) {
  struct sigaction now {};
  return ::sigaction(signal, nullptr, &now) == 0 && ::sigaction(signal, &now, nullptr) == 0;
}

TEST(EndingSignals, TheTableHoldsEverySignalWhoseDefaultActionEndsTheProcess) {
  std::set<int> expected;
  for (int signal = 1; signal < NSIG; ++signal)
    if (catchable(signal) && default_action_ends(signal)) expected.insert(signal);
  const std::span<const int> table = recio::ending_signals();
  EXPECT_EQ(std::set<int>(table.begin(), table.end()), expected);
  EXPECT_EQ(table.size(), expected.size()) << "a signal is in the table twice";
  // Among them, those that limits, timers and other programs send.
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ, SIGXCPU, SIGALRM, SIGVTALRM, SIGPROF,
                           SIGUSR1, SIGUSR2, SIGRTMIN, SIGRTMAX})
    EXPECT_EQ(expected.count(signal), 1u) << strsignal(signal);
}

}  // namespace
