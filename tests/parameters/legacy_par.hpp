#pragma once
// A store ready for the positional reader and the snow-curve reader: 4
// land-cover classes (forest, wetland, water, impervious), 2 river classes,
// 4 ranked cells of which 3 take channel values (river classes 2, 1, 2), the
// run log open, the fixture parameter file's lines at hand.
#include <sstream>
#include <string>
#include <vector>

#include "parameters/legacy_caller.hpp"
#include "parameters/positional_reader.hpp"
#include "support/harness.hpp"
#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"

namespace testing_zal {

inline std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> r;
  std::istringstream ss(text);
  for (std::string l; std::getline(ss, l);) r.push_back(l);
  return r;
}

struct LegacyStore {
  explicit LegacyStore(std::string input = "") : h(std::move(input)), s(h.s) {
    set_up_legacy_caller(s);
    for (auto* t : {&s.flz, &s.pwr, &s.r1n, &s.r2n, &s.mndr, &s.aa2, &s.aa3, &s.aa4, &s.theta, &s.widep, &s.kcond,
                    &s.pool, &s.rlake})
      (*t)(4) = 9.0f;  // the receiving cell
    h.ch.open_write(51, "run.log");
    lines = split_lines(read_file(std::string(ZAL_FIXTURES) + "/legacy/basin.par"));
  }

  // The fixture with line n (1-based) replaced.
  void replace(int n, const std::string& text) { lines.at(static_cast<std::size_t>(n - 1)) = text; }
  // The fixture cut after line n.
  void cut_after(int n) { lines.resize(static_cast<std::size_t>(n)); }

  // Writes the file, reads it on channel 30 from slot 5; the stop text or "".
  std::string read_par(int unit = 30) {
    std::string text;
    for (const auto& l : lines) text += l + "\n";
    write_text("basin.par", text);
    s.fln_at(5) = "basin.par";
    return stop_text([&] { zal::read_par(s, h.con, h.ch, unit, 5); });
  }

  std::vector<std::string> run_log() {
    h.ch.close(51);
    return split_lines(read_file("run.log"));
  }
  bool said(const std::string& line) const { return h.said(line); }

  InTempDir dir;
  Harness h;
  zal::Store& s;
  std::vector<std::string> lines;
};

}  // namespace testing_zal
