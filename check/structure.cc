#include "check/structure.h"

#include <algorithm>
#include <cstdint>

#include "browser/navigation.h"
#include "browser/startup.h"

namespace dotmenu {

namespace {

// A code, or the first bytes of one, and its length as one number: names
// are compared as numbers, not strings. Names hold at most five bytes.
std::uint64_t name_key(std::string_view bytes) {
  std::uint64_t key = bytes.size();
  for (unsigned char c : bytes) key = key << 8 | c;
  return key;
}

// The key of `first` followed by `rest`, as `name_key` gives it.
std::uint64_t name_key(char first, std::string_view rest) {
  std::uint64_t key = 1 + rest.size();
  key = key << 8 | static_cast<unsigned char>(first);
  for (unsigned char c : rest) key = key << 8 | c;
  return key;
}

// The bits below a key that hold a dot line's index while they are sorted
// together: a document has fewer dot lines than they count.
constexpr int kIndexBits = 16;
static_assert(kDocumentSpace / 2 + 1 < std::size_t{1} << kIndexBits);
static_assert(kDocumentSpace <= 0xFFFF);  // a position in the text fits a dot line's start

// Where the author is in a block while reading its dot lines in order.
enum class Expect { kHeader, kChoice, kUp };

class Reader {
 public:
  Reader(std::string_view text, const LineTable& lines) : text_(text) {
    // Counted first, so that each list is made once at its size.
    std::size_t dots = 0;
    const std::size_t count = lines.count();
    for (std::size_t n = 1; n <= count; ++n) {
      std::size_t start = lines.start(n);
      dots += start < text.size() && text[start] == kConfigChars[kMarker] ? 1 : 0;
    }
    out_.dots.reserve(dots);
    dot_starts_.reserve(dots);
    for (std::size_t n = 1; n <= count; ++n) {
      std::string_view line = text.substr(lines.start(n));
      if (line.empty() || line.front() != kConfigChars[kMarker]) continue;
      std::optional<std::size_t> feed;
      if (n > 1) feed = lines.feed_before(n);
      out_.dots.push_back({n, feed, DotRole::kText});
      dot_starts_.push_back(static_cast<std::uint16_t>(lines.start(n)));
    }
  }

  Structure read() {
    out_.blocks.reserve(out_.dots.size());
    collect_names();
    for (std::size_t i = 0; i < out_.dots.size(); ++i) take(i);
    return std::move(out_);
  }

 private:
  // The byte after the ".", and the bytes after that as a choice line or an
  // up line gives them to a code; a line feed or a carriage return among them
  // is kept, as the browser keeps it.
  char letter(std::size_t i) const { return from_dot(i).size() > 1 ? from_dot(i)[1] : '\0'; }
  std::string_view bytes_after(std::size_t i, std::size_t skip, std::size_t n) const {
    return from_dot(i).substr(std::min(skip, from_dot(i).size()), n);
  }
  std::string_view code(std::size_t i) const { return bytes_after(i, 1, kCodeBytes); }
  // The text from the "." of dot line `i` to the end.
  std::string_view from_dot(std::size_t i) const { return text_.substr(dot_starts_[i]); }

  // The codes that something leads to: the top, every up line's code, and
  // the start of every child code a choice line gives; then the last dot
  // line that holds each of them.
  void collect_names() {
    named_codes_.reserve(out_.dots.size() + 1);
    named_prefixes_.reserve(out_.dots.size());
    named_codes_.push_back(name_key(std::string(kCodeBytes, kConfigChars[kFillerLetter])));
    for (std::size_t i = 0; i < out_.dots.size(); ++i) {
      if (letter(i) == kChoiceLetter) {
        named_prefixes_.push_back(name_key(kConfigChars[kFillerLetter], bytes_after(i, kDotAndLetter, kStemBytes)));
      }
      if (letter(i) == kUpLetter) named_codes_.push_back(name_key(bytes_after(i, kDotAndLetter, kCodeBytes)));
    }
    std::sort(named_codes_.begin(), named_codes_.end());
    std::sort(named_prefixes_.begin(), named_prefixes_.end());
    for (std::uint64_t key : named_codes_) mark_named(key);
    for (std::uint64_t key : named_prefixes_) mark_named(key);
    // Each dot line whose code is named, by code and then in file order: the
    // last of each code is the one that may open a block in a block's text.
    // As one number each: the code's key above, the line's index below.
    std::vector<std::uint64_t> with_code;
    with_code.reserve(out_.dots.size());
    for (std::size_t i = 0; i < out_.dots.size(); ++i) {
      if (named(code(i))) with_code.push_back(name_key(code(i)) << kIndexBits | i);
    }
    std::sort(with_code.begin(), with_code.end());
    last_with_code_.assign(out_.dots.size(), false);
    for (std::size_t k = 0; k < with_code.size(); ++k) {
      if (k + 1 == with_code.size() || with_code[k + 1] >> kIndexBits != with_code[k] >> kIndexBits) {
        last_with_code_[with_code[k] & ((std::uint64_t{1} << kIndexBits) - 1)] = true;
      }
    }
  }

  // A code that something leads to, or whose first bytes a stem gives.
  // A bit for each hash of a key that is named, so that most codes named by
  // nothing are told at once, without a search.
  static std::size_t bit_of(std::uint64_t key) { return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 48); }
  void mark_named(std::uint64_t key) { maybe_named_[bit_of(key) / 64] |= std::uint64_t{1} << (bit_of(key) % 64); }
  bool maybe_named(std::uint64_t key) const { return (maybe_named_[bit_of(key) / 64] >> (bit_of(key) % 64) & 1) != 0; }

  bool named(std::string_view c) const {
    std::uint64_t code = name_key(c);
    std::uint64_t prefix = name_key(c.substr(0, kChildPrefixBytes));
    return (maybe_named(code) && std::binary_search(named_codes_.begin(), named_codes_.end(), code)) ||
           (maybe_named(prefix) && std::binary_search(named_prefixes_.begin(), named_prefixes_.end(), prefix));
  }

  void open_block(std::size_t i) {
    out_.dots[i].role = DotRole::kHeader;
    out_.blocks.push_back({out_.dots[i].line, out_.dots[i].feed, std::string(code(i))});
    expect_ = Expect::kChoice;
  }

  void take(std::size_t i) {
    if (expect_ == Expect::kHeader) return open_block(i);
    AuthorBlock& block = out_.blocks.back();
    char l = letter(i);
    if (l == kChoiceLetter) {
      // A second choice line before the up line: the first was text.
      if (expect_ == Expect::kUp) out_.dots[choice_index_].role = DotRole::kText;
      out_.dots[i].role = DotRole::kChoice;
      block.choice = out_.dots[i].line;
      choice_index_ = i;
      expect_ = Expect::kUp;
    } else if (l == kUpLetter) {
      // In the text, a ".z" line that a choice line follows is text.
      bool choice_follows = i + 1 < out_.dots.size() && letter(i + 1) == kChoiceLetter;
      if (expect_ == Expect::kChoice && choice_follows) return;
      out_.dots[i].role = DotRole::kUp;
      block.up = out_.dots[i].line;
      expect_ = Expect::kHeader;
    } else if (expect_ == Expect::kUp || opens_block_in_text(i)) {
      open_block(i);
    }
  }

  // A header-like line in a block's text: a new block when its code is named
  // somewhere and no later line opens a block of the same code.
  bool opens_block_in_text(std::size_t i) const { return last_with_code_[i]; }

  std::string_view text_;
  std::vector<std::uint16_t> dot_starts_;  // for each of `out_.dots`, where its "." stands in `text_`
  Structure out_;
  Expect expect_ = Expect::kHeader;
  std::size_t choice_index_ = 0;                         // the dot line taken as the current block's choice line
  std::vector<std::uint64_t> named_codes_;               // the `name_key` of every code something names, in order
  std::vector<std::uint64_t> named_prefixes_;            // and of the first bytes of every child code a stem gives
  std::vector<std::uint64_t> maybe_named_ = std::vector<std::uint64_t>(1024, 0);  // 65,536 bits: see `bit_of`
  std::vector<bool> last_with_code_;                     // for each dot line: its code is named, and no later line holds it
};

}  // namespace

const DotLine* Structure::dot_at(std::size_t line) const {
  auto it =
      std::lower_bound(dots.begin(), dots.end(), line, [](const DotLine& d, std::size_t n) { return d.line < n; });
  return it != dots.end() && it->line == line ? &*it : nullptr;
}

Structure read_structure(std::string_view text, const LineTable& lines) { return Reader(text, lines).read(); }

}  // namespace dotmenu
