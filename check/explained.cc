#include "check/explained.h"

#include <algorithm>

#include "browser/startup.h"

namespace dotmenu {

void Explained::add_stem(std::string_view stem) {
  if (!stem.empty()) prefixes.insert(kConfigChars[kFillerLetter] + std::string(stem));
}

void Explained::add(const Explained& other) {
  headers.insert(other.headers.begin(), other.headers.end());
  prefixes.insert(other.prefixes.begin(), other.prefixes.end());
}

bool Explained::covers(const AuthorBlock& b) const {
  if (headers.count(b.header) != 0) return true;
  // Only a prefix no longer than the code can begin it: one look-up for each
  // of its first bytes, not one comparison for each broken stem.
  for (std::size_t n = 1; n <= b.code.size(); ++n) {
    if (prefixes.count(b.code.substr(0, n)) != 0) return true;
  }
  return false;
}

}  // namespace dotmenu
