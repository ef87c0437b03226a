// The memory a document is held in.
#ifndef DOTMENU_BROWSER_DOCUMENT_BYTES_H_
#define DOTMENU_BROWSER_DOCUMENT_BYTES_H_

#include <memory>
#include <new>
#include <utility>
#include <vector>

namespace dotmenu {

/// An allocator that leaves the elements it adds as they are, not zeroed,
/// for memory that a read fills: the document's space is never written
/// once over before the file is read into it.
template <class T>
struct UnfilledAllocator : std::allocator<T> {
  UnfilledAllocator() = default;
  template <class U>
  UnfilledAllocator(const UnfilledAllocator<U>&) noexcept {}
  template <class U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

/// The bytes of a document in memory: the file's bytes, the end marker,
/// then more end markers.
using DocumentBytes = std::vector<unsigned char, UnfilledAllocator<unsigned char>>;

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_DOCUMENT_BYTES_H_
