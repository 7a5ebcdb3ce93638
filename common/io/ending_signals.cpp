#include "io/ending_signals.hpp"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <iterator>
#include <utility>

#include "io/stop.hpp"

namespace recio {

namespace {

constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ};
struct sigaction earlier_actions[std::size(kEndingSignals)];

// The listed files: each slot holds a name or null. The handler reads them
// with nothing but lock-free loads.
constexpr std::size_t kSlots = 64;
std::atomic<const char*> listed[kSlots];
static_assert(std::atomic<const char*>::is_always_lock_free);

sigset_t ending_signals() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal : kEndingSignals) sigaddset(&set, signal);
  return set;
}

// Removes the listed files, then ends the run as the signal would have: the
// action the signal had before (normally the default) is taken again.
void remove_listed_and_end(int signal) {
  const int saved_errno = errno;  // for an earlier handler that lets the run go on
  for (const auto& slot : listed) {
    if (const char* name = slot.load()) ::unlink(name);
  }
  for (std::size_t k = 0; k < std::size(kEndingSignals); ++k) {
    if (kEndingSignals[k] == signal) ::sigaction(signal, &earlier_actions[k], nullptr);
  }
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
    action.sa_mask = ending_signals();
    for (std::size_t k = 0; k < std::size(kEndingSignals); ++k) {
      const int signal = kEndingSignals[k];
      ::sigaction(signal, nullptr, &earlier_actions[k]);
      if (!ignored(earlier_actions[k])) ::sigaction(signal, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

}  // namespace

ListedForRemoval::ListedForRemoval(std::string path, Kind kind) : path_(std::move(path)), slot_(kSlots) {
  handle_ending_signals();
  const std::size_t slots = kind == Kind::kept_copy ? kSlots : kSlots - 1;
  for (std::size_t k = 0; k < slots; ++k) {
    if (listed[k].load() != nullptr) continue;
    listed[k].store(path_.c_str());
    slot_ = k;
    return;
  }
  stop("cannot write " + path_ + ": more than " + std::to_string(slots) + " outputs open at once");
}

ListedForRemoval::~ListedForRemoval() { listed[slot_].store(nullptr); }

SignalsHeld::SignalsHeld() {
  const sigset_t held = ending_signals();
  ::pthread_sigmask(SIG_BLOCK, &held, &before_);
}

SignalsHeld::~SignalsHeld() { ::pthread_sigmask(SIG_SETMASK, &before_, nullptr); }

}  // namespace recio
