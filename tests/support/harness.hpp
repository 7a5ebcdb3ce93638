#pragma once
// A run of the basin builder held in memory: scripted console input, captured
// console output, a fresh store. Steps are called directly on `run`.
#include <sstream>
#include <string>
#include <vector>

#include "zal/run.hpp"

namespace testing_zal {

struct Harness {
  // The tables start-up allocates (file names, outlets) are ready.
  explicit Harness(std::string input = "") : in(std::move(input)) {
    zal::allocate_area12(s);
    zal::allocate_lastgrid(s);
  }
  std::istringstream in;
  std::ostringstream out;
  std::ostringstream err;  // what the channels say on standard error
  recio::Console con{in, out};
  recio::Channels ch{err};
  zal::Store s;
  zal::RunValues v;
  zal::Run run{s, v, con, ch};

  std::vector<std::string> lines() const {
    std::vector<std::string> r;
    std::istringstream ss(out.str());
    for (std::string l; std::getline(ss, l);) r.push_back(l);
    return r;
  }
  bool said(const std::string& line) const {
    for (const auto& l : lines())
      if (l == line) return true;
    return false;
  }
};

// Runs `step` and returns the text of the stop it ends with ("" when it returns).
template <class F>
std::string stop_text(F&& step) {
  try {
    step();
  } catch (const recio::StopRun& s) {
    return s.text;
  }
  return "";
}

}  // namespace testing_zal
