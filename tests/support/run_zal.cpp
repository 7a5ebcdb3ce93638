#include "support/run_zal.hpp"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>


namespace fs = std::filesystem;

namespace testing_zal {

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  std::ostringstream ss;
  ss << in.rdbuf();
  return ss.str();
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

int spawn(const fs::path& dir, const fs::path& in, const fs::path& out, const fs::path& err,
          const std::vector<std::string>& args, std::size_t file_size_limit, std::size_t address_space_limit) {
  std::vector<std::string> argv_s{ZAL_EXE};
  argv_s.insert(argv_s.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argv_s) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int fi = ::open(in.c_str(), O_RDONLY);
    const int fo = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int fe = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fi < 0 || fo < 0 || fe < 0 || ::chdir(dir.c_str()) != 0) ::_exit(127);
    ::dup2(fi, 0);
    ::dup2(fo, 1);
    ::dup2(fe, 2);
    if (file_size_limit > 0) {
      // A write past the limit then fails with EFBIG instead of ending the process.
      std::signal(SIGXFSZ, SIG_IGN);
      const rlimit limit{file_size_limit, file_size_limit};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(127);
    }
    if (address_space_limit > 0) {
      const rlimit limit{address_space_limit, address_space_limit};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(127);
    }
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0) {
  }
  if (WIFEXITED(wstatus)) return WEXITSTATUS(wstatus);
  return 128 + WTERMSIG(wstatus);
}

}  // namespace

RunResult run_zal(const RunSpec& spec) {
  const fs::path root = make_temp_dir();
  const fs::path dir = root / "work";
  fs::create_directory(dir);
  if (!spec.fixture.empty()) {
    const fs::path from = fs::path(spec.fixture).is_absolute() ? fs::path(spec.fixture) : fs::path(ZAL_FIXTURES) / spec.fixture;
    fs::copy(from, dir, fs::copy_options::recursive);
  }
  for (const auto& [name, content] : spec.files) write_file(dir / name, content);
  write_file(root / "stdin", spec.input);

  RunResult r;
  r.status = spawn(dir, root / "stdin", root / "stdout", root / "stderr", spec.args, spec.file_size_limit,
                   spec.address_space_limit);
  r.out = read_file((root / "stdout").string());
  r.err = read_file((root / "stderr").string());
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) r.files[fs::relative(e.path(), dir).string()] = read_file(e.path().string());
  }
  if (std::getenv("ZAL_KEEP_RUNS") == nullptr) fs::remove_all(root);
  return r;
}

}  // namespace testing_zal
