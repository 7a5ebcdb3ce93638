// Sub-watershed extraction, trimming, the listings and new_shd.r2c, run
// in-process on the small basin of small_basin.hpp.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/run_zal.hpp"
#include "support/temp_dir.hpp"
#include "zal/listings.hpp"
#include "zal/small_basin.hpp"
#include "zal/sub_watershed.hpp"
#include "zal/trimming.hpp"
#include "zal/watershed_file.hpp"

namespace {

using testing_zal::Harness;
using testing_zal::InTempDir;
using testing_zal::read_file;
using testing_zal::stop_text;

const std::string kFixtures = std::string(ZAL_FIXTURES) + "/small_basin/";

// The creation-date lines differ from run to run.
std::string mask_dates(const std::string& text) {
  std::istringstream in(text);
  std::string out;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(":CreationDate", 0) == 0 || line.rfind(":Created", 0) == 0) line = line.substr(0, 20) + "<date>";
    out += line + '\n';
  }
  return out;
}

struct SmallRun {
  InTempDir tmp;
  Harness h;
  explicit SmallRun(std::string input = "") : h(std::move(input)) {
    testing_zal::fill_small_basin(h.s, h.v);
    h.ch.open_write(zal::channel::new_format_shd, "new_format.shd");
    h.ch.open_write(zal::channel::old_format_shd, "old_format.shd");
    h.ch.open_write(zal::channel::run_log, "zal_info.txt");
  }
  void extract() {
    zal::extract_sub_watershed(h.run);
    zal::trim_and_hand_off(h.run);
  }
  void write() {
    zal::write_listings(h.run);
    zal::write_watershed_file(h.run);
    h.ch.close_all();
  }
  std::string file(const std::string& name) const { return read_file((tmp.path() / name).string()); }
};

TEST(WatershedOutputs, SmallBasinMatchesTheCheckedFiles) {
  SmallRun r;
  r.extract();
  r.write();
  for (const char* name : {"new_shd.r2c", "new_format.shd", "old_format.shd"})
    EXPECT_EQ(mask_dates(r.file(name)), mask_dates(read_file(kFixtures + name))) << name;
}

}  // namespace
