#pragma once
// The signals that end a run: every signal whose default action ends the
// process and that a handler can catch (all but SIGKILL and SIGSTOP): SIGINT
// (Ctrl-C), SIGTERM, SIGHUP (the terminal closed), SIGQUIT, SIGPIPE (standard
// output is a pipe nobody reads any more), SIGXFSZ and SIGXCPU (a file size or
// CPU time limit reached), the timers' SIGALRM, SIGVTALRM and SIGPROF,
// SIGUSR1, SIGUSR2, the real-time signals, and those of a fault or abort()
// too. One handler serves them all:
// it removes every file listed here (the temporaries of unfinished outputs,
// the kept copy of a file being rewritten), so that each final name keeps its
// earlier file, then ends the run by the same signal, so that the exit status
// still says what ended it. A signal the run was started with ignored (nohup
// ignores SIGHUP) stays ignored: no handler is installed for it.
//
// The handler does only what a handler may: it unlinks the names of a fixed
// table, each relative to its folder's descriptor, and takes the signal's
// earlier action again. The table changes only
// while the signals are held back (SignalsHeld), and a listed file is made,
// put in place and removed while they are held, so the handler never sees a
// name that is not listed yet, nor a final name half copied.
#include <signal.h>

#include <cstddef>
#include <span>
#include <string>

#include "io/place.hpp"

namespace recio {

// The ending signals, in one table: those the handler serves and
// SignalsHeld holds back.
std::span<const int> ending_signals();

// Lists the file `place` for the handler while this object lives: the
// handler removes it relative to its folder, wherever the path that led
// there leads meanwhile. The first list installs the handler. Stops the run when the table is
// full; the last place is kept for the part copy of a file's earlier bytes,
// which is listed when a file is put in place and must not stop the run
// there.
class ListedForRemoval {
 public:
  enum class Kind { temporary, part_copy };
  explicit ListedForRemoval(Place place, Kind kind = Kind::temporary);
  ~ListedForRemoval();
  ListedForRemoval(const ListedForRemoval&) = delete;
  ListedForRemoval& operator=(const ListedForRemoval&) = delete;
  const Place& place() const { return place_; }

  // What the handler reads: set before the entry is listed, never changed
  // while it is.
  struct Entry {
    int folder;
    const char* leaf;
  };

 private:
  Place place_;
  Entry entry_;
  std::size_t slot_;
};

// Holds the ending signals back in this thread while it lives; one that comes
// meanwhile is handled once they are let through again.
class SignalsHeld {
 public:
  SignalsHeld();
  ~SignalsHeld();
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;

 private:
  sigset_t before_;
};

}  // namespace recio
