#pragma once
// The keyword parameter file reader run in-process on the small watershed of
// keyword_caller.hpp, in a fresh folder that holds the run log and the
// parameter file "demo.csv".
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "parameters/keyword_caller.hpp"
#include "parameters/read_par_parser.hpp"
#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace testing_zal {

inline std::string demo_par() { return read_file(std::string(ZAL_FIXTURES) + "/params/demo.csv"); }


// The 1-based line number of the first line of `text` that begins with `start`.
inline int line_of(const std::string& text, std::string_view start) {
  int n = 1;
  for (std::size_t at = 0; at < text.size(); ++n) {
    if (std::string_view(text).substr(at, start.size()) == start) return n;
    at = text.find('\n', at);
    if (at == std::string::npos) break;
    ++at;
  }
  return 0;
}

struct ParRun {
  InTempDir tmp;
  Harness h;
  explicit ParRun(const std::string& text, std::string input = "") : h(std::move(input)) {
    write_text("demo.csv", text);
    h.s.fln_at(2) = "demo.csv";
    set_up_keyword_caller(h.s);
    h.ch.open_write(51, "zal_info.txt");
  }
  // Runs the reader; the text of the stop it ends with, "" when it returns.
  std::string read() { return stop_text([&] { zal::read_par_parser(h.s, h.con, h.ch, 32, 2); }); }
  std::string log() {
    h.ch.close(51);
    return read_file("zal_info.txt");
  }
  const zal::ParamStore& p() const { return h.s.par; }
};

}  // namespace testing_zal
