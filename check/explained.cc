#include "check/explained.h"

#include <algorithm>

#include "browser/startup.h"

namespace dotmenu {

void Explained::add_stem(std::string_view stem) {
  if (!stem.empty()) prefixes.push_back(kConfigChars[kFillerLetter] + std::string(stem));
}

void Explained::add(const Explained& other) {
  headers.insert(other.headers.begin(), other.headers.end());
  prefixes.insert(prefixes.end(), other.prefixes.begin(), other.prefixes.end());
}

bool Explained::covers(const AuthorBlock& b) const {
  if (headers.count(b.header) != 0) return true;
  return std::any_of(prefixes.begin(), prefixes.end(),
                     [&](const std::string& p) { return b.code.compare(0, p.size(), p) == 0; });
}

}  // namespace dotmenu
