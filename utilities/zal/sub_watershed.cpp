// Sub-watershed extraction. While cells are selected the sign of a ranked
// cell's rank_2d (and of its next_2d) marks it: negative = dropped, positive
// = kept.
#include "sub_watershed.hpp"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace zal {

namespace {

using recio::FreeLine;

struct Cell {
  int i, j;
};

Cell cell_of(const Store& s, std::int32_t n) {
  return {s.yyy(static_cast<std::size_t>(n)), s.xxx(static_cast<std::size_t>(n))};
}

void keep(Store& s, Cell c) {
  s.rank_2d(c.i, c.j) = std::abs(s.rank_2d(c.i, c.j));
  s.next_2d(c.i, c.j) = std::abs(s.next_2d(c.i, c.j));
}

void drop(Store& s, Cell c) {
  s.rank_2d(c.i, c.j) = -std::abs(s.rank_2d(c.i, c.j));
  s.next_2d(c.i, c.j) = -std::abs(s.next_2d(c.i, c.j));
}

// The rank_2d of the cell that rank n drains to (n up to naa).
std::int32_t downstream_rank(const Store& s, Cell c) {
  const Cell d = cell_of(s, std::abs(s.next_2d(c.i, c.j)));
  return s.rank_2d(d.i, d.j);
}

// Outlets and inlets must name ranked cells before they index the cell lists.
void check_outlets_and_inlets(const Run& run) {
  const Store& s = run.s;
  for (std::int32_t k = 1; k <= run.v.no_outlets; ++k) {
    const std::int32_t lg = s.lastgrid(static_cast<std::size_t>(k));
    if (lg < 1 || lg > s.na)
      recio::stop("outlet " + std::to_string(k) + " is rank " + std::to_string(lg) +
                  ", which is not a ranked cell of the watershed (ranks 1 to " + std::to_string(s.na) +
                  "). Program aborted");
  }
  for (std::int32_t k = 1; k <= run.v.no_inlets; ++k) {
    const std::int32_t in = s.inletgrid[static_cast<std::size_t>(k - 1)];
    if (in < 1 || in > s.naa)
      recio::stop("inlet " + std::to_string(k) + " is rank " + std::to_string(in) +
                  ", which is not a cell of the watershed above its receiving cells (ranks 1 to " +
                  std::to_string(s.naa) + "). Program aborted");
  }
}

void select_for_outlets(Run& run) {
  Store& s = run.s;
  Channels& ch = run.ch;
  const std::int32_t no_outlets = run.v.no_outlets;
  FreeLine rec;
  const auto log = [&] {
    ch.write(channel::run_log, rec.str());
    rec.clear();
  };

  ch.write(channel::run_log, (FreeLine() << "passed line 1549").str());
  ch.write(channel::run_log, "");
  ch.write(channel::run_log, (FreeLine() << "list of outlet grids:").str());
  for (std::int32_t k = 1; k <= no_outlets; ++k) {
    rec << k << s.lastgrid(static_cast<std::size_t>(k));
    log();
  }
  ch.write(channel::run_log, "");
  ch.write(channel::run_log, (FreeLine() << "n,lg,lstgrid,i,j,rank,next").str());

  std::string cells;
  for (std::int32_t n = 1; n <= s.na; ++n) {
    const Cell c = cell_of(s, n);
    drop(s, c);
    FreeLine cell(std::move(cells));
    cell << n << no_outlets + 1 << c.i << c.j << s.rank_2d(c.i, c.j) << s.next_2d(c.i, c.j);
    cells = cell.take();
    cells += '\n';
    ch.write_when_full(channel::run_log, cells);
  }
  ch.write_raw(channel::run_log, cells);

  ch.write(channel::run_log, (FreeLine() << "lg,lstgrid,i,j,rank,next").str());
  std::int32_t highest = 0;    // the highest outlet rank
  std::int32_t receiving = 0;  // the highest outlet that is a receiving cell
  for (std::int32_t k = 1; k <= no_outlets; ++k) {
    const std::int32_t lg = s.lastgrid(static_cast<std::size_t>(k));
    highest = std::max(highest, lg);
    if (lg > s.naa) receiving = std::max(receiving, lg);
    const Cell c = cell_of(s, lg);
    if (s.rank_2d(c.i, c.j) < 0 && s.next_2d(c.i, c.j) < 0) {
      keep(s, c);
      rec << k << lg << c.i << c.j << s.rank_2d(c.i, c.j) << s.next_2d(c.i, c.j);
      log();
    }
  }

  // One downward pass serves every outlet: a downstream cell has the higher
  // rank, so it is settled before the cells that drain into it. An outlet that
  // is a receiving cell keeps every cell ranked at or below it.
  for (std::int32_t n = highest; n >= 1; --n) {
    const Cell c = cell_of(s, n);
    if (s.rank_2d(c.i, c.j) >= 0) continue;
    if (n <= receiving || (n <= s.naa && downstream_rank(s, c) > 0)) keep(s, c);
  }
}

// Drops every cell that drains into an inlet, directly or through other
// cells; the inlet itself stays as a headwater cell of the new basin. One
// downward pass serves both inlets: a downstream cell has the higher rank, so
// it is settled before the cells that drain into it, and a cell is dropped
// when its downstream cell is a kept inlet or was dropped in this pass. Cells
// draining to another outlet are left alone. An inlet that the outlets do not
// keep, or that drains into another inlet, cuts nothing off; a note names it.
void drop_above_inlets(Run& run) {
  Store& s = run.s;
  const std::int32_t no_inlets = run.v.no_inlets;
  if (no_inlets < 1) return;
  const auto inlet = [&](std::int32_t k) { return s.inletgrid[static_cast<std::size_t>(k - 1)]; };
  const auto kept = [&](std::int32_t n) {
    const Cell c = cell_of(s, n);
    return s.rank_2d(c.i, c.j) > 0;
  };
  const auto note = [&](std::int32_t k, const char* why) {
    run.con.say("Note: inlet " + std::to_string(k) + " (rank " + std::to_string(inlet(k)) + ")" + why);
  };

  std::int32_t top = 0;  // the highest inlet that the outlets keep
  for (std::int32_t k = 1; k <= no_inlets; ++k) {
    if (kept(inlet(k)))
      top = std::max(top, inlet(k));
    else
      note(k, " is outside the area kept for the outlets: it cuts nothing off");
  }
  const auto is_kept_inlet = [&](std::int32_t n) {
    for (std::int32_t k = 1; k <= no_inlets; ++k)
      if (inlet(k) == n) return kept(n);
    return false;
  };

  std::vector<bool> cut(static_cast<std::size_t>(top) + 1, false);
  for (std::int32_t n = top - 1; n >= 1; --n) {
    const Cell c = cell_of(s, n);
    if (s.rank_2d(c.i, c.j) < 0) continue;
    const std::int32_t down = s.next_2d(c.i, c.j);
    if (down < 1 || down > top) continue;
    if (cut[static_cast<std::size_t>(down)] || is_kept_inlet(down)) {
      cut[static_cast<std::size_t>(n)] = true;
      drop(s, c);
    }
  }
  for (std::int32_t k = 1; k <= no_inlets; ++k)
    if (inlet(k) <= top && cut[static_cast<std::size_t>(inlet(k))])
      note(k, " drains into another inlet: it is left out with that inlet's upstream area");
}

void echo_selection(Run& run) {
  Store& s = run.s;
  Channels& ch = run.ch;
  const recio::Layout row_layout("(9995i5)");
  std::vector<std::int32_t> row(static_cast<std::size_t>(std::max(s.xcount, 0)));
  std::string text;
  const auto grid = [&](const Grid<std::int32_t>& g) {
    for (int i = 1; i <= s.ycount; ++i) {
      for (int j = 1; j <= s.xcount; ++j) row[static_cast<std::size_t>(j - 1)] = std::max(g(i, j), 0);
      text.clear();
      row_layout.write_row(text, row);
      ch.write_raw(channel::run_log, text);
    }
  };
  ch.write(channel::run_log, (FreeLine() << "*****************************************************").str());
  ch.write(channel::run_log, (FreeLine() << "rank").str());
  grid(s.rank_2d);
  ch.write(channel::run_log, (FreeLine() << "next").str());
  grid(s.next_2d);
}

// Numbers the kept cells so that ranks 1..B are exactly the cells that drain
// on to another kept cell and B+1..T the cells without one (new outlets, kept
// receiving cells), each group in its old order: the routing model routes
// ranks 1..B and reads the rest as outlets. Every cell still drains to a
// higher number: a downstream cell that drains on comes later in the old
// order, and one that does not lies above B. With one outlet, or outlets
// nested one into the other, the cells without a downstream cell are already
// the last ones, so the numbering is the old order.
void renumber(Run& run) {
  Store& s = run.s;
  const auto kept = [&](std::int32_t n) {
    const Cell c = cell_of(s, n);
    return s.rank_2d(c.i, c.j) >= 1;
  };
  const auto drains_on = [&](std::int32_t n) {
    if (n > s.naa || !kept(n)) return false;
    const Cell c = cell_of(s, n);
    const std::int32_t down = s.next_2d(c.i, c.j);
    return down >= 1 && down <= s.na && kept(down);
  };

  std::int32_t draining = 0;
  for (std::int32_t n = 1; n <= s.na; ++n) draining += drains_on(n);
  std::int32_t count = 0, without = draining;
  for (std::int32_t n = 1; n <= s.na; ++n) {
    const auto k = static_cast<std::size_t>(n);
    s.newrank(k) = 0;
    s.newnext(k) = 0;
    if (!kept(n)) continue;
    s.newrank(k) = drains_on(n) ? ++count : ++without;
  }
  run.v.new_grid_count = without;

  for (std::int32_t n = 1; n <= s.na; ++n) {
    const Cell c = cell_of(s, n);
    if (!kept(n) || n > s.naa) continue;
    s.newnext(static_cast<std::size_t>(n)) = s.newrank(static_cast<std::size_t>(s.next_2d(c.i, c.j)));
  }
  for (std::int32_t n = 1; n <= s.na; ++n) {
    const Cell c = cell_of(s, n);
    const bool in_basin = kept(n);
    s.rank_2d(c.i, c.j) = in_basin ? s.newrank(static_cast<std::size_t>(n)) : 0;
    if (n <= s.naa) s.next_2d(c.i, c.j) = in_basin ? s.newnext(static_cast<std::size_t>(n)) : 0;
    if (s.newnext(static_cast<std::size_t>(n)) == 0) s.frac_2d(c.i, c.j) = 0.0f;
  }
}

// Empty rows or columns at one edge beyond a margin of two, held in 16 bits
// (a wider margin is cut to 32767: more empty cells are written, none lost).
std::int16_t removable(int empty) {
  const int c = empty >= 3 ? empty - 2 : 0;
  return static_cast<std::int16_t>(std::min(c, 32767));
}

void count_margins(Run& run) {
  const Store& s = run.s;
  const int ny = s.ycount, nx = s.xcount;
  // The rows and columns that hold a kept cell, found in one pass.
  int first_row = 0, last_row = 0, first_col = nx + 1, last_col = 0;
  for (int i = 1; i <= ny; ++i) {
    const std::int32_t* r = s.rank_2d.row_ptr(i);
    for (int j = 1; j <= nx; ++j) {
      if (r[j - 1] < 1) continue;
      if (first_row == 0) first_row = i;
      last_row = i;
      first_col = std::min(first_col, j);
      last_col = std::max(last_col, j);
    }
  }
  const bool any = first_row != 0;
  run.v.rows_removed_north = removable(any ? ny - last_row : 0);
  run.v.rows_removed_south = removable(any ? first_row - 1 : 0);
  run.v.cols_removed_west = removable(any ? first_col - 1 : 0);
  run.v.cols_removed_east = removable(any ? nx - last_col : 0);
}

// A basin whose every kept cell is an outlet has no cell with basin area
// left: nothing could be written in its place, so the run stops here, before
// any output file is opened.
void check_basin_left(const Run& run) {
  const Store& s = run.s;
  for (std::int32_t n = 1; n <= s.na; ++n)
    if (s.newnext(static_cast<std::size_t>(n)) != 0) return;
  recio::stop("The outlets and inlets chosen keep no basin cell (cells kept: " +
              std::to_string(run.v.new_grid_count) + ", all of them outlets). Choose other outlets or inlets. "
              "Program aborted");
}

}  // namespace

void extract_sub_watershed(Run& run) {
  check_outlets_and_inlets(run);
  select_for_outlets(run);
  drop_above_inlets(run);
  echo_selection(run);
  renumber(run);
  check_basin_left(run);
  count_margins(run);
}

}  // namespace zal
