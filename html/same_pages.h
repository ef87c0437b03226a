// The pages of a site written once each: two key waits may give pages that
// hold the same screen and links (the help screens of one block reached
// with different carried bytes, say); the page made second is not written,
// and links lead to the first instead.
#ifndef DOTMENU_HTML_SAME_PAGES_H_
#define DOTMENU_HTML_SAME_PAGES_H_

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "html/page.h"

namespace dotmenu {

/// Hands pages on to a sink, leaving out each page that holds what a page
/// handed on before holds.
class SamePages {
 public:
  explicit SamePages(PageSink& sink) : sink_(sink) {}

  /// Leads `page`'s links where `shared` says, then hands it on as `name`
  /// unless a page handed on holds the same; the first page and a page that
  /// a page handed on links are always handed on, since those links cannot
  /// change any more. Returns false when the sink stops the build.
  bool take(const std::string& name, PageText& page);

  /// The name a link leads to: a page not handed on for being the same as
  /// one before leads to that one.
  const std::string& shared(const std::string& name) const;

  /// How many pages were handed on.
  std::size_t handed_on() const { return written_.size(); }

 private:
  PageSink& sink_;
  // The pages handed on, by two hashes of all they hold, and the pages not
  // handed on because one of them holds the same.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> written_;
  std::map<std::string, std::string> same_as_;
  // The names that pages handed on link.
  std::set<std::string> linked_;
};

}  // namespace dotmenu

#endif  // DOTMENU_HTML_SAME_PAGES_H_
