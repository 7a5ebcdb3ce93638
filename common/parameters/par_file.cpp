/*
 * Loads a keyword parameter file into a line table and gives the section readers their means of
 * reading one line of it. load() runs first: it fills the table and notes where the section
 * markers stand, and take_comments() and the sections' line ranges rest on those numbers. A
 * keyword line is then read in free format through keep() or strict(), which share read(). keep()
 * leaves the first failure in read_status and failure, where test() finds it at the end of a
 * section; strict() stops at the failing line.
 */
#include "parameters/par_file.hpp"

#include <string>

#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace zal::par {

namespace {

using recio::FreeLine;
using recio::ReadResult;
using recio::Target;

struct MarkerText {
  std::string_view text;
  std::size_t columns;  // leading columns of the line compared
};

// In the order a line is compared with them. ":GlobalParameters" is compared
// on 19 columns, so columns 18 and 19 must be blank.
constexpr MarkerText kMarkers[26] = {
    {":GlobalParameters", 19},      {":EndGlobalParameters", 20},
    {":RoutingParameters", 18},     {":EndRoutingParameters", 21},
    {":HydrologicalParam", 18},     {":EndHydrologicalParam", 21},
    {":SnowParameters", 15},        {":EndSnowParameters", 18},
    {":InterceptionCapacity", 21},  {":EndInterceptionCapacity", 24},
    {":MonthlyEvap", 12},           {":EndMonthlyEvap", 15},
    {":OptimizationSwitches", 21},  {":EndOptimizationSwitches", 24},
    {":APILimits", 10},             {":EndAPILimits", 13},
    {":HydrologicalParLimits", 22}, {":EndHydrologicalParLimits", 25},
    {":GlobalSnowParLimits", 20},   {":EndGlobalSnowParLimits", 23},
    {":SnowParLimits", 14},         {":EndSnowParLimits", 17},
    {":RoutingParLimits", 17},      {":EndRoutingParLimits", 20},
    {":GlobalParLimits", 16},       {":EndGlobalParLimits", 19},
};

}  // namespace

bool columns_equal(std::string_view line, std::string_view text, std::size_t n) {
  // Columns past the end of either text count as blanks, so a short line needs no bounds check by
  // the caller. Text beyond column n is ignored.
  for (std::size_t k = 0; k < n; ++k) {
    const char a = k < line.size() ? line[k] : ' ';
    const char b = k < text.size() ? text[k] : ' ';
    if (a != b) return false;
  }
  return true;
}

void ParFile::load(recio::LineSource& src) {
  // Everything the last load left is cleared, so no marker number outlives its file. Slot 0 of the
  // line table stays an empty string, which makes line[1] the first line.
  par_line_count = 0;
  marker_line.fill(0);
  line.assign(1, std::string());
  // Every line is held, so the file as a whole is held to the bound of one
  // line: a file of many long lines never takes more memory than that.
  std::size_t held = 0;
  while (std::optional<std::string_view> l = src.next()) {
    // Tested before the line is stored: 1000 lines pass and the 1001st stops.
    if (par_line_count == kMaxLines)
      recio::stop("parameter file " + recio::shown_text(name) + " holds more than " + std::to_string(kMaxLines) +
                  " lines, the most the reader takes. Program aborted in read_par_parser");
    held += l->size();
    if (held > recio::kLongestLine)
      recio::stop("parameter file " + recio::shown_text(name) + ", line " + std::to_string(src.line_no()) +
                  ": the file holds more than 256 MiB, the most the reader takes. Program aborted in read_par_parser");
    ++par_line_count;
    line.emplace_back(*l);
    for (std::size_t k = 0; k < std::size(kMarkers); ++k) {
      if (columns_equal(*l, kMarkers[k].text, kMarkers[k].columns)) {
        // Table entry k belongs to marker number k + 1, as the Marker enum counts from 1. When a
        // marker occurs twice, the later line wins.
        marker_line[k + 1] = par_line_count;
        break;
      }
    }
  }
}

void ParFile::take_comments() {
  // Without a ":GlobalParameters" line the number is 0 and no comment is taken.
  for (int n = 1; n <= marker_line[global_parameters]; ++n) {
    const std::string& l = line[static_cast<std::size_t>(n)];
    if (l.empty() || l[0] != '#') continue;
    if (p.par_comment_count < kMaxComments) {
      // The count goes up first, so comments fill entries 1 to 100 and entry 0 stays unused.
      ++p.par_comment_count;
      p.parfilecomment[static_cast<std::size_t>(p.par_comment_count)] = std::string_view(l).substr(0, 72);
    } else {
      say("max number of comments in the parfile ");
      say("GlobalParameter section exceeds 100");
      say("Rest of comments are not passed on");
      con.pause("Hit enter to continue");
    }
  }
}

ReadResult ParFile::read(int n, std::span<const Target> targets) {
  std::vector<Target> all;
  all.reserve(targets.size() + 1);
  // The keyword is read as an item of its own ahead of the values, so the callers list value
  // targets alone.
  all.emplace_back(recio::Text{&junk_, 60});
  all.insert(all.end(), targets.begin(), targets.end());
  return recio::read_list(line[static_cast<std::size_t>(n)], all);
}

std::string ParFile::where(int n, std::string_view keyword, const ReadResult& r) const {
  // The keyword as the line's first word holds it, without the comma after it.
  if (!keyword.empty() && keyword.back() == ',') keyword.remove_suffix(1);
  // The keyword is item 1 of the list, so a bad item 3 is reported as value 2.
  std::string w = "parameter file " + recio::shown_text(name) + " line " + std::to_string(n) + " (" +
                  std::string(keyword) + "): ";
  w += r.status == recio::Status::end ? "the line ends before value " + std::to_string(r.item - 1)
                                      : "value " + std::to_string(r.item - 1) + " (\"" + recio::shown_text(r.token) + "\"): " +
                                            std::string(r.reason());
  return w;
}

void ParFile::keep(int n, std::string_view keyword, std::span<const Target> targets) {
  const ReadResult r = read(n, targets);
  if (r) return;
  // Only the first failure is kept; later ones in the section must not replace its line number.
  if (read_status == 0) failure = where(n, keyword, r);
  read_status = 1;
}

void ParFile::strict(int n, std::string_view keyword, std::span<const Target> targets) {
  const ReadResult r = read(n, targets);
  if (r) return;
  recio::stop(where(n, keyword, r) + ". Program aborted in read_par_parser");
}

void ParFile::test(std::string_view label, std::string_view stop_text) {
  if (read_status == 0) return;
  say(failure);
  say(label);
  con.say();
  con.pause("hit enter to abort the program");
  recio::stop_because(failure, stop_text);
}

}  // namespace zal::par
