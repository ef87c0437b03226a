// The site of a document: one page for every key wait of the browser that
// keys reach from the start, with the screen a terminal shows there and the
// keys that lead on from it. The browser's own routines make every page,
// run through the driver over a console that keeps what a terminal would
// receive; each key wait is tried with every key. Each page is handed on as
// soon as it is whole, so that no more than a few are held at a time.
#ifndef DOTMENU_HTML_SITE_H_
#define DOTMENU_HTML_SITE_H_

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "browser/state.h"
#include "html/page.h"

namespace dotmenu {

class ScreenConsole;

/// A block the site shows, for the contents page.
struct SiteBlock {
  std::size_t position = 0;  ///< where its header line is in the document
  std::string code;          ///< its code, the five bytes as the document holds them
  std::string title;         ///< the first row of its first screen that is not blank, UTF-8
  std::string first_page;    ///< the file of the first page made for it
};

/// How a build ended.
struct SiteBuild {
  enum class End {
    kBuilt,         ///< every page was taken
    kNoFirstPage,   ///< the browser ends before its first key wait: the words are in the console
    kTooManyPages,  ///< the document makes more pages than the limit
    kStopped,       ///< the sink stopped it
  };
  End end = End::kBuilt;
  int status = 0;                 ///< kNoFirstPage: the browser's exit status
  std::vector<SiteBlock> blocks;  ///< kBuilt: the blocks keys reach, in document order
};

/// What a build goes by.
struct SiteLimits {
  std::size_t max_pages = 0;  ///< the most pages of key waits and errors the site may hold
  /// The title of each block, by its code (the five bytes), UTF-8; a block
  /// not here is titled by the first row of its first screen that is not blank.
  std::map<std::string, std::string> titles;
};

/// Makes the pages of the document loaded in `b` and hands each to `sink`;
/// the first is kFirstPageName, where the browser first waits for a key.
/// `b` must be over `console`. Stops, with kTooManyPages, as soon as the
/// pages handed on (after those that hold what another does are left out)
/// come to more than `limits.max_pages`.
SiteBuild build_site(Browser& b, ScreenConsole& console, const SiteLimits& limits, PageSink& sink);

}  // namespace dotmenu

#endif  // DOTMENU_HTML_SITE_H_
