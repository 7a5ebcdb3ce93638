#pragma once
// What the benchmarks measure with: a steady clock, the process's resident
// and peak memory from /proc, and a child process per measurement, so that
// each size's peak memory is its own.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <fstream>
#include <string>
#include <type_traits>

namespace zal_bench {

using Clock = std::chrono::steady_clock;

inline double seconds_since(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// A field of /proc/self/status in kB ("VmRSS", "VmHWM"); -1 when unreadable.
inline long status_kb(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.compare(0, field.size() + 1, field + ":") == 0) return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Lets VmHWM start again from the current resident size (Linux 4.0 and
// later); false when the kernel refuses.
inline bool reset_peak() {
  std::ofstream clear("/proc/self/clear_refs");
  clear << "5";
  clear.flush();
  return static_cast<bool>(clear);
}

// Runs `work` in a child process and reads its result back through a pipe.
template <class Result, class Work>
inline bool in_child(Result& result, Work work) {
  static_assert(std::is_trivially_copyable_v<Result>, "a result crosses the pipe as bytes");
  int fds[2];
  if (pipe(fds) != 0) return false;
  std::fflush(stdout);
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    close(fds[0]);
    const Result r = work();
    const char* p = reinterpret_cast<const char*>(&r);
    std::size_t left = sizeof r;
    while (left > 0) {
      const ssize_t w = write(fds[1], p, left);
      if (w <= 0) _exit(1);
      p += w;
      left -= static_cast<std::size_t>(w);
    }
    _exit(0);
  }
  close(fds[1]);
  char* p = reinterpret_cast<char*>(&result);
  std::size_t left = sizeof result;
  while (left > 0) {
    const ssize_t got = read(fds[0], p, left);
    if (got <= 0) break;
    p += got;
    left -= static_cast<std::size_t>(got);
  }
  close(fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return left == 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace zal_bench
