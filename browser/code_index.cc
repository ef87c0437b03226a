#include "browser/code_index.h"

#include <algorithm>
#include <utility>

#include "browser/document.h"
#include "browser/navigation.h"
#include "browser/scan.h"
#include "browser/startup.h"

namespace dotmenu {

namespace {

constexpr int kByteBits = 8;

// The first `n` bytes of `bytes` as one number, the first byte highest, as
// if the code went on with `fill`: numbers in the order of the codes' bytes.
std::uint64_t key_of(const unsigned char* bytes, std::size_t n, unsigned char fill) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < kCodeBytes; ++i) key = key << kByteBits | (i < n ? bytes[i] : fill);
  return key;
}

const unsigned char* bytes_of(std::string_view s) { return reinterpret_cast<const unsigned char*>(s.data()); }

}  // namespace

CodeIndex::CodeIndex(const DocumentBytes& document) {
  const char opening[] = {kConfigChars[kLineFeed], kConfigChars[kMarker]};
  std::string_view dot_line(opening, sizeof opening);
  // The search takes a dot line only when its code stands before the end
  // marker too, so a code cut short by the end of the document is left out.
  std::size_t length = document_length(document);
  std::vector<std::pair<std::uint64_t, std::size_t>> found;  // each dot line's code, as a key, and its line feed
  for (std::size_t p = next_dot_line_or_end(document, 0, dot_line);
       document[p] != kEndMarker && p + kHeaderBytes <= length; p = next_dot_line_or_end(document, p + 1, dot_line)) {
    found.emplace_back(key_of(document.data() + p + kSearchKeyCode, kCodeBytes, 0), p);
  }
  // The search meets the dot lines in file order: of those with the same
  // code, the first one is where it stops.
  std::sort(found.begin(), found.end());
  // Grown once: a vector that grows by doubling touches twice the memory it keeps.
  keys_.reserve(found.size());
  codes_.reserve(found.size());
  const char* bytes = reinterpret_cast<const char*>(document.data());
  for (const auto& [key, feed] : found) {
    if (!keys_.empty() && keys_.back() == key) continue;
    keys_.push_back(key);
    codes_.push_back({std::string_view(bytes + feed + kSearchKeyCode, kCodeBytes), feed});
  }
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
