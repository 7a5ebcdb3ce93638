#pragma once
// A one-based two-dimensional table (first index, second index), the first
// index running fastest in memory, as the parameter tables are declared:
// h(month, class), evap(class, month), sdcd(point, class).
#include <cassert>
#include <cstddef>
#include <vector>

namespace zal {

template <class T>
class Table2 {
 public:
  // Allocates n1 x n2 entries, all 0; a count below 1 gives an empty extent.
  // May throw std::bad_alloc.
  void allocate(int n1, int n2) {
    n1_ = n1 > 0 ? n1 : 0;
    n2_ = n2 > 0 ? n2 : 0;
    data_.assign(static_cast<std::size_t>(n1_) * static_cast<std::size_t>(n2_), T{});
    allocated_ = true;
  }
  bool allocated() const { return allocated_; }
  int extent1() const { return n1_; }
  int extent2() const { return n2_; }

  // Entry at flat position k (0-based) of the storage.
  const T& data_at(std::size_t k) const { return data_[k]; }

  T& operator()(int i, int j) {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_);
    return data_[index(i, j)];
  }
  const T& operator()(int i, int j) const {
    assert(i >= 1 && i <= n1_ && j >= 1 && j <= n2_);
    return data_[index(i, j)];
  }

 private:
  std::size_t index(int i, int j) const {
    return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(n1_) + static_cast<std::size_t>(i - 1);
  }
  int n1_ = 0;
  int n2_ = 0;
  bool allocated_ = false;
  std::vector<T> data_;
};

}  // namespace zal
