// The browser's own routines over one version of a document, run through
// the driver: the stem a choice line gives, where an up line leads, and the
// first screen of a block as an 80 by 25 terminal shows it; and where
// `find_block` finds each code, from the browser's index of them.
#ifndef DOTMENU_LSP_BROWSER_VIEW_H_
#define DOTMENU_LSP_BROWSER_VIEW_H_

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "browser/code_index.h"
#include "browser/driver.h"
#include "browser/state.h"
#include "screen/screen_console.h"
#include "screen/vterm_screen.h"

namespace dotmenu {

/// Where the up step from an up line leads.
struct UpTarget {
  bool ends = false;  ///< the top marker: the program ends
  std::string code;   ///< else the code it looks for
};

class BrowserView {
 public:
  /// Starts the browser over `document`, which must outlive this.
  explicit BrowserView(const DocumentBytes& document);
  BrowserView(const BrowserView&) = delete;
  BrowserView& operator=(const BrowserView&) = delete;

  /// Where `find_block` finds `code` (five bytes): the line feed before its header line.
  std::optional<std::size_t> find(const std::string& code);
  /// The first four bytes of every child code that the down step takes
  /// from the choice line whose line feed is at `feed`.
  std::string child_prefix_at(std::size_t feed);
  /// Where the up step that reads the up line whose line feed is at `feed` leads.
  UpTarget up_target_at(std::size_t feed);
  /// What the prompt's steps do in the block whose header line's line feed
  /// is at `feed`, after its display: the child prefix a key takes (empty
  /// when the down step ends the program) and where z leads.
  std::pair<std::string, UpTarget> block_steps(std::size_t feed);
  /// Where the display of the block whose header line's line feed is at
  /// `feed` leaves `text_pos`.
  std::size_t shown_end(std::size_t feed);
  /// Every key whose child code (`prefix` and the key) the search finds, and where.
  std::vector<std::pair<int, std::size_t>> children(const std::string& prefix);
  /// The rows of the first screen at which the block whose header line's
  /// line feed is at `feed` waits for a key, trailing blank rows left out.
  std::vector<std::string> first_screen(std::size_t feed);

 private:
  // The start of the step that a key typed at the prompt takes from `position`.
  RunEnd step_from(std::size_t position, int key);

  CodeIndex codes_;  // where find_block finds each code, found in one pass
  ScreenConsole console_;
  Browser browser_;
  Driver driver_;
  VtermScreen screen_;
};

}  // namespace dotmenu

#endif  // DOTMENU_LSP_BROWSER_VIEW_H_
