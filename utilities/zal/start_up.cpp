// Start-up of the basin builder: everything before the first answer is asked.
#include "run.hpp"

namespace zal {

namespace {

constexpr std::string_view kBanner[] = {
    "********************************************************",
    "*                                                      *",
    "",
    "*                                                      *",
    "",
    "*               Revised  Mar. 06, 2016                 *",
    "*                                                      *",
    "*                                                      *",
    "********************************************************",
};

// Notes after the banner; "" is an empty line.
constexpr std::string_view kNotes[] = {
    "",
    "Please see file zal_info.txt for information re: this run",
    "",
    "VERY IMPORTANT CHANGES:",
    "",
    "In the zalm.map file",
    "the impervious area is now the LAST class - not the first",
    "The no of classes is now the TOTAL number - including the",
    "impervious class",
    "",
    "Please change the .map file accordingly if you have not",
    "yet done so.  Sorry for the inconvenience  JQ",
    "",
    "Program = modified to allow for non-contributing areas",
    "The file nca.r2s is required - see QUILDARN manual",
    "",
    "Program = modified to allow for mean & max grid elev`s",
    "The file dem.r2s is required - see QUILDARN manual",
    "",
};

// Inputs that later steps read under fixed names. Each that exists is known
// as an input from the start, so that no output of the run replaces it before
// it is read.
constexpr const char* kInputsReadLate[] = {"nca.r2s", "dem.r2s", "class_combine.csv", "class_combine.txt",
                                           "ddsflg_override.txt"};

// The outputs the run may write under fixed names, each through a temporary
// beside it. A file one of them leads to that another run is copying new
// bytes into, or, in a working folder that cannot be locked, a file at one of
// their temporary names (it may be another run's, and is never removed),
// stops the run before its first output rather than partway through its
// outputs.
constexpr std::string_view kOutputs[] = {
    "zal_responses.txt", "nca.xyz",     "new_format.shd", "old_format.shd", "new_shd.r2c",
    "elv_means.r2c",     "elv_max.r2c", "new_ch_par.r2c", "wfo_spec.new",   "new.pdl",
    "1D_reach_locations.xyz",
    "river01.xyz", "river02.xyz", "river03.xyz", "river04.xyz", "river05.xyz",
    "river06.xyz", "river07.xyz", "river08.xyz", "river09.xyz", "river10.xyz",
};

void say_lines(Console& con, std::span<const std::string_view> lines) {
  for (std::string_view l : lines) {
    if (l.empty())
      con.say();
    else
      con.say(l);
  }
}

}  // namespace

void start_up(Run& run, std::optional<std::string_view> arg) {
  Store& s = run.s;
  for (const char* input : kInputsReadLate) run.ch.note_input(input);
  run.ch.refuse_outputs_held_elsewhere(kOutputs);
  s.program_name = "zal";
  allocate_area12(s);

  // Only the argument's length counts: -1 without one; a length of 1 leaves
  // the level at 0.
  const int status = arg ? static_cast<int>(arg->size()) : -1;
  if (status != 1) s.iopt = status;

  run.v.no_errors = 0;
  s.nrvr = 0;
  s.coordsys = "unknown";
  s.datum = "unknown";
  s.zone = "unknown";

  say_lines(run.con, kBanner);
  say_lines(run.con, kNotes);
  run.con.pause("Hit enter to continue - Ctrl C to abort");
  run.con.say();

  allocate_lastgrid(s);
}

}  // namespace zal
