#include "io/ending_signals.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <iterator>
#include <utility>

#include "io/stop.hpp"

namespace recio {

namespace {

// The signals whose default action ends the process, but for SIGKILL and
// SIGSTOP, which no handler can catch. The real-time signals, whose numbers
// are known only at run time, follow them in ending_signals().
constexpr int kNamedEndingSignals[] = {SIGHUP,  SIGINT,  SIGQUIT, SIGILL,    SIGTRAP, SIGABRT, SIGBUS,  SIGFPE,
                                       SIGUSR1, SIGSEGV, SIGUSR2, SIGPIPE,   SIGALRM, SIGTERM, SIGSTKFLT,
                                       SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF, SIGIO,   SIGPWR,  SIGSYS};

// The whole table, made once without allocating: the handler is installed
// when the first temporary is listed, which may be when memory has run out.
struct SignalTable {
  std::array<int, NSIG> signals{};
  std::size_t count = 0;
  sigset_t set{};
};

const SignalTable& signal_table() {
  static const SignalTable table = [] {
    SignalTable t;
    sigemptyset(&t.set);
    const auto add = [&t](int signal) {
      t.signals[t.count++] = signal;
      sigaddset(&t.set, signal);
    };
    for (const int signal : kNamedEndingSignals) add(signal);
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; ++signal) add(signal);
    return t;
  }();
  return table;
}

// Each signal's action before the handler was installed, by signal number.
struct sigaction earlier_actions[NSIG];

// The listed files: each slot holds an entry or null. The handler reads them
// with nothing but lock-free loads.
constexpr std::size_t kSlots = 64;
std::atomic<const ListedForRemoval::Entry*> listed[kSlots];
static_assert(std::atomic<const ListedForRemoval::Entry*>::is_always_lock_free);

// Removes the listed files, then ends the run as the signal would have: the
// action the signal had before (normally the default) is taken again. A
// signal of a fault (SIGSEGV from a bad address) is held back while its
// handler runs, so it comes again as soon as the handler returns and meets
// that action.
void remove_listed_and_end(int signal) {
  const int saved_errno = errno;  // for an earlier handler that lets the run go on
  for (const auto& slot : listed) {
    if (const ListedForRemoval::Entry* entry = slot.load()) ::unlinkat(entry->folder, entry->leaf, 0);
  }
  ::sigaction(signal, &earlier_actions[signal], nullptr);
  ::raise(signal);
  errno = saved_errno;
}

bool ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

// Installs the handler once, for each ending signal the run was not started
// ignoring. While it runs, the other ending signals wait.
void handle_ending_signals() {
  static const bool installed = [] {
    struct sigaction action{};
    action.sa_handler = remove_listed_and_end;
    action.sa_mask = signal_table().set;
    for (const int signal : ending_signals()) {
      ::sigaction(signal, nullptr, &earlier_actions[signal]);
      if (!ignored(earlier_actions[signal])) ::sigaction(signal, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

}  // namespace

std::span<const int> ending_signals() {
  const SignalTable& table = signal_table();
  return {table.signals.data(), table.count};
}

ListedForRemoval::ListedForRemoval(Place place, Kind kind)
    : place_(std::move(place)), entry_{place_.folder, place_.leaf.c_str()}, slot_(kSlots) {
  handle_ending_signals();
  const std::size_t slots = kind == Kind::part_copy ? kSlots : kSlots - 1;
  for (std::size_t k = 0; k < slots; ++k) {
    if (listed[k].load() != nullptr) continue;
    listed[k].store(&entry_);
    slot_ = k;
    return;
  }
  stop("cannot write " + place_.shown + ": more than " + std::to_string(slots) + " outputs open at once");
}

ListedForRemoval::~ListedForRemoval() {
  if (slot_ < kSlots) listed[slot_].store(nullptr);
}

SignalsHeld::SignalsHeld() { ::pthread_sigmask(SIG_BLOCK, &signal_table().set, &before_); }

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace recio
