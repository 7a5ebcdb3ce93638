#pragma once
// The parameter file as the keyword reader holds it: every line in a line
// table, the line numbers of the section markers, and the read status that
// each section's error test looks at. Shared by the section readers, the
// checks and the frame.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "io/channels.hpp"
#include "io/console.hpp"
#include "io/recio.hpp"
#include "store/store.hpp"

namespace zal::par {

inline constexpr int kRunLog = 51;
inline constexpr int kMaxLines = 1000;
inline constexpr int kMaxComments = 100;

// Section markers, numbered as the marker table: an opener and its closer.
enum Marker : int {
  global_parameters = 1,
  routing_parameters = 3,
  hydrological_param = 5,
  snow_parameters = 7,
  interception_capacity = 9,
  monthly_evap = 11,
  optimization_switches = 13,
  api_limits = 15,
  hydrological_par_limits = 17,
  global_snow_par_limits = 19,
  snow_par_limits = 21,
  routing_par_limits = 23,
  global_par_limits = 25,
};

// True when columns 1..n of `line` equal `text` padded with blanks to n
// columns (a line shorter than n reads as blank-padded).
bool columns_equal(std::string_view line, std::string_view text, std::size_t n);
// A keyword is compared on its own length: a prefix test.
inline bool keyword_matches(std::string_view line, std::string_view keyword) {
  return columns_equal(line, keyword, keyword.size());
}

struct ParFile {
  Store& s;
  ParamStore& p;
  recio::Console& con;
  recio::Channels& ch;
  std::string name;  // the file name, without trailing blanks

  std::vector<std::string> line{std::string()};  // line(n), n from 1
  std::int32_t par_line_count = 0;
  std::array<std::int32_t, 27> marker_line{};    // marker_line(k), k from 1

  // Nonzero once a status-keeping read has failed since the last error test.
  // A failure is kept until a test sees it, so a bad line in the middle of a
  // section is reported even when later lines read cleanly.
  std::int32_t read_status = 0;
  std::string failure;  // where and what the first such failure was

  ParFile(Store& store, recio::Console& console, recio::Channels& channels)
      : s(store), p(store.par), con(console), ch(channels) {}

  // First pass: every line into the table, the markers found. Stops when the
  // file holds more lines than the table.
  void load(recio::LineSource& src);
  // The "#" lines up to the ":GlobalParameters" line, into parfilecomment.
  void take_comments();

  // Lines strictly between the opener's line and its closer's line.
  int first_line(int opener) const { return marker_line[static_cast<std::size_t>(opener)] + 1; }
  int last_line(int opener) const { return marker_line[static_cast<std::size_t>(opener) + 1] - 1; }

  // Keyword line n read in free format: the keyword token, then `targets`.
  // A status-keeping read records a failure; a strict read stops at once.
  void keep(int n, std::string_view keyword, std::span<const recio::Target> targets);
  void strict(int n, std::string_view keyword, std::span<const recio::Target> targets);

  // The section's error stop when a read has failed; the failure is its reason.
  void test(std::string_view label, std::string_view stop_text);

  // Free-format console and run-log records.
  void say(std::string_view text) { con.say(text); }
  void say(const recio::FreeLine& l) { con.say(l); }
  void log(std::string_view record) { ch.write(kRunLog, record); }

 private:
  recio::ReadResult read(int n, std::span<const recio::Target> targets);
  std::string where(int n, std::string_view keyword, const recio::ReadResult& r) const;
  std::string junk_;  // the keyword token of the line last read
};

// The sections, in the order the frame reads them.
void read_global_parameters(ParFile& f);
void read_routing_parameters(ParFile& f);
void read_hydrological_parameters(ParFile& f);
void read_snow_parameters(ParFile& f);
void read_interception_capacity(ParFile& f);
void read_monthly_evap(ParFile& f);
void read_optimization_switches(ParFile& f);
void read_api_limits(ParFile& f);
void read_hydrological_par_limits(ParFile& f);
void read_global_snow_par_limits(ParFile& f);
void read_snow_par_limits(ParFile& f);
void read_routing_par_limits(ParFile& f);
// Returns false when the section is missing (its deltas then default to -1).
bool read_global_par_limits(ParFile& f);

// The tests of the values read and the derived values, in their fixed order.
void warn_smoothing_distance(ParFile& f);
void check_and_derive(ParFile& f);

}  // namespace zal::par
