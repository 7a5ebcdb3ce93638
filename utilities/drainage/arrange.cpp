#include "drainage/arrange.hpp"

#include <array>
#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <utility>

namespace zal {

namespace {

constexpr std::string_view kEdgeWarning = "WARNING: missing blank edge(s) - crash possible";

// The neighbours whose drainage can enter a cell: the neighbour's offset from
// the cell and the code that leads from the neighbour into the cell, in the
// order in which their areas are added.
struct Inflow {
  int drow, dcol;
  std::int32_t code;
};
constexpr std::array<Inflow, 8> kInflows{{
    {-1, -1, 1},  // south-west neighbour draining north-east
    {0, -1, 2},   // west, draining east
    {+1, -1, 3},  // north-west, draining south-east
    {+1, 0, 4},   // north, draining south
    {+1, +1, 5},  // north-east, draining south-west
    {0, +1, 6},   // east, draining west
    {-1, +1, 7},  // south-east, draining north-west
    {-1, 0, 8},   // south, draining north
}};

// Ranking by a least-significant-digit radix sort on the elevation, in three
// passes of 11 bits. The bit pattern of a float above 0, read as an unsigned integer,
// grows with the value, so its complement puts the highest elevation first.
// NaN and values at or below 0 never enter the sort.
constexpr int kDigitBits = 11;
constexpr int kDigits = (32 + kDigitBits - 1) / kDigitBits;
constexpr std::size_t kBuckets = std::size_t{1} << kDigitBits;
using Histograms = std::array<std::array<std::size_t, kBuckets>, kDigits>;

std::uint32_t descending_key(float elevation) { return ~std::bit_cast<std::uint32_t>(elevation); }
std::size_t digit(std::uint32_t key, int d) { return (key >> (d * kDigitBits)) & (kBuckets - 1); }

bool ranked(float elevation) { return elevation > 0.0f; }  // false for NaN

// Cells are visited in rank order, scattered over the grid: the loops ask for
// the cell this many ranks ahead early, so that large grids do not wait on memory.
constexpr std::int32_t kLookAhead = 16;

struct RankCounts {
  std::size_t ranked = 0;   // cells above 0
  std::size_t no_area = 0;  // those of them without basin area
};

// Counts the cells to be ranked and those of them without basin area, and
// builds the histograms of every digit of their keys, in one sweep.
RankCounts count_cells(const Store& s, Histograms& histograms) {
  RankCounts counts;
  for (auto& h : histograms) h.fill(0);
  for (int row = 1; row <= s.ycount; ++row) {
    const float* elv = s.elv_2d.row_ptr(row);
    const float* frac = s.frac_2d.row_ptr(row);
    for (int c = 0; c < s.xcount; ++c) {
      if (!ranked(elv[c])) continue;
      ++counts.ranked;
      if (frac[c] <= 0.0f) ++counts.no_area;
      const std::uint32_t key = descending_key(elv[c]);
      for (int d = 0; d < kDigits; ++d) ++histograms[static_cast<std::size_t>(d)][digit(key, d)];
    }
  }
  return counts;
}

// Orders the flat positions of the cells to be ranked as they are ranked. The
// positions are collected row by row, west to east, and the radix sort is
// stable, so equal elevations keep that order: lower row first, then lower
// column. `scratch` holds at least as many entries as `order`. Returns where
// the ordered positions ended up: in `order` or in `scratch`.
const std::uint32_t* rank_order(const Grid<float>& elv, const Histograms& histograms,
                                ZeroedVector<std::uint32_t>& order, std::uint32_t* scratch) {
  for (int row = 1; row <= elv.rows(); ++row)
    for (int col = 1; col <= elv.cols(); ++col)
      if (ranked(elv(row, col))) order.push_back(static_cast<std::uint32_t>(elv.index(row, col)));

  const float* elevation = elv.data();
  std::uint32_t* from = order.data();
  std::uint32_t* to = scratch;
  const std::size_t count = order.size();
  for (int d = 0; d < kDigits && count > 0; ++d) {
    const auto& histogram = histograms[static_cast<std::size_t>(d)];
    if (histogram[digit(descending_key(elevation[from[0]]), d)] == count) continue;  // one bucket: no move
    std::array<std::size_t, kBuckets> next{};
    for (std::size_t b = 1; b < kBuckets; ++b) next[b] = next[b - 1] + histogram[b - 1];
    for (std::size_t i = 0; i < count; ++i) {
      if (i + kLookAhead < count) __builtin_prefetch(elevation + from[i + kLookAhead]);
      const std::uint32_t pos = from[i];
      to[next[digit(descending_key(elevation[pos]), d)]++] = pos;
    }
    std::swap(from, to);
  }
  return from;
}

// Positions are held in 32 bits and ranks in int32; the cell lists must hold
// every rank. A grid beyond either limit cannot be numbered.
void check_capacity(const Store& s, std::size_t count) {
  const std::size_t positions = s.elv_2d.stride() * (static_cast<std::size_t>(s.ycount) + 2);
  if (positions > std::numeric_limits<std::uint32_t>::max() ||
      count > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max()))
    recio::stop("grid of " + std::to_string(s.xcount) + " x " + std::to_string(s.ycount) +
                " cells is too large to rank");
  if (s.yyy.size() < count || s.xxx.size() < count)
    recio::stop("cell lists yyy, xxx hold fewer entries than the " + std::to_string(count) + " cells to rank");
}

// Numbers the cells above 0 and sets yyy, xxx, rank_2d, na and naa.
void rank_cells(Store& s) {
  Histograms histograms;
  const RankCounts counts = count_cells(s, histograms);
  s.na = s.naa = 0;
  if (counts.ranked == 0) return;
  check_capacity(s, counts.ranked);

  // From the system, as the store's lists are: once malloc has given back a
  // block this large, it keeps later ones of the size in its heap, where they
  // stay resident after they are freed.
  ZeroedVector<std::uint32_t> order;
  order.reserve(counts.ranked);
  // The storage of yyy serves as the sort's second buffer: yyy is rewritten
  // from the ordered positions right afterwards.
  auto* scratch = reinterpret_cast<std::uint32_t*>(s.yyy.data() + 1);
  const std::uint32_t* ordered = rank_order(s.elv_2d, histograms, order, scratch);

  const std::size_t stride = s.elv_2d.stride();
  std::int32_t* ranks = s.rank_2d.data();
  for (std::size_t k = 0; k < counts.ranked; ++k) {
    if (k + kLookAhead < counts.ranked) __builtin_prefetch(ranks + ordered[k + kLookAhead], 1);
    const std::uint32_t pos = ordered[k];  // read before yyy(k + 1), which may share its storage, is set
    const auto row = static_cast<std::int32_t>(pos / stride);
    const auto col = static_cast<std::int32_t>(pos % stride);
    s.yyy(k + 1) = row;
    s.xxx(k + 1) = col;
    s.rank_2d(row, col) = static_cast<std::int32_t>(k + 1);
  }
  s.na = static_cast<std::int32_t>(counts.ranked);
  s.naa = static_cast<std::int32_t>(counts.ranked - counts.no_area);
}

std::array<std::ptrdiff_t, kInflows.size()> inflow_offsets(std::size_t stride) {
  std::array<std::ptrdiff_t, kInflows.size()> offset{};
  for (std::size_t k = 0; k < kInflows.size(); ++k)
    offset[k] = kInflows[k].drow * static_cast<std::ptrdiff_t>(stride) + kInflows[k].dcol;
  return offset;
}

// Records in the work grid, for every cell, which of its neighbours drain
// into it: bit k for kInflows[k]. One sweep in grid order, so that the summing
// passes, which jump about the grid in rank order, read one value per cell
// instead of the codes of eight neighbours.
void mark_inflows(const Store& s, Grid<float>& inflows) {
  const auto offset = inflow_offsets(s.s_2d.stride());
  const std::int32_t* code = s.s_2d.data();
  for (int row = 1; row <= s.ycount; ++row)
    for (int col = 1; col <= s.xcount; ++col) {
      const auto cell = static_cast<std::ptrdiff_t>(s.s_2d.index(row, col));
      unsigned bits = 0;
      for (std::size_t k = 0; k < kInflows.size(); ++k)
        if (code[cell + offset[k]] == kInflows[k].code) bits |= 1u << k;
      inflows(row, col) = static_cast<float>(bits);
    }
}

// What the ranking leaves in the work grid: 0 at every ranked cell, the
// elevation elsewhere.
void finish_work_grid(Store& s) {
  for (int row = 1; row <= s.ycount; ++row) {
    const float* elv = s.elv_2d.row_ptr(row);
    float* dummy = s.dummy.row_ptr(row);
    for (int c = 0; c < s.xcount; ++c) dummy[c] = ranked(elv[c]) ? 0.0f : elv[c];
  }
}

// One drainage-area pass over ranks 1..naa: `total` = `area` x 1.0e-6 plus,
// one at a time in the order of kInflows, the totals already held by the
// neighbours marked in `inflows`. A neighbour not handled yet still holds 0
// and adds nothing. An edge cell takes its own area only.
void accumulate(const Store& s, const Grid<float>& inflows, const Grid<float>& area, Grid<float>& total,
                recio::Console& console) {
  assert(area.stride() == total.stride() && inflows.stride() == total.stride());
  const auto offset = inflow_offsets(total.stride());
  float* totals = total.data();
  const float* marks = inflows.data();
  for (std::int32_t n = 1; n <= s.naa; ++n) {
    if (n + kLookAhead <= s.naa) {
      const auto ahead = static_cast<std::ptrdiff_t>(total.index(s.yyy(static_cast<std::size_t>(n + kLookAhead)),
                                                                 s.xxx(static_cast<std::size_t>(n + kLookAhead))));
      __builtin_prefetch(marks + ahead);
      __builtin_prefetch(area.data() + ahead);
      __builtin_prefetch(totals + ahead, 1);
    }
    const std::int32_t row = s.yyy(static_cast<std::size_t>(n));
    const std::int32_t col = s.xxx(static_cast<std::size_t>(n));
    const auto cell = static_cast<std::ptrdiff_t>(total.index(row, col));
    float sum = area.data()[cell] * 1.0e-6f;
    if (row == 1 || col == 1 || row == s.ycount || col == s.xcount) {
      console.say(kEdgeWarning);
    } else {
      const auto bits = static_cast<unsigned>(marks[cell]);  // a bit set below 256 (mark_inflows)
      for (std::size_t k = 0; k < kInflows.size(); ++k)
        if ((bits >> k) & 1u) sum += totals[cell + offset[k]];
    }
    totals[cell] = sum;
  }
}

}  // namespace

void arrange(Store& s, recio::Console& console) {
  rank_cells(s);
  mark_inflows(s, s.dummy);
  accumulate(s, s.dummy, s.frac_2d, s.da_2d, console);
  if (s.nca_use_frac) accumulate(s, s.dummy, s.frac_nca_2d, s.da_nca_2d, console);
  finish_work_grid(s);
}

}  // namespace zal
