// Finding a block by its code and deriving the code of the next block, all
// by forward scans over the document; there is no table of blocks.
#ifndef DOTMENU_BROWSER_NAVIGATION_H_
#define DOTMENU_BROWSER_NAVIGATION_H_

#include <cstddef>
#include <vector>

#include "browser/document.h"
#include "browser/startup.h"
#include "browser/state.h"

namespace dotmenu {

// The layout of `search_key`: bytes 0 to 6 are what a header line presents
// to the search, byte 7 is copied with the code and never compared.
inline constexpr std::size_t kSearchKeyLineFeed = 0;  ///< the line feed; never changes after start-up
inline constexpr std::size_t kSearchKeyMarker = 1;    ///< the "."; never changes after start-up
inline constexpr std::size_t kSearchKeyCode = 2;      ///< the first of the code's five bytes
inline constexpr std::size_t kSearchKeyFiller = 2;    ///< a child code's first byte: the filler letter
inline constexpr std::size_t kSearchKeyStem = 3;      ///< a child code's next three bytes: its parent's stem
inline constexpr std::size_t kSearchKeyLetter = 6;    ///< a child code's last byte: the key that selects it
inline constexpr std::size_t kSearchKeyCarried = 7;   ///< the carried byte
static_assert(kSearchKeyCode + kCodeBytes == kSearchKeyCarried && kSearchKeyStem + kStemBytes == kSearchKeyLetter);
static_assert(sizeof(Browser::search_key) == kSearchKeyCarried + 1);
/// The filler letter and the stem: the first bytes of every child's code.
inline constexpr std::size_t kChildPrefixBytes = 1 + kStemBytes;
/// The top block's code, where the browser starts: the filler letter five times.
inline constexpr char kTopBlockCode[] = "aaaaa";
static_assert(sizeof kTopBlockCode == kCodeBytes + 1 && kTopBlockCode[0] == kConfigChars[kFillerLetter]);

// Where a dot line's bytes stand, counted from the line feed that opens it,
// not from the line's first byte (a header line lies as the search key does).
inline constexpr std::size_t kHeaderCodeFromFeed = kSearchKeyCode;     ///< a header line's code, after its "."
inline constexpr std::size_t kChoiceStemFromFeed = 1 + kDotAndLetter;  ///< a choice line's stem, after its ".y"
inline constexpr std::size_t kUpCodeFromFeed = 1 + kDotAndLetter;      ///< an up line's code, after its ".z"

/// The down step starts its scan this many bytes before `text_pos`.
inline constexpr std::size_t kDownReach = 7;
/// The up step starts its scan this many bytes before `text_pos`.
inline constexpr std::size_t kUpReach = 5;

/// What the step queries below return when the scan would meet the end marker first.
inline constexpr std::size_t kNoDotLine = static_cast<std::size_t>(-1);

/// The line feed that opens the choice line that `step_down` from
/// `text_pos` takes, or `kNoDotLine` when it ends with "cant find .y code".
std::size_t down_step_line(const DocumentBytes& document, std::size_t text_pos);

/// The line feed that opens the up line that `step_up` from `text_pos`
/// reads, the top marker included, or `kNoDotLine` when it ends with "cant find code".
std::size_t up_step_line(const DocumentBytes& document, std::size_t text_pos);

/// True when the up line whose line feed is at `feed` is the top marker.
bool is_top_marker(const DocumentBytes& document, std::size_t feed);

/// The `text_pos` furthest on from which `step_down` still takes the choice
/// line whose line feed is at `feed` (1 or more), whatever lies before it.
std::size_t down_step_from(std::size_t feed);

/// The `text_pos` furthest on from which `step_up` still reads the up line
/// whose line feed is at `feed` (1 or more), whatever lies before it.
std::size_t up_step_from(std::size_t feed);

/// Searches from the first byte of the document for search key bytes 0 to 6
/// lying wholly before the end marker. Found: leaves `text_pos` on the header
/// line's line feed and `code_missing` 0. Not found: `code_missing` 1.
void find_block(Browser& b);

/// Scans from `text_pos` for line feed, ".", "y" one byte ahead; leaves
/// `text_pos` on that line feed, or ends with "cant find .y code".
void find_choice_line(Browser& b);

/// Scans from `text_pos` for line feed, ".", "z" one byte ahead; ends the
/// program with status 0 when that up line begins ".zzz", else leaves
/// `text_pos` on its line feed; ends with "cant find code" when none is left.
void find_up_line(Browser& b);

/// Copies the bytes at `text_pos` + 2 to + 7 into search key bytes 2 to 7.
void take_code(Browser& b);

/// The down step: search key := "a", the stem of this block's choice line,
/// `letter`; leaves `text_pos` on the choice line's line feed.
void step_down(Browser& b, unsigned char letter);

/// The up step: search key := the code of this block's up line; leaves
/// `text_pos` on that up line's "."; ends the program at ".zzz".
void step_up(Browser& b);

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_NAVIGATION_H_
