#include "browser/code_index.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "browser/document.h"
#include "browser/navigation.h"
#include "browser/startup.h"

namespace dotmenu {

namespace {

constexpr int kByteBits = 8;
// The bits below a dot line's key that hold its line feed while the index is sorted.
constexpr int kFeedBits = 16;

// The first `n` bytes of `bytes` as one number, the first byte highest, as
// if the code went on with `fill`: numbers in the order of the codes' bytes.
std::uint64_t key_of(const unsigned char* bytes, std::size_t n, unsigned char fill) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < kCodeBytes; ++i) key = key << kByteBits | (i < n ? bytes[i] : fill);
  return key;
}

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

// Each dot line's code as a key, with its line feed in the bits below it:
// one number each, which sorts by code and then in file order; sorted so.
std::vector<std::uint64_t> dot_line_keys(const DocumentBytes& document) {
  const char opening[] = {kConfigChars[kLineFeed], kConfigChars[kMarker]};
  std::string_view dot_line(opening, sizeof opening);
  // The search takes a dot line only when its code stands before the end
  // marker too, so a code cut short by the end of the document is left out.
  std::size_t length = document_length(document);
  // A document holds fewer bytes than the low bits count.
  static_assert(kDocumentSpace <= std::size_t{1} << kFeedBits);
  std::vector<std::uint64_t> found;
  // No end marker stands before `length`: every line feed there is found
  // with memchr, and those that a "." follows open dot lines.
  const unsigned char* data = document.data();
  for (std::size_t p = 0; p + kHeaderBytes <= length; ++p) {
    const void* feed = std::memchr(data + p, dot_line[0], length - p);
    if (feed == nullptr) break;
    p = static_cast<std::size_t>(static_cast<const unsigned char*>(feed) - data);
    if (p + kHeaderBytes > length) break;
    if (data[p + 1] != static_cast<unsigned char>(dot_line[1])) continue;
    found.push_back(key_of(data + p + kSearchKeyCode, kCodeBytes, 0) << kFeedBits | p);
  }
  // The search meets the dot lines in file order: of those with the same
  // code, the first one is where it stops.
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

CodeIndex::CodeIndex(const DocumentBytes& document) {
  std::vector<std::uint64_t> found = dot_line_keys(document);
  // Of those with the same code, the first is kept, in place: its key in
  // `keys_`, which takes over the list, and its code in `codes_`.
  std::size_t distinct = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    distinct += i == 0 || found[i] >> kFeedBits != found[i - 1] >> kFeedBits ? 1 : 0;
  }
  // Grown once: a vector that grows by doubling touches twice the memory it keeps.
  codes_.reserve(distinct);
  const char* bytes = reinterpret_cast<const char*>(document.data());
  std::size_t kept = 0;
  for (std::size_t i = 0; i < found.size(); ++i) {
    std::uint64_t key = found[i] >> kFeedBits;
    if (kept > 0 && found[kept - 1] == key) continue;
    std::size_t feed = static_cast<std::size_t>(found[i] & ((std::uint64_t{1} << kFeedBits) - 1));
    found[kept++] = key;
    codes_.push_back({std::string_view(bytes + feed + kSearchKeyCode, kCodeBytes), feed});
  }
  found.resize(kept);
  keys_ = std::move(found);
}

std::size_t CodeIndex::find(std::string_view code) const {
  if (code.size() != kCodeBytes) return kNoDotLine;
  std::uint64_t key = key_of(bytes_of(code), kCodeBytes, 0);
  auto it = std::lower_bound(keys_.begin(), keys_.end(), key);
  if (it == keys_.end() || *it != key) return kNoDotLine;
  return codes_[static_cast<std::size_t>(it - keys_.begin())].feed;
}

std::span<const IndexedCode> CodeIndex::with_prefix(std::string_view prefix) const {
  if (prefix.size() > kCodeBytes) return {};
  auto first = std::lower_bound(keys_.begin(), keys_.end(), key_of(bytes_of(prefix), prefix.size(), 0x00));
  auto last = std::upper_bound(first, keys_.end(), key_of(bytes_of(prefix), prefix.size(), 0xFF));
  return std::span<const IndexedCode>(codes_).subspan(first - keys_.begin(), last - first);
}

}  // namespace dotmenu
