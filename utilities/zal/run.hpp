#pragma once
// What every step of the basin builder works with: the shared store, the
// values of the main procedure that live for the whole run, the console and
// the channels.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "io/channels.hpp"
#include "io/console.hpp"
#include "store/store.hpp"

namespace zal {

using recio::Channels;
using recio::Console;

// Values of the main procedure that live from start-up to the end of the run.
struct RunValues {
  std::int32_t no_errors = 0;  // drainage errors counted by grade

  // The set-up answers.
  std::int32_t version_no = 0;
  FileName fn1;                      // the map file
  std::int32_t no_outlets = 0;       // outlets of the sub-watershed (lastgrid)
  std::int32_t no_inlets = 0;        // inlets (inletgrid)
  float split = 0.0f;                // wetland share coupled to the channel: percent, then a fraction
  float slopemin = 0.0f;             // minimum channel slope
  std::int32_t nca_choice = 0;       // 1: reduce fractions, 2: split classes
  float nca_use = 0.0f;              // percent of the non-contributing area used with choice 1
  std::int32_t nca_classcount = 0;   // leading classes split into contributing parts (0..3)

  // The map header.
  float cintv = 0.0f;    // contour interval
  float aimpr = 0.0f;    // impervious area: percent, then a fraction
  float antype = 0.0f;   // land-cover classes, the impervious class included
  float elvconv = 0.0f;  // elevation conversion factor
  bool free_format = false;         // free-format map file (else fixed columns)
  std::int16_t comment_lines = 0;   // comment lines kept in hdrcomment

  // Cell areas.
  float centre_width_km = 0.0f;   // LATLONG maps only
  float centre_height_km = 0.0f;

  // The sub-watershed: kept cells and the empty border rows and columns
  // beyond a margin of two that the outputs leave out.
  std::int32_t new_grid_count = 0;
  std::int16_t rows_removed_north = 0;
  std::int16_t rows_removed_south = 0;
  std::int16_t cols_removed_west = 0;
  std::int16_t cols_removed_east = 0;
};

struct Run {
  Store& s;
  RunValues& v;
  Console& con;
  Channels& ch;
};

// Channel numbers of the run's files.
namespace channel {
inline constexpr int map_file = 31;
inline constexpr int par_file = 32;
inline constexpr int pdl = 33;
inline constexpr int new_format_shd = 36;
inline constexpr int old_format_shd = 37;
inline constexpr int drainage_errors = 39;
inline constexpr int converted_map = 40;
inline constexpr int watershed_file = 41;
inline constexpr int run_log = 51;
inline constexpr int short_lived = 99;
inline constexpr int reach_locations = 999;
}  // namespace channel

// Start-up: program name, file-name table, debug level from the first
// command-line argument (`arg`, absent when there is none), defaults, banner
// and notes, the first pause, the outlet table.
void start_up(Run& run, std::optional<std::string_view> arg);

// The closing lines with the error count, then the stop " Normal ending".
[[noreturn]] void run_ending(Run& run);

// Runs `steps` with a fresh store and channels, catches the stop that ends the
// run, closes every file, writes the stop text and returns the exit status.
using RunSteps = void (*)(Run&, std::optional<std::string_view> arg);
int run_program(std::istream& in, std::ostream& out, std::ostream& err,
                std::optional<std::string_view> arg, RunSteps steps);

// Says on the console and on standard error that memory ran out before the
// run could start (io/memory_reserve.hpp), without allocating; returns the
// exit status, 1.
int stop_before_start_for_memory();

// The steps between start-up and the run ending, in the order of the run.
struct RunStep {
  std::string_view name;
  void (*run)(Run&);
};
std::span<const RunStep> run_steps();

// Start-up, every step of the run in order, and the run ending.
void run_sequence(Run& run, std::optional<std::string_view> arg);

}  // namespace zal
