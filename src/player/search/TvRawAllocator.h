#pragma once
// An allocator whose resize leaves the new elements of plain types as the
// memory holds them: the search's match lists are grown to their longest
// before each narrowing and then written, so zeroing them first would write
// every byte twice.
#include <memory>
#include <new>
#include <utility>

namespace player {

template <typename T>
class TvRawAllocator : public std::allocator<T> {
 public:
  template <typename U>
  struct rebind {
    using other = TvRawAllocator<U>;
  };
  TvRawAllocator() noexcept = default;
  template <typename U>
  TvRawAllocator(const TvRawAllocator<U>&) noexcept {}

  // Default construction leaves the value unwritten.
  template <typename U>
  void construct(U* at) noexcept {
    ::new (static_cast<void*>(at)) U;
  }
  template <typename U, typename... Args>
  void construct(U* at, Args&&... args) {
    ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
  }
};

}  // namespace player
