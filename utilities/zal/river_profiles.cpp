// River profiles. chainage and channel are indexed by the ranking's numbers;
// downstream numbers come from next_2d and newnext in the extraction's
// numbering and are turned back through OldRanks before they index anything.
//
// A downstream cell always has a higher rank than the cells draining into it.
// The choice of each further channel needs, for every cell, the length of its
// walk down to the first traced cell; those are found in one pass from the
// highest rank down (each cell's walk is one step more than its downstream
// cell's), so choosing a channel costs one pass over the cells, not one walk
// per cell.
//
// Lengths cut to whole metres are kept as reals: a whole number is exact in a
// float of any size, so cells of 10^18 m are traced as cells of 1 km are,
// where a 64-bit integer would overflow after ten of them.
#include "river_profiles.hpp"

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "renumbering.hpp"

namespace zal {

namespace {

constexpr std::int32_t kChannels = 10;

std::size_t at(std::int32_t n) { return static_cast<std::size_t>(n); }

class RiverTracer {
 public:
  explicit RiverTracer(Run& run)
      : run_(run), s_(run.s), old_rank_(run.s), untraced_(at(run.s.na) + 1, 0), walk_end_(at(run.s.na) + 1, 0) {}

  void trace_and_write() {
    for (std::int32_t n = 1; n <= s_.na; ++n) {
      s_.chainage(at(n)) = 0.0f;
      s_.channel(at(n)) = 0;
    }
    // Channel 1 runs from the cell farthest from the outlet down to the outlet.
    for (std::int32_t m = chainage_and_first_start(); m >= 1 && m <= s_.naa; m = downstream(m))
      s_.channel(at(m)) = 1;
    write_channel(1);

    for (std::int32_t c = 2; c <= kChannels; ++c) {
      // A start already on a channel marks nothing: its file is written empty.
      for (std::int32_t m = next_start(); m >= 1 && s_.channel(at(m)) == 0; m = downstream(m))
        s_.channel(at(m)) = c;
      write_channel(c);
    }
  }

 private:
  // The cell that cell m drains to (the ranking's number), 0 when none. A
  // number that is not higher than m names no downstream cell, so that no walk
  // can go round in a circle.
  std::int32_t downstream(std::int32_t m) const {
    const std::int32_t next = std::abs(s_.next_2d(s_.yyy(at(m)), s_.xxx(at(m))));
    const std::int32_t d = old_rank_(next);
    return d > m ? d : 0;
  }

  // Chainage of every kept cell, from the outlet upward: the start of the first
  // channel is the cell farthest from the outlet (B holds the running maximum
  // cut to whole metres, as the choice of ties depends on it).
  std::int32_t chainage_and_first_start() {
    float best = 0.0f;
    std::int32_t start = 0;
    for (std::int32_t n = s_.naa; n >= 1; --n) {
      if (s_.rank_2d(s_.yyy(at(n)), s_.xxx(at(n))) < 1) continue;
      const std::int32_t m = old_rank_(std::abs(s_.newnext(at(n))));
      if (m >= 1) s_.chainage(at(n)) = s_.chainage(at(m)) + s_.al;
      if (s_.chainage(at(n)) > best) {
        best = std::trunc(s_.chainage(at(n)));
        start = n;
      }
    }
    return start;
  }

  // The start of a further channel: the first cell with the longest walk down
  // to a traced channel. A walk that leaves the basin before it meets one
  // stops the run.
  std::int32_t next_start() {
    // untraced_(m): untraced cells from m down to the first traced cell;
    // walk_end_(m): the cell without a downstream cell that m's walk reaches
    // before any traced cell, 0 when it meets a traced cell.
    for (std::int32_t m = s_.na; m >= 1; --m) {
      if (s_.channel(at(m)) != 0) {
        untraced_[at(m)] = 0;
        walk_end_[at(m)] = 0;
        continue;
      }
      const std::int32_t d = downstream(m);
      untraced_[at(m)] = d == 0 ? 1 : untraced_[at(d)] + 1;
      walk_end_[at(m)] = d == 0 ? m : walk_end_[at(d)];
    }
    float best = 0.0f;
    std::int32_t start = 0;
    for (std::int32_t n = 1; n <= s_.naa; ++n) {
      if (walk_end_[at(n)] != 0) walk_left_the_basin(walk_end_[at(n)]);
      const float length = walk_length(untraced_[at(n)]);
      if (length > best) {
        best = length;
        start = n;
      }
    }
    return start;
  }

  // Length of a walk that passes `untraced` untraced cells before it meets a
  // traced one: al cut to whole metres, then each untraced cell adds al and
  // cuts again.
  float walk_length(std::int32_t untraced) {
    if (lengths_.empty()) lengths_.push_back(std::trunc(s_.al));
    while (lengths_.size() <= at(untraced)) lengths_.push_back(std::trunc(lengths_.back() + s_.al));
    return lengths_[at(untraced)];
  }

  // `end` is the cell where the walk found no downstream cell.
  [[noreturn]] void walk_left_the_basin(std::int32_t end) const {
    Console& con = run_.con;
    const std::int32_t row = s_.yyy(at(end)), col = s_.xxx(at(end));
    con.say("There seems to be a problem in");
    con.say(recio::FreeLine() << "grid no" << s_.rank_2d(row, col) << " row" << row << " column " << col);
    for (const char* line :
         {"Check for -ve slope or missing data", "in this grid - OK if a receiving grid.", "OR",
          "More than one grid drains into the very last grid", "Which means there is more than one outlet.",
          "This can be a problem. Edit the map file so only", "one grid drains into each receiving outlet grid.", "OR",
          "Did you leave blank columns & rows around the", "edges of the data? Maybe not"})
      con.say(line);
    con.say();
    con.say("River profile data not printed");
    con.say("Please check new_format.shd for problems");
    con.say();
    con.say("new_shd.r2c and new_format.shd have been written");
    con.say();
    recio::stop_because("river profiles: the cell in row " + std::to_string(row) + ", column " + std::to_string(col) +
                            " drains to no cell, so the cells that drain to it never reach the river traced to the "
                            "first outlet; river profiles need one outlet that every kept cell drains to",
                        "Program ended in zal @ 2953");
  }

  // The cells of channel c from its upstream end down, to the run log and to
  // the channel's own file.
  void write_channel(std::int32_t c) {
    std::string name = "river00.xyz";
    name[5] = static_cast<char>('0' + c / 10);
    name[6] = static_cast<char>('0' + c % 10);
    if (!run_.ch.open_write(channel::short_lived, name)) {
      run_.con.say("Unable to create " + name + " in the working folder");
      recio::stop_because(run_.ch.unopened(name + " could not be opened for writing"),
                          "Program aborted @ 992, can`t open chainage.dat file");
    }
    text_.clear();
    for (std::int32_t n = 1; n <= s_.na; ++n) {
      if (s_.channel(at(n)) != c) continue;
      const std::int32_t row = s_.yyy(at(n)), col = s_.xxx(at(n));
      line_.clear();
      line_ << centre_x(s_, col) << centre_y(s_, row) << c << s_.chainage(at(n)) << s_.elv_2d(row, col);
      run_.ch.write(channel::run_log, line_.str());
      text_ += line_.str();
      text_ += '\n';
    }
    run_.ch.write_raw(channel::short_lived, text_);
    run_.ch.close(channel::short_lived);
    run_.con.say(recio::FreeLine() << "finished writing " << name);
  }

  Run& run_;
  Store& s_;
  const OldRanks old_rank_;
  ZeroedVector<std::int32_t> untraced_, walk_end_;
  std::vector<float> lengths_;
  std::string text_;
  recio::FreeLine line_;
};

}  // namespace

void write_river_profiles(Run& run) {
  if (run.s.lastgrid(1) != run.s.naa) return;
  RiverTracer(run).trace_and_write();
}

}  // namespace zal
