// The walk of a document: what the browser does with every block it can
// show (its pages, where the display leaves off, the step each key takes
// from there) and which blocks keys reach from the top block. Made once per
// document and then only read, by every program that asks what the browser
// does: dotmenu-check, dotmenu-html and dotmenu-lsp. dotmenu itself never
// uses it; it keeps its forward scans.
#ifndef DOTMENU_BROWSER_WALK_H_
#define DOTMENU_BROWSER_WALK_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "browser/code_index.h"
#include "browser/document.h"
#include "browser/document_bytes.h"
#include "browser/navigation.h"
#include "browser/prompt.h"

namespace dotmenu {

/// What a step of the browser leads to.
enum class StepKind {
  kCode,       ///< it reads the line at `feed` and takes the code (up) or the child prefix (down) there
  kTopMarker,  ///< an up step only: the line it reads is the top marker, and the program ends with status 0
  kNone,       ///< no line is left before the end marker: the program ends with "cant find .y code" (down)
               ///< or "cant find code" (up), status 2
};

/// One step of the browser: the down step a key takes, or the up step of "z".
struct Step {
  StepKind kind = StepKind::kNone;
  std::size_t feed = kNoDotLine;  ///< kCode, kTopMarker: the line feed that opens the line the step reads
  /// kCode: for an up step the five bytes the up line names, the code "z" looks
  /// for; for a down step "a" and the stem, the first four bytes of every child's code.
  std::string code;

  bool operator==(const Step&) const = default;
};

/// One page of a block's display.
struct Page {
  std::size_t start;  ///< the position the page is shown from
  /// The first byte from `start` the page does not show: for a page that a
  /// continue prompt ends, the byte before its last counted line feed; for
  /// the last page, where the display leaves `text_pos`.
  std::size_t end;

  bool operator==(const Page&) const = default;
};

/// What the browser does with a block that `find_block` finds at its header
/// line: one for each code some dot line holds, at the first such line.
struct WalkedBlock {
  std::size_t feed = 0;       ///< the line feed in front of its header line, where `find_block` leaves `text_pos`
  std::string code;           ///< the five bytes after the header line's "."
  std::string title;          ///< its first shown line that holds more than blanks, as the document holds it, trimmed
  int pages = 0;              ///< the screens its display clears: 0 when its text starts at the end marker
  std::size_t shown_end = 0;  ///< where the display leaves `text_pos`
  Step down;                  ///< what every key but the command keys does at its prompt
  Step up;                    ///< what "z" (and the help key) does at its prompt
  /// Its index in the walk's outline; nullopt when no key reaches it from the top block.
  std::optional<std::size_t> reach;

  bool operator==(const WalkedBlock&) const = default;
};

/// A block that keys reach from the top block.
struct ReachedBlock {
  std::size_t feed = 0;  ///< the line feed in front of its header line
  std::string code;      ///< its code
  std::string title;     ///< as `WalkedBlock::title`
  /// Each key that selects a child here and the child's index in the outline, in byte order.
  std::vector<std::pair<unsigned char, std::size_t>> children;
  Step up;  ///< what "z" does here
  std::optional<std::size_t>
      up_target;  ///< up is kCode: the index of the block "z" leads to; nullopt when it is missing
  /// How many keys of reached blocks select it (its places in the outline
  /// beside the first; the top block counts one more, for the start).
  int reaches = 0;

  bool operator==(const ReachedBlock&) const = default;
};

/// The blocks keys reach from the top block, breadth first from it, each
/// once, in the order first met: a block's children in byte order of their
/// keys, then the block its up line leads to. No blocks without a top block.
struct Outline {
  std::vector<ReachedBlock> blocks;
  bool utf8 = false;  ///< the browser shows the document as UTF-8
};

/// The bits set in `word`. Without the processor's instruction (which the
/// build does not assume) the library counts them in a call; this takes a
/// dozen instructions in line.
inline int bits_set_in(std::uint64_t word) {
#if defined(__POPCNT__) || !(defined(__x86_64__) || defined(__i386__))
  return std::popcount(word);
#else
  word -= (word >> 1) & 0x5555555555555555u;
  word = (word & 0x3333333333333333u) + ((word >> 2) & 0x3333333333333333u);
  word = (word + (word >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<int>((word * 0x0101010101010101u) >> 56);
#endif
}

/// How many of some positions (line feeds, say) stand before each byte of a
/// text: a bit for each byte and a count for each 64, so that the answer
/// takes no search and the table under a fifth of the text's size.
class FeedCount {
 public:
  FeedCount() = default;
  /// Counts `feeds`, positions in order, in a text of `size` bytes.
  FeedCount(std::span<const std::size_t> feeds, std::size_t size);
  /// How many of the positions lie before `pos`; all of them from the end of the text on.
  std::size_t before(std::size_t pos) const {
    std::size_t w = pos / 64;
    if (w >= bits_.size()) return total_;
    std::uint64_t below = bits_[w] & ((std::uint64_t{1} << (pos % 64)) - 1);
    return counts_[w] + static_cast<std::size_t>(bits_set_in(below));
  }

 private:
  std::vector<std::uint64_t> bits_;    // bit p % 64 of word p / 64: a position stands at p
  std::vector<std::uint32_t> counts_;  // for each word, the positions in the words before it
  std::size_t total_ = 0;
};

/// Where the browser's scans meet the document's lines: every line feed
/// before the end marker, and of those the ones that open a choice line
/// (line feed, ".", "y") and an up line (line feed, ".", "z"), in order.
struct DotLineTable {
  std::vector<std::size_t> line_feeds;
  std::vector<std::size_t> choice_lines;
  std::vector<std::size_t> up_lines;
};

/// The table of `document`, in one pass over its bytes.
DotLineTable dot_line_table(const DocumentBytes& document);

/// An open-addressed table over an index's codes: for each slot, 1 + the
/// index of the code with that five-byte key, or of a code with that
/// four-byte prefix; 0 when empty. A key holds its byte count above its
/// bytes, so a code's and a prefix's keys never meet.
class CodeSlots {
 public:
  /// The table over `all`, every code of an index in byte order, which must outlive it.
  explicit CodeSlots(std::span<const IndexedCode> all);

  std::span<const IndexedCode> all() const { return all_; }
  /// 1 + the index in `all()` of `code` (five bytes); 0 when it holds none.
  std::size_t index_of(std::string_view code) const;
  /// The codes of `all()` that begin with `prefix` (four bytes).
  std::span<const IndexedCode> with_prefix(std::string_view prefix) const;

 private:
  std::size_t slot_of(std::string_view bytes) const;

  std::span<const IndexedCode> all_;
  std::vector<std::uint16_t> slots_;
};

/// The lines of one document as the browser pages and steps over them: the
/// table of its lines and, from each byte, how many line feeds stand before
/// it and where the next choice line and up line are, so that none searches.
class WalkLines {
 public:
  /// The lines of `document` (which must outlive them), from its `table`.
  WalkLines(const DocumentBytes& document, DotLineTable table);

  const std::vector<std::size_t>& feeds() const { return table_.line_feeds; }
  /// How many line feeds stand before `pos`.
  std::size_t before(std::size_t pos) const { return feeds_before_.before(pos); }
  /// The document up to its end marker.
  std::string_view text() const;
  /// The first line of the text of the block at `feed` up to `shown_end` that holds more than blanks.
  std::string title_of(std::size_t feed, std::size_t shown_end) const;
  /// Every page of `b`'s display, in order: `b.pages` of them.
  std::vector<Page> pages(const WalkedBlock& b) const;
  /// Sets where the display of `b` leaves off and how many pages it shows.
  void display(WalkedBlock& b) const;
  /// The step a key takes, and the step "z" takes, at the prompt with the display left at `text_pos`.
  Step down_step_at(std::size_t text_pos) const;
  Step up_step_at(std::size_t text_pos) const;

 private:
  // One page of a display whose first counted line feed is `table_.line_feeds[first]`.
  struct PageStep {
    bool last;         // the display ends with this page
    std::size_t end;   // the first byte the page does not show
    std::size_t next;  // !last: the index of the next page's first counted line feed
  };
  PageStep page_from(std::size_t first) const;
  std::size_t first_counted(const WalkedBlock& b) const;
  std::size_t first_line_after(const std::vector<std::uint16_t>& next, std::size_t text_pos, std::size_t reach) const;

  const DocumentBytes& document_;
  std::size_t length_;  // the bytes before the end marker
  DotLineTable table_;
  FeedCount feeds_before_;                  // how many line feeds stand before each byte
  std::vector<std::uint16_t> next_choice_;  // for each line feed, the index of the first choice line from it on
  std::vector<std::uint16_t> next_up_;      // and of the first up line
};

/// A walk's blocks' records, each made when it is first asked for: a document of
/// thousands of dot lines holds as many blocks, and a program asks for few.
struct WalkRecords {
  std::vector<std::uint16_t> feeds;  // each block's header line feed, in file order
  // For each block, 1 + the index of its record in the order made, once made; else 0.
  std::vector<std::uint16_t> made;
  // The records in the order made, a chunk at a time: a record stays
  // where it was made, and small chunks reuse memory freed before.
  static constexpr std::size_t kChunk = 32;
  std::vector<std::unique_ptr<WalkedBlock[]>> chunks;
  std::size_t count = 0;
  /// The record `made` (1 + its index in the order made) names.
  WalkedBlock& made_record(std::size_t made) const { return chunks[(made - 1) / kChunk][(made - 1) % kChunk]; }
  std::vector<WalkedBlock> all;  // a copy of every record, once `blocks` is asked for
};

/// What the browser does with one document: every block's record, the step
/// from every choice line and up line, and the reach. A walk is only read
/// once made, but it makes each block's record when that is first asked
/// for: one walk is not to be read from two threads at once.
class Walk {
 public:
  /// Walks `document` (as `make_document` or `read_document` builds it, of
  /// fewer than `kDocumentSpace` bytes, as every program loads) with `codes`,
  /// its index; both must outlive the walk and stay unchanged.
  /// `utf8` is how the browser shows it, as decided when it was loaded.
  Walk(const DocumentBytes& document, const CodeIndex& codes, bool utf8);
  /// The same from a table of its lines made beforehand (a test plants faults in one).
  Walk(const DocumentBytes& document, const CodeIndex& codes, bool utf8, DotLineTable table);

  const DocumentBytes& document() const { return document_; }
  const CodeIndex& codes() const { return codes_; }
  /// The document up to its end marker.
  std::string_view text() const { return lines_.text(); }
  /// True when the browser shows the document as UTF-8.
  bool utf8() const { return utf8_; }

  /// The code the browser starts with.
  static std::string top_code();
  /// The top block's record; null when no header line holds the top code.
  const WalkedBlock* top() const;
  /// Every block `find_block` can find, in file order: copies of their
  /// records, made at the first call.
  const std::vector<WalkedBlock>& blocks() const;
  /// The block whose header line's line feed is at `feed`, when `find_block`
  /// finds its code there; else null.
  const WalkedBlock* block_at(std::size_t feed) const;
  /// The block `find_block` finds for `code` (five bytes); null when it finds none.
  const WalkedBlock* find(std::string_view code) const;

  /// Every page of `b`'s display, in order: `b.pages` of them.
  std::vector<Page> pages(const WalkedBlock& b) const { return lines_.pages(b); }

  /// The down step a key takes at the prompt with the display left at
  /// `text_pos` (its scan starts seven bytes back).
  Step down_step_at(std::size_t text_pos) const { return lines_.down_step_at(text_pos); }
  /// The up step "z" takes at the prompt with the display left at `text_pos`
  /// (its scan starts five bytes back).
  Step up_step_at(std::size_t text_pos) const { return lines_.up_step_at(text_pos); }
  /// The step the browser takes from the choice line whose line feed is at
  /// `feed` when the display stops just before it (as the block that reads it does).
  Step step_from_choice_line(std::size_t feed) const;
  /// The step the browser takes from the up line whose line feed is at
  /// `feed` when the display stops just before it (as the block that reads it does).
  Step step_from_up_line(std::size_t feed) const;

  /// The keys a block whose down step gives `prefix` selects a child with,
  /// and each child's header line feed, in byte order; command keys left out.
  std::vector<std::pair<unsigned char, std::size_t>> children(std::string_view prefix) const;
  /// Every code of the index that begins with `prefix`, as `CodeIndex::with_prefix`
  /// gives them; for a child prefix (four bytes) without a search.
  std::span<const IndexedCode> with_prefix(std::string_view prefix) const;

  /// The blocks keys reach from the top block.
  /// The blocks keys reach from the top block: made at the first call.
  const Outline& outline() const;
  /// Moves the outline out of a walk no longer needed.
  Outline take_outline() &&;
  /// The line feed in front of the header line of each block keys reach from
  /// the top block, in the outline's order; the outline itself is not made.
  std::vector<std::size_t> reached_feeds() const;
  /// Whether some path of keys from the top block reaches the block whose
  /// header line's line feed is at `feed`.
  bool reached(std::size_t feed) const;

 private:
  void walk_blocks();
  WalkedBlock& record(std::size_t i) const;
  const WalkedBlock* reader_of(std::size_t feed) const;
  void reach_blocks();
  std::size_t reach_index(std::size_t feed);

  const DocumentBytes& document_;
  const CodeIndex& codes_;
  bool utf8_;
  std::size_t length_;  // the bytes before the end marker
  WalkLines lines_;
  mutable WalkRecords records_;
  // For each line feed, 1 + the index of the first block whose record has a
  // down or up step that reads the line it opens, or 0.
  mutable std::vector<std::uint16_t> reader_of_line_;
  // For each line feed, 1 + the index of the block whose header line it opens; else 0.
  // Line feeds, and blocks, are fewer than the bytes, which this counts.
  std::vector<std::uint16_t> block_of_line_;
  // For each code of the index, 1 + the index of the record of the block
  // `find_block` finds for it; 0 when its line feed is not in the table.
  std::vector<std::uint16_t> record_of_code_;
  static_assert(kDocumentSpace < 0xFFFF);
  CodeSlots slots_;  // every code of the index, hashed
  // The blocks keys reach, by the index of their records, in the order the
  // reach meets them: what the outline is made from.
  std::vector<std::uint16_t> reach_order_;
  mutable Outline outline_;
  mutable bool outline_made_ = false;
};

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_WALK_H_
