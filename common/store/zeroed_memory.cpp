#include "store/zeroed_memory.hpp"

#include <sys/mman.h>

#include <cstdlib>

namespace zal {

namespace {

// Under AddressSanitizer every block comes from calloc, whose blocks the
// sanitizer fences, so that a step off the end of a grid is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

bool mapped(std::size_t bytes) { return !kSanitized && bytes >= kMappedBytes; }

void* try_take(std::size_t bytes) {
  if (!mapped(bytes)) return std::calloc(bytes > 0 ? bytes : 1, 1);
  void* block = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return block == MAP_FAILED ? nullptr : block;
}

}  // namespace

void* take_zeroed(std::size_t bytes) {
  for (;;) {
    if (void* block = try_take(bytes)) return block;
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

void give_back(void* block, std::size_t bytes) noexcept {
  if (block == nullptr) return;
  if (mapped(bytes))
    ::munmap(block, bytes);
  else
    std::free(block);
}

}  // namespace zal
