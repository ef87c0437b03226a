#include "browser/code_index.h"

#include <algorithm>

#include "browser/document.h"
#include "browser/navigation.h"
#include "browser/scan.h"
#include "browser/startup.h"

namespace dotmenu {

namespace {

bool code_less(const IndexedCode& a, const IndexedCode& b) { return a.code < b.code; }

}  // namespace

CodeIndex::CodeIndex(const DocumentBytes& document) {
  const char opening[] = {kConfigChars[kLineFeed], kConfigChars[kMarker]};
  std::string_view dot_line(opening, sizeof opening);
  // The search takes a dot line only when its code stands before the end
  // marker too, so a code cut short by the end of the document is left out.
  std::size_t length = document_length(document);
  const char* bytes = reinterpret_cast<const char*>(document.data());
  for (std::size_t p = next_dot_line_or_end(document, 0, dot_line);
       document[p] != kEndMarker && p + kHeaderBytes <= length; p = next_dot_line_or_end(document, p + 1, dot_line)) {
    codes_.push_back({std::string(bytes + p + kKeyCode, kCodeBytes), p});
  }
  // The search meets the dot lines in file order: of those with the same
  // code, the first one is where it stops.
  std::stable_sort(codes_.begin(), codes_.end(), code_less);
  auto same_code = [](const IndexedCode& a, const IndexedCode& b) { return a.code == b.code; };
  codes_.erase(std::unique(codes_.begin(), codes_.end(), same_code), codes_.end());
}

std::size_t CodeIndex::find(std::string_view code) const {
  std::span<const IndexedCode> found = with_prefix(code);
  if (code.size() != kCodeBytes || found.empty()) return kNoDotLine;
  return found.front().feed;
}

std::span<const IndexedCode> CodeIndex::with_prefix(std::string_view prefix) const {
  auto first = std::lower_bound(codes_.begin(), codes_.end(), prefix,
                                [](const IndexedCode& c, std::string_view p) { return c.code < p; });
  auto last = first;
  while (last != codes_.end() && last->code.compare(0, prefix.size(), prefix) == 0) ++last;
  return {first, last};
}

}  // namespace dotmenu
