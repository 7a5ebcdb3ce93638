// The numbering of the kept cells with several outlets, as the routing model
// reads it from new_shd.r2c: ranks 1..:numGridsInBasin (B) each drain to a
// higher rank, ranks B+1..:TotalNumOfGrids (T) are outlets and receiving
// cells with Next 0; both listings list the same ranks and Next values in
// rank order.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_zal.hpp"

namespace {

using testing_zal::run_zal;
using testing_zal::RunResult;
using testing_zal::RunSpec;

// A grid cell, row 1 the south edge.
struct Cell {
  int row = 0, col = 0;
  bool operator==(const Cell&) const = default;
};

// The step of each drainage code (1 north-east, then clockwise).
constexpr std::array<Cell, 9> kSteps{{{0, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, -1}, {1, -1}, {1, 0}}};

int code_towards(Cell from, Cell to) {
  for (int code = 1; code <= 8; ++code)
    if (from.row + kSteps[static_cast<std::size_t>(code)].row == to.row &&
        from.col + kSteps[static_cast<std::size_t>(code)].col == to.col)
      return code;
  return 0;
}

// A watershed map and the answers that choose its outlets and inlets. Cells
// with elevation 0 lie outside; receiving cells have elevation above 0 and no
// basin fraction; every other ranked cell is a basin cell with a drainage code.
struct Basin {
  int rows = 0, cols = 0;  // the whole grid, its border of empty cells included
  std::vector<int> elevation, code;
  std::vector<bool> receiving;
  std::vector<int> outlets, inlets;  // ranks as a modeller types them

  Basin(int r, int c)
      : rows(r), cols(c), elevation(static_cast<std::size_t>(r * c)), code(elevation.size()),
        receiving(elevation.size()) {}
  std::size_t at(Cell c) const { return static_cast<std::size_t>((c.row - 1) * cols + c.col - 1); }
  bool ranked(Cell c) const { return elevation[at(c)] > 0; }
  // The cell a basin cell drains to.
  Cell downstream(Cell c) const {
    const Cell step = kSteps[static_cast<std::size_t>(code[at(c)])];
    return {c.row + step.row, c.col + step.col};
  }

  // The ranking: elevation descending, then row, then column.
  std::vector<Cell> by_rank() const {
    std::vector<Cell> cells;
    for (int i = 1; i <= rows; ++i)
      for (int j = 1; j <= cols; ++j)
        if (ranked({i, j})) cells.push_back({i, j});
    std::stable_sort(cells.begin(), cells.end(),
                     [&](Cell a, Cell b) { return elevation[at(a)] > elevation[at(b)]; });
    return cells;
  }

  // A block of the map: its rows from the north edge down.
  std::string block(const std::string& name, auto value) const {
    std::string text = name + "\n";
    for (int i = rows; i >= 1; --i) {
      for (int j = 1; j <= cols; ++j) text += (j > 1 ? " " : "") + std::to_string(value(Cell{i, j}));
      text += "\n";
    }
    return text;
  }
  std::string map() const {
    const auto basin = [&](Cell c) { return ranked(c) && !receiving[at(c)]; };
    const auto basin_value = [&](int v) { return [=, this](Cell c) { return basin(c) ? v : 0; }; };
    std::string text = "#\n:Projection UTM\n:Ellipsoid GRS80\n:Zone 17\n:xOrigin 0.0\n:yOrigin 0.0\n:xCount " +
                       std::to_string(cols) + "\n:yCount " + std::to_string(rows) +
                       "\n:xDelta 1000.0\n:yDelta 1000.0\n:contourInterval 10.0\n:imperviousArea 0.0\n"
                       ":classCount 3\n:elevConversion 1.0\n:endHeader\n";
    text += block("elevations", [&](Cell c) { return elevation[at(c)]; });
    text += block("fractions", basin_value(100));
    text += block("directions", [&](Cell c) { return basin(c) ? code[at(c)] : 0; });
    text += block("river classes", basin_value(1));
    text += block("contour counts", basin_value(1));
    text += block("channel counts", basin_value(1));
    text += block("reach numbers", basin_value(0));
    text += block("forest", basin_value(90));
    text += block("water", basin_value(5));
    text += block("urban", basin_value(5));
    return text;
  }
  std::string responses() const {
    const auto list = [](const std::vector<int>& ranks) {
      std::string text = std::to_string(ranks.size());
      for (const int r : ranks) text += " " + std::to_string(r);
      return text;
    };
    return "version_#                     4\n"
           "map_file_name                 basin.map\n"
           "par_file_name                 na\n"
           "initial                       TEST\n"
           "no_outlets_&_locations        " + list(outlets) + "\n"
           "no_inlets_&_locations         " + list(inlets) + "\n"
           "wetland_split_%                  0.0000000\n"
           "split_type_1~2                2\n"
           "min_allowed_slope                0.0001000\n"
           "adjust_frac_y|n               n\n"
           "nca_choice_1|2                0\n"
           "%_to_use(choice_1)               0.0000000\n"
           "nca_classes(1-3)(choice_2)    0\n"
           "create_max|mean.r2c_y~n       n\n";
  }
  RunResult run() const { return run_zal(RunSpec{.files = {{"basin.map", map()}, {"zal_responses.txt", responses()}}}); }
};

// What new_shd.r2c says of the kept cells: the two counts and the Rank and
// Next frames, indexed by the full grid's cells.
struct Watershed {
  int total = 0, in_basin = 0;
  int rows_south = 0, cols_west = 0;  // the window's offset in the full grid
  std::map<int, Cell> cell_of_rank;
  std::map<int, int> next_of_rank;
  std::string fault;  // what does not read
};

int header_value(const std::string& text, const std::string& key) {
  const std::size_t at = text.find("\n" + key + " ");
  return at == std::string::npos ? -1 : static_cast<int>(std::stof(text.substr(at + key.size() + 2, 40)));
}

Watershed read_watershed(const std::string& text) {
  Watershed w;
  w.total = header_value(text, ":TotalNumOfGrids");
  w.in_basin = header_value(text, ":numGridsInBasin");
  w.rows_south = header_value(text, ":yOrigin") / 1000;
  w.cols_west = header_value(text, ":xOrigin") / 1000;
  const int nx = header_value(text, ":xCount"), ny = header_value(text, ":yCount");
  std::istringstream in(text.substr(text.find(":EndHeader")));
  std::string line;
  std::getline(in, line);
  std::vector<std::vector<int>> frames[2];  // Rank and Next, window rows from the south
  for (auto& frame : frames)
    for (int i = 1; i <= ny && std::getline(in, line); ++i) {
      std::istringstream row(line);
      frame.emplace_back(static_cast<std::size_t>(nx));
      for (int& v : frame.back()) row >> v;
    }
  if (static_cast<int>(frames[1].size()) != ny) w.fault = "the frames are short";
  for (int i = 1; i <= static_cast<int>(frames[1].size()); ++i)
    for (int j = 1; j <= nx; ++j) {
      const int rank = frames[0][static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
      if (rank == 0) continue;
      if (w.cell_of_rank.count(rank) != 0) w.fault += " rank " + std::to_string(rank) + " stands twice;";
      w.cell_of_rank[rank] = {i + w.rows_south, j + w.cols_west};
      w.next_of_rank[rank] = frames[1][static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(j - 1)];
    }
  return w;
}

// A listing's records: rank, next, row and column (in the window), from fixed
// columns of each record.
struct Record {
  int rank, next, row, col;
  bool operator==(const Record&) const = default;
};

std::vector<Record> read_listing(const std::string& text, const std::string& last_header_line, bool old_format) {
  std::vector<Record> records;
  std::istringstream in(text.substr(text.find(last_header_line)));
  std::string line;
  std::getline(in, line);
  const auto field = [&](std::size_t from) { return std::stoi(line.substr(from, 5)); };
  while (std::getline(in, line)) {
    if (old_format)
      records.push_back({field(0), field(67), field(5), field(10)});
    else
      records.push_back({field(0), field(5), field(10), field(15)});
  }
  return records;
}

// The rank of each cell of the full grid, 0 where none.
std::vector<int> ranks_by_cell(const Basin& b, const Watershed& w) {
  std::vector<int> rank_at(b.elevation.size());
  for (const auto& [rank, cell] : w.cell_of_rank) rank_at[b.at(cell)] = rank;
  return rank_at;
}

// Checks a run's new_shd.r2c and listings against the basin it was made from.
void check_numbering(const Basin& b, const RunResult& r) {
  const Watershed w = read_watershed(r.file("new_shd.r2c"));
  ASSERT_EQ(w.fault, "");
  ASSERT_GE(w.total, 1);
  ASSERT_GE(w.in_basin, 1);
  ASSERT_LE(w.in_basin, w.total);
  ASSERT_EQ(static_cast<int>(w.cell_of_rank.size()), w.total) << "each rank 1..T at exactly one cell";
  ASSERT_EQ(w.cell_of_rank.rbegin()->first, w.total);
  const std::vector<int> rank_at = ranks_by_cell(b, w);

  std::vector<Record> expected;
  for (const auto& [rank, cell] : w.cell_of_rank) {
    const int next = w.next_of_rank.at(rank);
    SCOPED_TRACE("rank " + std::to_string(rank));
    if (rank <= w.in_basin) {
      EXPECT_GT(next, rank);
      EXPECT_LE(next, w.total);
      // Next names the cell that this cell drains to.
      if (w.cell_of_rank.count(next) != 0) {
        EXPECT_EQ(w.cell_of_rank.at(next), b.downstream(cell));
      }
    } else {
      EXPECT_EQ(next, 0);
      // A cell without a Next is a receiving cell or drains to a cell left out.
      if (!b.receiving[b.at(cell)]) {
        EXPECT_EQ(rank_at[b.at(b.downstream(cell))], 0);
      }
    }
    expected.push_back({rank, next, cell.row - w.rows_south, cell.col - w.cols_west});
  }
  EXPECT_EQ(read_listing(r.file("new_format.shd"), "   n, next, row, col", false), expected);
  EXPECT_EQ(read_listing(r.file("old_format.shd"), "# rows & columns resp.", true), expected);
}

// A map whose kept cells lie in three branches and two receiving cells
// (a grid of 6 rows and 5 columns, its rows from the north edge down):
//
//   row 5:  a  g  d        a=90 g=80 d=85
//   row 4:  b  h  e        b=70 h=60 e=65     every cell drains south,
//   row 3:  c  i  f        c=50 i=40 f=45     but i drains south-west
//   row 2:  R1 .  R2       R1=2 R2=1          receiving cells
//
// Ranks: a1 d2 g3 b4 e5 h6 c7 f8 i9 R1=10 R2=11 (na 11, naa 9). Downstream:
// a>b, d>e, g>h, b>c, e>f, h>i, c>R1, f>R2, i>R1.
Basin three_branches() {
  Basin b(6, 5);
  const auto put = [&](Cell c, int elevation, Cell down) {
    b.elevation[b.at(c)] = elevation;
    b.code[b.at(c)] = code_towards(c, down);
  };
  const Cell a{5, 2}, g{5, 3}, d{5, 4}, bb{4, 2}, h{4, 3}, e{4, 4}, c{3, 2}, i{3, 3}, f{3, 4}, r1{2, 2}, r2{2, 4};
  put(a, 90, bb);
  put(g, 80, h);
  put(d, 85, e);
  put(bb, 70, c);
  put(h, 60, i);
  put(e, 65, f);
  put(c, 50, r1);
  put(i, 40, r1);
  put(f, 45, r2);
  for (const auto& [cell, elevation] : {std::pair{r1, 2}, std::pair{r2, 1}}) {
    b.elevation[b.at(cell)] = elevation;
    b.receiving[b.at(cell)] = true;
  }
  return b;
}

struct Numbering {
  const char* name;
  std::vector<int> outlets, inlets;  // as typed: a chosen outlet keeps the cell it drains to
  int total, in_basin;
  // Rank and Next of the grid's rows 2..5 (columns 1..5), from the north
  // edge down.
  std::array<std::array<int, 5>, 4> rank, next;
};

// Worked by hand from the ranks above.
const Numbering kNumberings[] = {
    // Outlets at b (a chosen) and at i (h chosen): kept a, b and g, h, i.
    // Cells that drain on, in their old order: a, g, h; then b and i.
    {"two outlets on separate branches", {1, 6}, {}, 5, 3,
     {{{0, 1, 2, 0, 0}, {0, 4, 3, 0, 0}, {0, 0, 5, 0, 0}, {0, 0, 0, 0, 0}}},
     {{{0, 4, 3, 0, 0}, {0, 0, 5, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}}},
    // Outlets at b (a chosen) and at c (b chosen): b drains into c, the only
    // new outlet; the numbering keeps the old order.
    {"outlet into outlet", {1, 4}, {}, 3, 2,
     {{{0, 1, 0, 0, 0}, {0, 2, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 0, 0, 0}}},
     {{{0, 2, 0, 0, 0}, {0, 3, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0}}}},
    // Outlet at the receiving cell R1 (c chosen): every cell ranked up to 10
    // is kept, R2 is not, so f (old 8) becomes an outlet. Drain on: a d g b e
    // h c i = 1..8; then f = 9 and R1 = 10.
    {"outlet at one of two receiving cells", {7}, {}, 10, 8,
     {{{0, 1, 3, 2, 0}, {0, 4, 6, 5, 0}, {0, 7, 8, 9, 0}, {0, 10, 0, 0, 0}}},
     {{{0, 4, 6, 5, 0}, {0, 7, 8, 9, 0}, {0, 10, 10, 0, 0}, {0, 0, 0, 0, 0}}}},
};

TEST(OutletNumbering, HandWorkedMapsGiveTheirRankAndNextFrames) {
  for (const Numbering& c : kNumberings) {
    SCOPED_TRACE(c.name);
    Basin b = three_branches();
    b.outlets = c.outlets;
    b.inlets = c.inlets;
    const RunResult r = b.run();
    ASSERT_TRUE(r.has("new_shd.r2c")) << r.out << r.err;
    const Watershed w = read_watershed(r.file("new_shd.r2c"));
    EXPECT_EQ(w.total, c.total);
    EXPECT_EQ(w.in_basin, c.in_basin);
    // The frames as they lie in the full grid (the window may leave out an edge).
    std::array<std::array<int, 5>, 4> rank{}, next{};
    for (const auto& [n, cell] : w.cell_of_rank) {
      ASSERT_TRUE(cell.row >= 2 && cell.row <= 5 && cell.col >= 1 && cell.col <= 5) << n;
      rank[static_cast<std::size_t>(5 - cell.row)][static_cast<std::size_t>(cell.col - 1)] = n;
      next[static_cast<std::size_t>(5 - cell.row)][static_cast<std::size_t>(cell.col - 1)] = w.next_of_rank.at(n);
    }
    EXPECT_EQ(rank, c.rank);
    EXPECT_EQ(next, c.next);
    check_numbering(b, r);
  }
}

TEST(OutletNumbering, AnInletAtTheOnlyOutletKeepsNoBasinCellAndStops) {
  // Outlet at b (a chosen), inlet at b: only b is left, an outlet.
  Basin b = three_branches();
  b.outlets = {1};
  b.inlets = {4};
  const RunResult r = b.run();
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("The outlets and inlets chosen keep no basin cell (cells kept: 1, all of them outlets)"),
            std::string::npos)
      << r.err;
  EXPECT_FALSE(r.has("new_shd.r2c"));
}

// A random D8 watershed of 3..30 x 3..30 cells inside an empty border, with
// one to three receiving cells, some cells left outside, 0..20 outlets and
// 0..2 inlets. Each cell joins the tree by draining to a neighbour already in
// it, and lies higher than that neighbour.
Basin random_basin(std::mt19937& rng) {
  const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  Basin b(3 + pick(28) + 2, 3 + pick(28) + 2);
  std::vector<Cell> inside;
  for (int i = 2; i < b.rows; ++i)
    for (int j = 2; j < b.cols; ++j) inside.push_back({i, j});
  std::vector<std::pair<Cell, Cell>> joins;  // (cell, the tree cell it would drain to)
  const auto add_neighbours = [&](Cell c) {
    for (int code = 1; code <= 8; ++code) {
      const Cell n{c.row + kSteps[static_cast<std::size_t>(code)].row, c.col + kSteps[static_cast<std::size_t>(code)].col};
      if (n.row > 1 && n.row < b.rows && n.col > 1 && n.col < b.cols) joins.emplace_back(n, c);
    }
  };
  std::vector<bool> settled(b.elevation.size());
  for (int k = 1 + pick(3); k > 0; --k) {
    const Cell c = inside[static_cast<std::size_t>(pick(static_cast<int>(inside.size())))];
    if (settled[b.at(c)]) continue;
    settled[b.at(c)] = true;
    b.elevation[b.at(c)] = 1;
    b.receiving[b.at(c)] = true;
    add_neighbours(c);
  }
  while (!joins.empty()) {
    const auto k = static_cast<std::size_t>(pick(static_cast<int>(joins.size())));
    const auto [c, down] = joins[k];
    joins[k] = joins.back();
    joins.pop_back();
    if (settled[b.at(c)]) continue;
    settled[b.at(c)] = true;
    if (pick(10) == 0) continue;  // left outside the watershed
    b.elevation[b.at(c)] = b.elevation[b.at(down)] + 1 + pick(5);
    b.code[b.at(c)] = code_towards(c, down);
    add_neighbours(c);
  }
  int basin_cells = 0;
  for (std::size_t k = 0; k < b.elevation.size(); ++k) basin_cells += b.elevation[k] > 0 && !b.receiving[k];
  if (basin_cells > 0) {
    for (int k = pick(21); k > 0; --k) b.outlets.push_back(1 + pick(basin_cells));
    for (int k = pick(3); k > 0; --k) b.inlets.push_back(1 + pick(basin_cells));
  }
  return b;
}

TEST(OutletNumbering, GeneratedBasinsWithSeveralOutletsAndInletsDrainOnInRankOrder) {
  // Each run is a process of its own: the sanitizer build, many times slower
  // to start, runs a share of them.
#if defined(__SANITIZE_ADDRESS__)
  constexpr int kRuns = 40;
#else
  constexpr int kRuns = 300;
#endif
  std::mt19937 rng(20261213);
  std::vector<Basin> basins;
  for (int k = 0; k < kRuns; ++k) basins.push_back(random_basin(rng));

  std::vector<RunResult> results(basins.size());
  testing_zal::side_by_side(basins.size(), [&](std::size_t k) { results[k] = basins[k].run(); });

  int checked = 0, reordered = 0;
  for (std::size_t k = 0; k < basins.size(); ++k) {
    const Basin& b = basins[k];
    const RunResult& r = results[k];
    SCOPED_TRACE("basin " + std::to_string(k) + ": " + b.responses());
    if (!r.has("new_shd.r2c")) {
      // Only a choice that leaves every kept cell an outlet writes no file.
      EXPECT_EQ(r.status, 1);
      EXPECT_NE(r.err.find("keep no basin cell"), std::string::npos) << r.out << r.err;
      continue;
    }
    ++checked;
    check_numbering(b, r);
    // Runs where the old order would have put an outlet among the cells that drain on.
    const Watershed w = read_watershed(r.file("new_shd.r2c"));
    const std::vector<int> rank_at = ranks_by_cell(b, w);
    bool outlet_seen = false, outlet_before_draining = false;
    for (const Cell c : b.by_rank()) {
      const int rank = rank_at[b.at(c)];
      if (rank > w.in_basin) outlet_seen = true;
      if (rank >= 1 && rank <= w.in_basin && outlet_seen) outlet_before_draining = true;
    }
    reordered += outlet_before_draining;
  }
  // The generator must reach the runs this numbering is for.
  EXPECT_GE(checked, kRuns / 2);
  EXPECT_GE(reordered, kRuns / 10);
}

}  // namespace
