#include "support/run_zal.hpp"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <grp.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace testing_zal {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string replaced(std::string text, std::string_view from, std::string_view to) {
  const auto at = text.find(from);
  if (at == std::string::npos) ADD_FAILURE() << "no \"" << from << "\" to replace";
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

std::string mask_dates(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(":CreationDate", 0) == 0 || line.rfind(":Created", 0) == 0) line = line.substr(0, 20) + "<date>";
    out += line + '\n';
  }
  return out;
}

const std::string& RunResult::file(const std::string& name) const {
  auto it = files.find(name);
  if (it == files.end()) throw std::runtime_error("the run left no file " + name);
  return it->second;
}

std::vector<std::string> RunResult::lines() const {
  std::vector<std::string> v;
  std::istringstream ss(out);
  for (std::string l; std::getline(ss, l);) v.push_back(l);
  return v;
}

namespace {

void write_file(const fs::path& p, const std::string& content) {
  fs::create_directories(p.parent_path());
  std::ofstream o(p, std::ios::binary);
  o << content;
  if (!o) throw std::runtime_error("cannot write " + p.string());
}

fs::path make_temp_dir() {
  std::string tmpl = (fs::temp_directory_path() / "zal-run-XXXXXX").string();
  if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return tmpl;
}

// Holds the scripted input in a pipe whose writing end stays open, so that a
// run that has read it all waits at its next pause or question.
struct HeldInput {
  int read_end = -1;
  int write_end = -1;
  explicit HeldInput(const std::string& input) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read_end = ends[0];
    write_end = ends[1];
    // Written before the run starts: the pipe must take it all at once.
    if (input.size() > 4096) throw std::runtime_error("the input of a signalled run must be at most 4096 bytes");
    if (::write(write_end, input.data(), input.size()) != static_cast<ssize_t>(input.size()))
      throw std::runtime_error("cannot write the input of the run");
  }
  ~HeldInput() {
    if (read_end >= 0) ::close(read_end);
    if (write_end >= 0) ::close(write_end);
  }
  HeldInput(const HeldInput&) = delete;
  HeldInput& operator=(const HeldInput&) = delete;
};

// Limits the address space of the run `pid` to what it maps now (its VmSize)
// plus `left` bytes.
void limit_address_space(pid_t pid, std::size_t left) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::size_t mapped_kib = 0;
  for (std::string field; status >> field;)
    if (field == "VmSize:" && status >> mapped_kib) break;
  if (mapped_kib == 0) throw std::runtime_error("the address space of the run cannot be read");
  const rlimit limit{mapped_kib * 1024 + left, mapped_kib * 1024 + left};
  if (::prlimit(pid, RLIMIT_AS, &limit, nullptr) != 0) throw std::runtime_error("the address space cannot be limited");
}

// Once `out` shows RunSpec::signal_when, sends RunSpec::signal to the run,
// or limits its address space (RunSpec::address_space_left_when_shown),
// calls RunSpec::when_shown and gives the run RunSpec::input_after. False
// when the run ends first; true, without acting, when the text does not come
// within kHangSeconds.
bool act_when_shown(pid_t pid, const fs::path& dir, const fs::path& out, const RunSpec& spec, HeldInput& input,
                    int& wstatus) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(kHangSeconds);
  while (std::chrono::steady_clock::now() < deadline) {
    if (::waitpid(pid, &wstatus, WNOHANG) == pid) return false;
    std::ostringstream shown;
    shown << std::ifstream(out, std::ios::binary).rdbuf();  // nothing while the run has not made the file yet
    if (shown.str().find(spec.signal_when) == std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    if (spec.signal != 0) {
      ::kill(pid, spec.signal);
      return true;
    }
    if (spec.address_space_left_when_shown > 0) limit_address_space(pid, spec.address_space_left_when_shown);
    if (spec.when_shown) spec.when_shown(dir.string());
    for (std::size_t at = 0; at < spec.input_after.size();) {
      const ssize_t n = ::write(input.write_end, spec.input_after.data() + at, spec.input_after.size() - at);
      if (n <= 0) break;  // the run has stopped reading
      at += static_cast<std::size_t>(n);
    }
    return true;
  }
  return true;
}

// Gives up, in this process and every program it starts, the capabilities
// that let root pass over file permissions: from the bounding set (root
// takes it whole again at each start of a program) and from every set held
// now. False when they cannot be given up.
bool give_up_permission_override() {
  if (::geteuid() != 0) return true;
  constexpr int kCapabilities[] = {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER};
  for (const int cap : kCapabilities)
    if (::prctl(PR_CAPBSET_DROP, cap, 0, 0, 0) != 0) return false;
  __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
  __user_cap_data_struct sets[_LINUX_CAPABILITY_U32S_3]{};
  if (::syscall(SYS_capget, &header, sets) != 0) return false;
  for (const int cap : kCapabilities) {
    const auto bit = ~(std::uint32_t{1} << (cap % 32));
    sets[cap / 32].effective &= bit;
    sets[cap / 32].permitted &= bit;
    sets[cap / 32].inheritable &= bit;
  }
  return ::syscall(SYS_capset, &header, sets) == 0;
}

// This process's environment with the variables of `spec` set, as "name=value" texts.
std::vector<std::string> run_environment(const RunSpec& spec) {
  std::vector<std::string> env;
  for (char** v = environ; *v != nullptr; ++v) {
    const std::string_view entry(*v);
    if (spec.env.count(std::string(entry.substr(0, entry.find('=')))) == 0) env.emplace_back(entry);
  }
  for (const auto& [name, value] : spec.env) env.push_back(name + "=" + value);
  return env;
}

std::vector<char*> pointers_to(std::vector<std::string>& texts) {
  std::vector<char*> v;
  for (auto& t : texts) v.push_back(t.data());
  v.push_back(nullptr);
  return v;
}

// The executable a run starts. A run as another user starts a copy in the
// run's scratch folder `root`, opened to that user for passing through: it may
// not be able to reach the build folder (a checkout under a home folder of
// mode 0700). zal links no library of the build's own, so the copy runs alone.
fs::path executable_for(const RunSpec& spec, const fs::path& root) {
  if (spec.uid < 0 && spec.gid < 0) return ZAL_EXE;
  const fs::path copy = root / "zal";
  fs::copy_file(ZAL_EXE, copy);
  fs::permissions(copy, fs::perms(0755));
  fs::permissions(root, fs::perms(0711));
  return copy;
}

RunResult spawn(const fs::path& exe, const fs::path& dir, const fs::path& in, const fs::path& out,
                const fs::path& err, const RunSpec& spec) {
  std::vector<std::string> argv_s{exe.string()};
  argv_s.insert(argv_s.end(), spec.args.begin(), spec.args.end());
  const std::vector<char*> argv = pointers_to(argv_s);
  std::vector<std::string> env_s = run_environment(spec);
  const std::vector<char*> envp = pointers_to(env_s);
  std::optional<HeldInput> held;
  if (spec.signal != 0 || spec.when_shown || spec.address_space_left_when_shown > 0) held.emplace(spec.input);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int fi = held ? held->read_end : ::open(in.c_str(), O_RDONLY);
    const int fo = spec.stdout_file.empty() ? ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644)
                                            : ::open(spec.stdout_file.c_str(), O_WRONLY);
    const int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fi < 0 || fo < 0 || fe < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(fi, 0);
    ::dup2(fo, 1);
    ::dup2(fe, 2);
    for (const int fd : spec.closed_descriptors) ::close(fd);
    if (spec.gid >= 0 && ::setgroups(0, nullptr) != 0) ::_exit(127);
    if (spec.gid >= 0 && ::setgid(static_cast<gid_t>(spec.gid)) != 0) ::_exit(127);
    if (spec.uid >= 0 && ::setuid(static_cast<uid_t>(spec.uid)) != 0) ::_exit(127);
    if (spec.permission_checks && !give_up_permission_override()) ::_exit(127);
    // Every signal at its default action and none blocked, whatever the test
    // command was started with (in the background of a script, or under
    // nohup, SIGINT, SIGQUIT or SIGHUP come ignored); then those of the run
    // ignored.
    for (int signal = 1; signal < NSIG; ++signal) std::signal(signal, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : spec.ignored_signals) std::signal(signal, SIG_IGN);
    const rlimit no_core{0, 0};  // a run ended by SIGQUIT or SIGXFSZ leaves no core file
    ::setrlimit(RLIMIT_CORE, &no_core);
    if (spec.file_size_limit > 0) {
      // A write past the limit then fails with EFBIG instead of ending the process.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{spec.file_size_limit, spec.file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    if (spec.address_space_limit > 0) {
      const rlimit limit{spec.address_space_limit, spec.address_space_limit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    }
    ::execve(argv[0], argv.data(), envp.data());
    // Said without taking memory: another thread of the test may have held
    // the allocator's lock when this process was forked.
    for (const char* part : {"cannot start ", static_cast<const char*>(argv[0]), ": ", ::strerrordesc_np(errno), "\n"})
      (void)!::write(2, part, std::strlen(part));
    ::_exit(127);
  }
  int wstatus = 0;
  bool running = true;
  if (held) {
    running = act_when_shown(pid, dir, out, spec, *held, wstatus);
    held.reset();  // the end of input, should the signal not end the run
  }
  bool timed_out = false;
  if (running && spec.time_limit_seconds > 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(spec.time_limit_seconds);
    while (::waitpid(pid, &wstatus, WNOHANG) != pid) {
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid, SIGKILL);
        timed_out = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    running = timed_out;
  }
  while (running && ::waitpid(pid, &wstatus, 0) < 0) {
  }
  RunResult r;
  r.timed_out = timed_out;
  if (WIFEXITED(wstatus)) {
    r.status = WEXITSTATUS(wstatus);
  } else {
    r.signal = WTERMSIG(wstatus);
    r.status = 128 + r.signal;
  }
  return r;
}

}  // namespace

void side_by_side(std::size_t count, const std::function<void(std::size_t)>& job) {
  cpu_set_t usable;
  CPU_ZERO(&usable);
  const int processors = ::sched_getaffinity(0, sizeof usable, &usable) == 0 ? CPU_COUNT(&usable) : 1;
  std::atomic<std::size_t> next{0};
  const auto work = [&] {
    for (std::size_t k; (k = next++) < count;) job(k);
  };
  std::vector<std::thread> threads;
  for (int t = 0; t < std::max(processors, 1); ++t) threads.emplace_back(work);
  for (std::thread& t : threads) t.join();
}

bool small_disks_available() {
  static const bool available = ::geteuid() == 0 && ::unshare(CLONE_NEWNS) == 0 &&
                                ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
  return available;
}

bool permission_checks_available() {
  static const bool available = [] {
    const fs::path folder = make_temp_dir();
    fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
    const pid_t pid = ::fork();
    if (pid == 0) {
      const bool refused = give_up_permission_override() &&
                           ::open((folder / "probe").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600) < 0 &&
                           errno == EACCES;
      ::_exit(refused ? 0 : 1);
    }
    int wstatus = 1;
    while (pid > 0 && ::waitpid(pid, &wstatus, 0) < 0) {
    }
    fs::permissions(folder, fs::perms::owner_all);
    fs::remove_all(folder);
    return pid > 0 && WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0;
  }();
  return available;
}

// The sanitizers want to be loaded first; here they come second, on purpose.
std::map<std::string, std::string> failing(std::map<std::string, std::string> settings) {
  settings["LD_PRELOAD"] = ZAL_FAILING_CALLS;
  const char* asan = std::getenv("ASAN_OPTIONS");
  settings["ASAN_OPTIONS"] = std::string(asan ? std::string(asan) + ":" : "") + "verify_asan_link_order=0";
  return settings;
}

RunResult run_zal(const RunSpec& spec) {
  const fs::path root = make_temp_dir();
  const fs::path dir = spec.folder.empty() ? root / "work" : fs::path(spec.folder);
  if (spec.folder.empty()) fs::create_directory(dir);
  if (spec.disk_bytes > 0) {
    const std::string size = "size=" + std::to_string(spec.disk_bytes);
    if (!small_disks_available() || ::mount("tmpfs", dir.c_str(), "tmpfs", 0, size.c_str()) != 0)
      throw std::runtime_error("no small disk can be mounted at " + dir.string());
  }
  if (!spec.fixture.empty()) {
    const fs::path from = fs::path(spec.fixture).is_absolute() ? fs::path(spec.fixture) : fs::path(ZAL_FIXTURES) / spec.fixture;
    fs::copy(from, dir, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  for (const auto& [name, content] : spec.files) write_file(dir / name, content);
  for (const auto& [name, target] : spec.symlinks) {
    fs::remove(dir / name);
    fs::create_symlink(target, dir / name);
  }
  for (const auto& [name, existing] : spec.hard_links) {
    fs::remove(dir / name);
    fs::create_hard_link(dir / existing, dir / name);
  }
  write_file(root / "stdin", spec.input);

  if (spec.folder_mode >= 0) fs::permissions(dir, static_cast<fs::perms>(spec.folder_mode));
  RunResult r = spawn(executable_for(spec, root), dir, root / "stdin", root / "stdout", root / "stderr", spec);
  if (spec.folder_mode >= 0) fs::permissions(dir, fs::perms::owner_all);
  if (spec.stdout_file.empty()) r.out = read_file((root / "stdout").string());
  r.err = read_file((root / "stderr").string());
  // A file or folder the test made unreadable (mode 0000) is left out.
  for (const auto& e : fs::recursive_directory_iterator(dir, fs::directory_options::skip_permission_denied)) {
    std::error_code ec;  // a link that leads nowhere is no file of the run
    if (!e.is_regular_file(ec)) continue;
    const std::string name = fs::relative(e.path(), dir).string();
    if (e.file_size() > (std::uintmax_t{64} << 20))
      r.large_files.push_back(name);
    else if (::access(e.path().c_str(), R_OK) == 0)
      r.files[name] = read_file(e.path().string());
  }
  if (spec.disk_bytes > 0) ::umount2(dir.c_str(), MNT_DETACH);
  if (std::getenv("ZAL_KEEP_RUNS") == nullptr) fs::remove_all(root);
  return r;
}

}  // namespace testing_zal
