/*
 * Folds equal pages into one: a page's links are redirected first, then its digest is looked up,
 * so pages that differ only in links to already folded pages also match.
 */
#include "html/same_pages.h"

#include <functional>
#include <string_view>

namespace dotmenu {

namespace {

// Two independent hashes of all that a page's HTML is made from: pages
// whose hashes agree are taken to be the same page.
std::pair<std::uint64_t, std::uint64_t> page_digest(const PageText& text) {
  std::string all;
  // The length prefix keeps field boundaries in the digest: rows "ab", "c" give "2:ab1:c", while
  // "a", "bc" give "1:a2:bc".
  auto field = [&](std::string_view bytes) {
    all += std::to_string(bytes.size());
    all += ':';
    all += bytes;
  };
  for (const std::string& row : text.rows) field(row);
  all += '|';
  field(text.title);
  for (const KeyLink& link : text.links) {
    all += std::to_string(link.key);
    field(link.target);
  }
  all += text.any_key ? '1' : '0';
  all += text.ends_on_dead_key ? '1' : '0';
  all += text.ended ? '1' : '0';
  all += std::to_string(static_cast<int>(text.wait));
  all += std::to_string(text.show_code);
  std::uint64_t fnv = 0xcbf29ce484222325u;
  // FNV-1a; unsigned char keeps bytes above 0x7F from sign-extending into the high bits.
  for (unsigned char c : all) fnv = (fnv ^ c) * 0x100000001b3u;
  return {std::hash<std::string>{}(all), fnv};
}

}  // namespace

bool SamePages::take(const std::string& name, PageText& page) {
  for (KeyLink& link : page.links) link.target = shared(link.target);
  auto [it, fresh] = written_.try_emplace(page_digest(page), name);
  if (!fresh && name != kFirstPageName && !linked_.contains(name)) {
    same_as_.emplace(name, it->second);
    return true;
  }
  // From here on these targets must be written under their own names, even if they turn out to be
  // duplicates.
  for (const KeyLink& link : page.links) linked_.insert(link.target);
  return sink_.take(name, page);
}

const std::string& SamePages::shared(const std::string& name) const {
  auto it = same_as_.find(name);
  // May return the argument itself, so the result must not outlive `name`.
  return it == same_as_.end() ? name : it->second;
}

}  // namespace dotmenu
