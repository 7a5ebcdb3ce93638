#pragma once
// The sectioned parameter file as the positional reader takes it: record by
// record in a fixed order, each record known by its position alone. A record
// is a header (one whole line), a value record (the keyword word, then its
// values in free format, continued over lines when the line holds too few), a
// text or keyword record (one word; blank lines before it are passed over) or
// a skipped record (exactly one line, blank or not).
//
// A record that fails to read (the file ends, or a word is not a number) is
// remembered until the next section check, which then stops the run and names
// the line; a section whose last record alone failed is caught the same way.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "io/channels.hpp"
#include "io/console.hpp"
#include "io/recio.hpp"
#include "store/store.hpp"

namespace zal::positional {

inline constexpr int kRunLog = 51;

class PositionalFile {
 public:
  PositionalFile(Store& store, recio::Console& console, recio::LineSource& source, std::string file_name)
      : s(store), p(store.par), con(console), src_(source), reader_(source), name_(std::move(file_name)) {}

  Store& s;
  ParamStore& p;
  recio::Console& con;

  // One of the three header records; a file that ends first stops the run.
  void header();
  // `what` names the line expected at the position, for the failure message.
  void skip(std::string_view what);
  void text(std::string_view what);
  // One word into `junk`; not remembered as a failure (the caller tests it).
  // A quote that its line does not close stops the run.
  recio::ReadResult keyword();

  // Value records: the keyword word into `junk`, then the values.
  void values(std::string_view what, std::span<const recio::Target> targets);
  void real(std::string_view what, float& v);
  void integer(std::string_view what, std::int32_t& v);
  // Entries 1..count of a per-class or per-river-class table.
  void reals(std::string_view what, CellList<float>& table, int count);
  void integers(std::string_view what, CellList<std::int32_t>& table, int count);
  // Names of 10 characters; a name the read does not reach keeps its value.
  void names(std::string_view what, CellList<Text10>& table, int count);

  // The section check: when a record of the section failed, the failure, the
  // section's message, an empty line, the pause and the stop, whose reason is
  // the failure.
  void check(std::string_view message, std::string_view stop_text);

  const std::string& junk() const { return junk_; }
  const std::string& name() const { return name_; }
  // The number of the line last read.
  std::size_t line_no() const { return src_.line_no(); }

  void say(std::string_view text) { con.say(text); }
  void say(const recio::FreeLine& line) { con.say(line); }

 private:
  void note(std::string_view what, const recio::ReadResult& r, int first_value);

  recio::LineSource& src_;
  recio::ListReader reader_;
  std::string name_;
  std::string junk_;         // keyword word of the last value or keyword record
  std::string record_text_;  // header, text and closing records; never used
  bool failed_ = false;
  std::string failure_;      // where the first failure since the last check was
};

// The sections in the order the file holds them.
void read_global_parameters(PositionalFile& f);
void read_routing_parameters(PositionalFile& f);
void read_hydrological_parameters(PositionalFile& f);
void read_snow_parameters(PositionalFile& f);
void copy_repeated_class(Store& s);
void read_interception_and_evaporation(PositionalFile& f);
void read_optimization_switches(PositionalFile& f);
void read_api_limits(PositionalFile& f);
void read_hydrological_par_limits(PositionalFile& f);
void read_global_snow_par_limits(PositionalFile& f);
void read_snow_par_limits(PositionalFile& f);
void read_routing_par_limits(PositionalFile& f);
void read_global_par_limits(PositionalFile& f);

}  // namespace zal::positional
