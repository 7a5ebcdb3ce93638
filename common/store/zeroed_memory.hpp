#pragma once
// Memory for the store's grids and cell lists, taken zeroed from the system.
//
// A block of kMappedBytes or more is mapped straight from the system (mmap):
// its pages read as zeros and take no memory until they are written, so an
// array of millions of cells that must start at 0 costs nothing when it is
// made, and its pages that are never written never cost anything. A smaller
// block comes from calloc, and so does every block in a build with
// AddressSanitizer, which fences calloc's blocks but not mapped ones.
// ZeroedAllocator default-initialises its elements instead of
// value-initialising them, so std::vector does not write the zeros a second
// time: a float or an integer keeps the zero bytes it was given, a type with
// a constructor (a FixedText) runs it.
//
// When memory runs out the new handler is called, as operator new calls it
// (the run's memory reserve, io/memory_reserve.hpp, gives itself back there
// and throws), then std::bad_alloc is thrown.
#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>
#include <utility>

namespace zal {

// Blocks from this size up are mapped; smaller ones come from calloc.
inline constexpr std::size_t kMappedBytes = std::size_t{256} << 10;

// `bytes` zero bytes, aligned for any type. Throws std::bad_alloc.
void* take_zeroed(std::size_t bytes);
// Gives back a block of take_zeroed(bytes).
void give_back(void* block, std::size_t bytes) noexcept;

template <class T>
class ZeroedAllocator {
 public:
  using value_type = T;
  using is_always_equal = std::true_type;
  using propagate_on_container_move_assignment = std::true_type;

  ZeroedAllocator() noexcept = default;
  template <class U>
  ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}  // NOLINT: implicit, as allocators convert

  T* allocate(std::size_t n) {
    if (n > std::numeric_limits<std::size_t>::max() / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(take_zeroed(n * sizeof(T)));
  }
  void deallocate(T* p, std::size_t n) noexcept { give_back(p, n * sizeof(T)); }

  // Default-initialisation: the zeros of the memory stand for a trivial type.
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator<U>&) noexcept {
    return true;
  }
};

}  // namespace zal
