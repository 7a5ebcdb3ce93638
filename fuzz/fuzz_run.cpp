#include "fuzz_run.hpp"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>
#include <string_view>

#include "io/stop.hpp"

namespace zal::fuzz {

namespace fs = std::filesystem;

namespace {

std::string slurp(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "fuzz driver: cannot read %s\n", file.c_str());
    std::abort();
  }
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void write_file(const fs::path& file, const void* data, std::size_t size) {
  std::FILE* f = std::fopen(file.c_str(), "wb");
  if (f == nullptr || (size > 0 && std::fwrite(data, 1, size, f) != size) || std::fclose(f) != 0) {
    std::fprintf(stderr, "fuzz driver: cannot write %s\n", file.c_str());
    std::abort();
  }
}

// The private working folder: made once, removed at exit.
const fs::path& work_folder() {
  static const fs::path folder = [] {
    const char* base = std::getenv("ZAL_FUZZ_TMP");
    std::string tmpl =
        ((base != nullptr && *base != '\0') ? fs::path(base) : fs::temp_directory_path()) / "zal-fuzz-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) {
      std::perror("fuzz driver: mkdtemp");
      std::abort();
    }
    fs::current_path(tmpl);
    std::atexit([] {
      std::error_code ec;
      fs::current_path("/", ec);
      fs::remove_all(work_folder(), ec);
    });
    return fs::path(tmpl);
  }();
  return folder;
}

void clear_folder(const fs::path& folder) {
  for (const auto& entry : fs::directory_iterator(folder)) fs::remove_all(entry.path());
}

// Output that nobody reads.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

std::string fixture(const std::string& relative) { return slurp(fs::path(ZAL_FIXTURES) / relative); }
std::string example(const std::string& relative) { return slurp(fs::path(ZAL_EXAMPLES) / relative); }

std::string responses(const std::string& map_name, bool nca, bool dem, const std::string& par_name) {
  std::string r;
  r += "version_#                     4\n";
  r += "map_file_name                 " + map_name + "\n";
  r += "par_file_name                 " + par_name + "\n";
  r += "initial                       FZ\n";
  r += "no_outlets_&_locations        0\n";
  r += "no_inlets_&_locations         0\n";
  r += "wetland_split_%                  0.0000000\n";
  r += "split_type_1~2                2\n";
  r += "min_allowed_slope                0.0001000\n";
  r += std::string("adjust_frac_y|n               ") + (nca ? "y" : "n") + "\n";
  r += std::string("nca_choice_1|2                ") + (nca ? "1" : "0") + "\n";
  r += "%_to_use(choice_1)              50.0000000\n";
  r += "nca_classes(1-3)(choice_2)    0\n";
  r += std::string("create_max|mean.r2c_y~n       ") + (dem ? "y" : "n") + "\n";
  return r;
}

namespace {

// Runs `steps` in a folder that holds `companions` and, when `input_name` is
// not empty, `file` under that name, with `standard_input` to read from.
int run_steps(const std::vector<Companion>& companions, const std::string& input_name, std::string_view file,
              std::string_view standard_input, RunSteps steps) {
  const fs::path& folder = work_folder();
  clear_folder(folder);
  for (const Companion& c : companions) write_file(folder / c.name, c.text.data(), c.text.size());
  if (!input_name.empty()) write_file(folder / input_name, file.data(), file.size());

  std::istringstream in{std::string(standard_input)};
  NullBuffer null_buffer;
  std::ostream out(&null_buffer);
  std::ostringstream err;
  const int status = run_program(in, out, err, std::nullopt, steps);

  // Every ending must be a stop with its own text: an exception that escaped
  // the steps, a run that fell off its end or an exit status of 0 with a
  // message on the error stream mean the input found a fault.
  const std::string text = err.str();
  const bool internal = text.rfind("internal error", 0) == 0 || text.rfind("run ended without", 0) == 0 ||
                        text.rfind("not enough memory", 0) == 0;
  if (internal || (status != 0 && text.empty())) {
    std::fprintf(stderr, "fuzz driver: run of %s ended with status %d: %s\n",
                 input_name.empty() ? "standard input" : input_name.c_str(), status, text.c_str());
    std::abort();
  }
  return 0;
}

std::string_view bytes(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The caller of a library reader, and the steps that run it: a reader that
// returns ends the run with a normal stop of its own.
void (*reader_caller)(Run&) = nullptr;

void reader_steps(Run& run, std::optional<std::string_view>) {
  reader_caller(run);
  recio::stop("reader returned", 0);
}

}  // namespace

int run_input(const std::string& input_name, const std::uint8_t* data, std::size_t size,
              const std::vector<Companion>& companions) {
  return run_steps(companions, input_name, bytes(data, size), {}, run_sequence);
}

int run_answers(const std::uint8_t* data, std::size_t size, const std::vector<Companion>& companions) {
  return run_steps(companions, {}, {}, bytes(data, size), run_sequence);
}

int run_reader(const std::string& input_name, const std::uint8_t* data, std::size_t size,
               const std::vector<Companion>& companions, void (*caller)(Run&)) {
  reader_caller = caller;
  return run_steps(companions, input_name, bytes(data, size), {}, reader_steps);
}

}  // namespace zal::fuzz
