#pragma once
// One-based grids and cell lists.
//
// A Grid<T> is indexed (row, column), row 1 the southern edge, column 1 the
// western edge. Storage is contiguous, row after row, with a border of zeros
// one cell wide on every side: a neighbour look-up one step off the grid reads
// 0 (outside the watershed) instead of memory that is not the grid's. The
// border also serves as the extra row and column some grids are declared with.
// Grid3<T> stacks `planes` such grids: (row, column, plane), plane from 1.
// CellList<T> is a one-based vector indexed by rank.
//
// Both start at 0 in memory the system gives zeroed (store/zeroed_memory.hpp):
// making them writes nothing, and a page of a large one takes memory only once
// it is written.
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "store/zeroed_memory.hpp"

namespace zal {

template <class T>
using ZeroedVector = std::vector<T, ZeroedAllocator<T>>;

template <class T>
class Grid {
 public:
  Grid() = default;
  Grid(const Grid&) = default;
  Grid& operator=(const Grid&) = default;
  // A grid moved from is left released: its cells go with it.
  Grid(Grid&& other) noexcept { *this = std::move(other); }
  Grid& operator=(Grid&& other) noexcept {
    if (this == &other) return *this;
    data_.swap(other.data_);
    std::swap(rows_, other.rows_);
    std::swap(cols_, other.cols_);
    std::swap(stride_, other.stride_);
    other.release();
    return *this;
  }

  // Allocates rows x cols cells plus the border, all 0. May throw std::bad_alloc.
  void allocate(int rows, int cols) {
    const std::size_t stride = static_cast<std::size_t>(cols) + 2;
    ZeroedVector<T> cells(stride * (static_cast<std::size_t>(rows) + 2));
    data_.swap(cells);
    rows_ = rows;
    cols_ = cols;
    stride_ = stride;
  }
  void release() noexcept {
    ZeroedVector<T>().swap(data_);
    rows_ = cols_ = 0;
    stride_ = 0;
  }

  bool allocated() const { return !data_.empty(); }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  std::size_t stride() const { return stride_; }

  // row 0..rows+1 and column 0..cols+1 reach the border.
  T& operator()(int row, int col) {
    assert(in_frame(row, col));
    return data_[index(row, col)];
  }
  const T& operator()(int row, int col) const {
    assert(in_frame(row, col));
    return data_[index(row, col)];
  }

  // Flat position of (row, col); neighbours are at fixed offsets from it.
  std::size_t index(int row, int col) const {
    return static_cast<std::size_t>(row) * stride_ + static_cast<std::size_t>(col);
  }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }
  // Pointer to (row, 1): a row's cols() values are contiguous.
  T* row_ptr(int row) { return data_.data() + index(row, 1); }
  const T* row_ptr(int row) const { return data_.data() + index(row, 1); }

  // Sets every cell of rows 1..rows, columns 1..cols (not the border).
  void fill(const T& v) {
    for (int r = 1; r <= rows_; ++r)
      for (int c = 1; c <= cols_; ++c) data_[index(r, c)] = v;
  }

  bool in_frame(int row, int col) const {
    return row >= 0 && row <= rows_ + 1 && col >= 0 && col <= cols_ + 1;
  }

 private:
  int rows_ = 0;
  int cols_ = 0;
  std::size_t stride_ = 0;
  ZeroedVector<T> data_;
};

template <class T>
class Grid3 {
 public:
  void allocate(int rows, int cols, int planes) {
    planes_.assign(static_cast<std::size_t>(planes > 0 ? planes : 0), Grid<T>{});
    for (auto& p : planes_) p.allocate(rows, cols);
    rows_ = rows;
    cols_ = cols;
  }
  void release() {
    planes_.clear();
    planes_.shrink_to_fit();
  }
  bool allocated() const { return !planes_.empty(); }
  int rows() const { return rows_; }
  int cols() const { return cols_; }
  int planes() const { return static_cast<int>(planes_.size()); }

  T& operator()(int row, int col, int plane) { return plane_at(plane)(row, col); }
  const T& operator()(int row, int col, int plane) const { return plane_at(plane)(row, col); }

  Grid<T>& plane_at(int plane) {
    assert(plane >= 1 && plane <= planes());
    return planes_[static_cast<std::size_t>(plane - 1)];
  }
  const Grid<T>& plane_at(int plane) const {
    assert(plane >= 1 && plane <= planes());
    return planes_[static_cast<std::size_t>(plane - 1)];
  }

 private:
  int rows_ = 0;
  int cols_ = 0;
  std::vector<Grid<T>> planes_;
};

template <class T>
class CellList {
 public:
  // Entries 0..n, all 0 (a text type: as its constructor makes it).
  void allocate(std::size_t n) {
    ZeroedVector<T> entries(n + 1);
    data_.swap(entries);
  }
  void release() {
    data_.clear();
    data_.shrink_to_fit();
  }
  bool allocated() const { return !data_.empty(); }
  // Number of usable entries (indices 1..size()).
  std::size_t size() const { return data_.empty() ? 0 : data_.size() - 1; }

  T& operator()(std::size_t n) {
    assert(n >= 1 && n < data_.size());
    return data_[n];
  }
  const T& operator()(std::size_t n) const {
    assert(n >= 1 && n < data_.size());
    return data_[n];
  }
  T* data() { return data_.data(); }
  const T* data() const { return data_.data(); }

 private:
  ZeroedVector<T> data_;
};

// Releases every grid and cell list named: a step calls it once the arrays
// have been read for the last time in the run, so that their memory serves
// the steps after it.
template <class... Arrays>
void release_all(Arrays&... arrays) {
  (arrays.release(), ...);
}

}  // namespace zal
