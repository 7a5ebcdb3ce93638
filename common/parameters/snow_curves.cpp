/*
 * Loads the snow depletion curves into the Store in two passes over one open channel. The counting
 * pass puts each class record straight into nsdc, idump and snocap and finds the largest point
 * count; make_curve_tables sizes sdcsca and sdcd from it; after a rewind the reading pass fills
 * them, looping on the nsdc values of the first pass. SdcFile stands between rdsdc and the line
 * source: it numbers the records and turns a missing or unreadable one into a stop. The order of
 * the points is checked at the end, from the stored tables alone.
 */
#include "parameters/snow_curves.hpp"

#include <algorithm>
#include <string>

#include "io/input_file.hpp"
#include "io/recio.hpp"
#include "io/shown_text.hpp"
#include "io/stop.hpp"

namespace zal {

namespace {

using recio::FreeLine;
using recio::Layout;

constexpr int kSdcChannel = 43;
constexpr int kRunLog = 51;

std::size_t at(int j) { return static_cast<std::size_t>(j); }

// The curve tables made larger when the file needs more points or classes;
// the entries they held keep their places.
void grow(Table2<float>& t, int points, int classes) {
  if (points <= t.extent1() && classes <= t.extent2()) return;
  Table2<float> bigger;
  // Each extent takes the larger of old and needed, so neither shrinks: a table of 4 points by 6
  // classes asked for 6 points and 5 classes becomes 6 by 6.
  bigger.allocate(std::max(points, t.extent1()), std::max(classes, t.extent2()));
  for (int c = 1; c <= t.extent2(); ++c)
    for (int p = 1; p <= t.extent1(); ++p) bigger(p, c) = t(p, c);
  t = std::move(bigger);
}

// sdc_tables_allocated tells the cases apart. While it is false, tables that exist came from
// elsewhere and stop the run, and absent ones are made; once it is true, the tables are this
// reader's own and are only enlarged.
void make_curve_tables(Store& s, int points) {
  ParamStore& p = s.par;
  const char* message = "Error with allocation of areamelta arrays in rdsdca";
  if (!p.sdc_tables_allocated) {
    // A parameter reader that ran first made them with two points per class.
    if (p.sdcsca.allocated() || p.sdcd.allocated())
      recio::stop_because("the snow depletion curve tables were made already, with two points per class, by a "
                          "parameter file read before the snow depletion curve file",
                          message);
    allocate_group(message, [&] {
      p.sdcsca.allocate(points, s.classcount);
      p.sdcd.allocate(points, s.classcount);
    });
    p.sdc_tables_allocated = true;
    return;
  }
  allocate_group(message, [&] {
    grow(p.sdcsca, points, s.classcount);
    grow(p.sdcd, points, s.classcount);
  });
}

class SdcFile {
 public:
  SdcFile(recio::Console& con, recio::LineSource& src, std::string_view name)
      : con_(con), src_(src), name_(name) {}

  // The next record, or the stop naming its number.
  std::string_view next(std::string_view stop_text) {
    // Counted before the read, so a failing record is named by its own number: the header is 1,
    // the first class record 2.
    ++counter_;
    const std::optional<std::string_view> line = src_.next();
    if (!line) fail(" has no line " + std::to_string(src_.line_no() + 1), stop_text);
    return *line;
  }
  void read(const Layout& layout, std::initializer_list<recio::Target> targets, std::string_view stop_text) {
    const std::string_view line = next(stop_text);
    const recio::ReadResult r = recio::read_fixed(line, layout, targets);
    if (r) return;
    // The field without the blanks around it.
    std::string_view field = r.token;
    // For an all-blank field the search gives npos; min turns that into the full length, so the
    // field becomes empty. In the next line npos + 1 then wraps to 0 and nothing more is removed.
    field.remove_prefix(std::min(field.find_first_not_of(' '), field.size()));
    field.remove_suffix(field.size() - (field.find_last_not_of(' ') + 1));
    fail(" line " + std::to_string(src_.line_no()) + ": value " + std::to_string(r.item) + " (\"" +
             recio::shown_text(field) + "\"): " + std::string(r.reason()),
         stop_text);
  }
  // The header record of a pass.
  void start(std::string_view stop_text) {
    counter_ = 0;
    (void)next(stop_text);
  }
  // The console acknowledgement counts as a record.
  void count_acknowledgement() { ++counter_; }

 private:
  // The record's number and the stop; what went wrong where is the stop's
  // reason.
  [[noreturn]] void fail(const std::string& what, std::string_view stop_text) {
    con_.say(FreeLine() << " Error reading line #" << counter_);
    con_.say();
    recio::stop_because("snow depletion curve file " + recio::shown_text(name_) + what, stop_text);
  }
  recio::Console& con_;
  recio::LineSource& src_;
  std::string name_;
  std::int32_t counter_ = 0;
};

}  // namespace

void rdsdc(Store& s, recio::Console& con, recio::Channels& ch) {
  ParamStore& p = s.par;
  const int cc = s.classcount;
  // The counting pass writes to these tables by class, and CellList checks an index only by
  // assert, so a short table has to be caught here.
  for (const auto& [size, table] : {std::pair{s.nsdc.size(), "nsdc"}, std::pair{s.idump.size(), "idump"},
                                    std::pair{s.snocap.size(), "snocap"}})
    if (cc > 0 && size < at(cc))
      recio::stop(std::string("table ") + table + " holds " + std::to_string(size) + " entries but " +
                  std::to_string(cc) + " are needed. Program aborted in rdsdc");

  if (s.fln.size() <= 13) recio::stop("rdsdc: the file-name table has no slot 13. Program aborted in rdsdc");
  const std::string name = s.fln_at(13).str();
  if (recio::no_such_file(name)) {
    con.say();
    con.say("The sdc file is not found");
    con.say(FreeLine() << "Looking for filename:" << name);
    con.say();
    recio::stop_because("snow depletion curve file " + recio::shown_text(name) + " does not exist",
                        "Program aborted in rdsdc @ 59");
  }
  if (!ch.open_read(kSdcChannel, name)) {
    con.say();
    con.say(FreeLine() << "Unable to open file" << std::string_view(name).substr(0, 40));
    con.say("Possible cause(s):");
    con.say("file in use by another application");
    con.say("or target directory does not exist");
    recio::stop_because(recio::open_failure(name, "snow depletion curve file " + recio::shown_text(name) +
                                                      " could not be opened for reading",
                                            ch.open_error()),
                        "Program aborted in rdsdc @ 40");
  }
  // src and f refer to the channel's source, so the channel is closed only after the last read.
  recio::LineSource& src = ch.source(kSdcChannel);
  SdcFile f(con, src, name);
  static const Layout class_record("(2I5,F10.0)");
  // A number written without a decimal point takes the implied decimals: 250 is read as 0.250.
  static const Layout point_record("(2F10.3)");

  // Counting pass: the class records, the points stepped over.
  f.start(" Program aborted in rdsdc @ 40");
  int points = 0;
  for (int c = 1; c <= cc; ++c) {
    f.read(class_record, {&s.nsdc(at(c)), &s.idump(at(c)), &s.snocap(at(c))}, " Program aborted in rdsdc @ 45");
    // Counts of 2, 5 and 3 give 5, so each class gets room for the longest curve; a negative count
    // changes nothing.
    points = std::max(points, s.nsdc(at(c)));
    for (int k = 1; k <= s.nsdc(at(c)); ++k) (void)f.next(" Program aborted in rdsdc @ 53");
  }
  make_curve_tables(s, points);

  // Reading pass.
  src.rewind();
  f.start(" Program aborted in rdsdc @ 81");
  static const Layout capped("(' max value set to 8850 for class=',I5)");
  for (int c = 1; c <= cc; ++c) {
    std::int32_t count = 0, receiver = 0;
    float capacity = 0.0f;
    // Read again only to step past the record: the values go to locals, and the Store keeps those
    // of the counting pass.
    f.read(class_record, {&count, &receiver, &capacity}, " Program aborted in rdsdc @ 89");
    float& snocap = s.snocap(at(c));
    if (!(snocap > 0.0f)) {
      ch.write(kRunLog, " snow redistribution disabled in basin\\zal.sdc");
      ch.write(kRunLog, "");
    }
    // 8850 itself passes; 9000 is cut to 8850 in the Store, through the reference.
    if (!(snocap <= 8850.0f)) {
      con.say(" snocap set too high - weird things happen");
      con.raw(capped.format(c));
      con.say(" hit enter to continue but fix basin/xxx.sdc file");
      con.say();
      snocap = 8850.0f;
      f.count_acknowledgement();
      con.prompt("snowcap set to <8850 - hit enter to continue");
    }
    const int n = s.nsdc(at(c));
    // Only a message: with 25 points all 25 are still stored, as the tables were sized from the
    // file's own counts.
    if (n > 20) con.say(" maximum of 20 points allowed on sdc!");
    for (int k = 1; k <= n; ++k) {
      f.read(point_record, {&p.sdcsca(k, c), &p.sdcd(k, c)}, " Program aborted in rdsdc@45");
      if (!(p.sdcd(k, c) >= 0.0f)) con.say(" sdc depths must be positive");
      if (!(p.sdcsca(k, c) >= 0.0f)) con.say(" sdc sca values must be positive");
    }
  }
  ch.close(kSdcChannel);

  for (int c = 1; c <= cc; ++c) {
    for (int k = 2; k <= s.nsdc(at(c)); ++k) {
      // Each point is compared with the one before it, and equal values are reported too: depths
      // 0, 50, 50 give one message, at k = 3. A class with fewer than two points has nothing to
      // compare.
      if (!(p.sdcd(k, c) > p.sdcd(k - 1, c))) con.say(" sdc depths must be monotonically increasing");
      if (!(p.sdcsca(k, c) > p.sdcsca(k - 1, c))) con.say(" sca must be input in order \\(i.e. 0 thru 1.0\\)");
    }
  }
}

}  // namespace zal
