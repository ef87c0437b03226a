#include "browser/walk.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "browser/document.h"
#include "browser/startup.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// A page is full at its 24th counted line feed.
constexpr std::size_t kPageLines = 24;
// The next page starts at most this many line feeds after the last one's start.
constexpr std::size_t kMaxAdvance = 23;
// A full page declines to turn when a choice line opens this few bytes after its last line feed.
constexpr std::size_t kLookahead = 2;

// For each line feed, the index of the first line of `lines` from it on;
// the number of line feeds when none is left.
std::vector<std::uint16_t> next_of(const std::vector<std::size_t>& feeds, const std::vector<std::size_t>& lines) {
  std::vector<std::uint16_t> next(feeds.size() + 1, static_cast<std::uint16_t>(feeds.size()));
  auto line = lines.rbegin();
  for (std::size_t i = feeds.size(); i-- > 0;) {
    while (line != lines.rend() && *line > feeds[i]) ++line;
    next[i] = line != lines.rend() && *line == feeds[i] ? static_cast<std::uint16_t>(i) : next[i + 1];
  }
  return next;
}

}  // namespace

FeedCount::FeedCount(std::span<const std::size_t> feeds, std::size_t size)
    : bits_(size / 64 + 1, 0), counts_(size / 64 + 1, 0), total_(feeds.size()) {
  for (std::size_t p : feeds) {
    if (p / 64 < bits_.size()) bits_[p / 64] |= std::uint64_t{1} << (p % 64);
  }
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < bits_.size(); ++w) {
    counts_[w] = count;
    count += static_cast<std::uint32_t>(bits_set_in(bits_[w]));
  }
}

DotLineTable dot_line_table(const DocumentBytes& document) {
  DotLineTable t;
  const unsigned char* bytes = document.data();
  std::size_t length = document_length(document);
  // Room for as many line feeds as there can be, reserved once: only the
  // room used is touched, where a list that grows by doubling touches twice its own.
  t.line_feeds.reserve(length);
  for (std::size_t p = 0; p < length; ++p) {
    const void* feed = std::memchr(bytes + p, kConfigChars[kLineFeed], length - p);
    if (feed == nullptr) break;
    p = static_cast<std::size_t>(static_cast<const unsigned char*>(feed) - bytes);
    t.line_feeds.push_back(p);
    if (document[p + 1] != kConfigChars[kMarker]) continue;
    if (document[p + 2] == kChoiceLetter) t.choice_lines.push_back(p);
    if (document[p + 2] == kUpLetter) t.up_lines.push_back(p);
  }
  return t;
}

Walk::Walk(const DocumentBytes& document, const CodeIndex& codes, bool utf8)
    : Walk(document, codes, utf8, dot_line_table(document)) {}

Walk::Walk(const DocumentBytes& document, const CodeIndex& codes, bool utf8, DotLineTable table)
    : document_(document),
      codes_(codes),
      utf8_(utf8),
      length_(document_length(document)),
      lines_(document, std::move(table)),
      slots_(codes.with_prefix("")) {
  walk_blocks();
  reach_blocks();
}

// The tables every display and step reads, so that none searches: how many
// line feeds stand before each byte, and from each line feed on, where the
// next choice line and up line are.
WalkLines::WalkLines(const DocumentBytes& document, DotLineTable table)
    : document_(document), length_(document_length(document)), table_(std::move(table)) {
  const std::vector<std::size_t>& feeds = table_.line_feeds;
  feeds_before_ = FeedCount(feeds, length_ + 2);
  next_choice_ = next_of(feeds, table_.choice_lines);
  next_up_ = next_of(feeds, table_.up_lines);
}

std::string_view WalkLines::text() const { return {reinterpret_cast<const char*>(document_.data()), length_}; }

std::string Walk::top_code() { return std::string(kCodeBytes, kConfigChars[kFillerLetter]); }

const WalkedBlock* Walk::top() const { return find(top_code()); }

const WalkedBlock* Walk::block_at(std::size_t feed) const {
  if (feed >= length_) return nullptr;
  std::size_t line = lines_.before(feed);
  if (line >= lines_.feeds().size() || lines_.feeds()[line] != feed || block_of_line_[line] == 0) return nullptr;
  return &record(block_of_line_[line] - 1u);
}

const std::vector<WalkedBlock>& Walk::blocks() const {
  if (records_.all.size() != records_.feeds.size()) {
    records_.all.clear();
    records_.all.reserve(records_.feeds.size());
    for (std::size_t i = 0; i < records_.feeds.size(); ++i) records_.all.push_back(record(i));
  }
  return records_.all;
}

// The record of block `i`, made the first time it is asked for. The reach
// is complete before any record is asked for from outside, so a record made
// later holds no reach.
WalkedBlock& Walk::record(std::size_t i) const {
  std::uint16_t& made = records_.made[i];
  if (made != 0) return records_.made_record(made);
  if (records_.count % WalkRecords::kChunk == 0) {
    records_.chunks.push_back(std::make_unique<WalkedBlock[]>(WalkRecords::kChunk));
  }
  made = static_cast<std::uint16_t>(++records_.count);
  WalkedBlock& b = records_.made_record(made);
  b.feed = records_.feeds[i];
  b.code = std::string(reinterpret_cast<const char*>(document_.data()) + b.feed + kSearchKeyCode, kCodeBytes);
  lines_.display(b);
  b.down = down_step_at(b.shown_end);
  b.up = up_step_at(b.shown_end);
  b.title = lines_.title_of(b.feed, b.shown_end);
  // The step from each line it reads is its own.
  for (const Step* s : {&b.down, &b.up}) {
    if (s->kind == StepKind::kNone) continue;
    std::uint16_t& reader = reader_of_line_[lines_.before(s->feed)];
    if (reader == 0) reader = static_cast<std::uint16_t>(i + 1);
  }
  return b;
}

namespace {

// The bytes of a code (five) or a child prefix (four) as one number, with
// their count on top: what the table hashes. Slots are matched by the
// bytes, so the number need not sort as they do.
std::uint64_t key_of(std::string_view bytes) {
  std::uint32_t first;
  std::memcpy(&first, bytes.data(), sizeof first);
  std::uint64_t key = std::uint64_t{bytes.size()} << 40 | first;
  if (bytes.size() > sizeof first) key |= std::uint64_t{static_cast<unsigned char>(bytes[sizeof first])} << 32;
  return key;
}
static_assert(kChildPrefixBytes == sizeof(std::uint32_t) && kCodeBytes == kChildPrefixBytes + 1);

}  // namespace

// The slot of `bytes` (a code, or a child prefix), or the empty slot where
// it would go. A slot holds a code: it is the slot of its five bytes, or of
// its first four.
std::size_t CodeSlots::slot_of(std::string_view bytes) const {
  std::span<const IndexedCode> all = all_;
  std::size_t mask = slots_.size() - 1;
  // The top bits of the product, where every bit of the key has a say.
  int shift = 64 - std::countr_zero(slots_.size());
  for (std::size_t slot = (key_of(bytes) * 0x9E3779B97F4A7C15u) >> shift & mask;; slot = (slot + 1) & mask) {
    std::uint16_t at = slots_[slot];
    if (at == 0) return slot;
    std::string_view code = all[at - 1u].code;
    // The first four bytes, then the fifth for a code.
    if (bytes.size() != code.size() && bytes.size() != kChildPrefixBytes) continue;
    if (std::memcmp(code.data(), bytes.data(), kChildPrefixBytes) != 0) continue;
    if (bytes.size() == kChildPrefixBytes || code[kChildPrefixBytes] == bytes[kChildPrefixBytes]) return slot;
  }
}

// Every code, and a code of each child prefix; the table is at least twice
// as big as what it holds, so a probe stops soon.
CodeSlots::CodeSlots(std::span<const IndexedCode> all) : all_(all) {
  std::size_t size = 1;
  while (size < 4 * all.size() + 2) size *= 2;
  slots_.assign(size, 0);
  for (std::size_t i = 0; i < all.size(); ++i) {
    slots_[slot_of(all[i].code)] = static_cast<std::uint16_t>(i + 1);
    std::size_t slot = slot_of(all[i].code.substr(0, kChildPrefixBytes));
    if (slots_[slot] == 0) slots_[slot] = static_cast<std::uint16_t>(i + 1);
  }
}

std::size_t CodeSlots::index_of(std::string_view code) const {
  std::uint16_t at = slots_[slot_of(code)];
  return at != 0 && all_[at - 1u].code == code ? at : 0;
}

const WalkedBlock* Walk::find(std::string_view code) const {
  if (code.size() != kCodeBytes) return nullptr;
  std::size_t at = slots_.index_of(code);
  if (at == 0 || record_of_code_[at - 1u] == 0) return nullptr;
  return &record(record_of_code_[at - 1u] - 1u);
}

std::span<const IndexedCode> Walk::with_prefix(std::string_view prefix) const {
  if (prefix.size() != kChildPrefixBytes) return codes_.with_prefix(prefix);
  return slots_.with_prefix(prefix);
}

std::span<const IndexedCode> CodeSlots::with_prefix(std::string_view prefix) const {
  std::uint16_t at = slots_[slot_of(prefix)];
  std::span<const IndexedCode> all = all_;
  if (at == 0 || all[at - 1u].code.substr(0, kChildPrefixBytes) != prefix) return {};
  // The slot holds some code with the prefix; the codes with it stand together.
  std::size_t first = at - 1u;
  while (first > 0 && all[first - 1].code.substr(0, kChildPrefixBytes) == prefix) --first;
  std::size_t end = at;
  while (end < all.size() && all[end].code.substr(0, kChildPrefixBytes) == prefix) ++end;
  return all.subspan(first, end - first);
}

// A page's counted line feeds are the line feeds after its start: numbered
// from 1, the n-th is `table_.line_feeds[first + n - 1]`. It shows the text
// up to the first of: the choice line at one of its first 24 line feeds; the
// end marker, when fewer than 24 are left; its 24th line feed, when a choice
// line opens one or two bytes after it, at the next line feed or the one
// after an empty line (the look-ahead declines to turn the page). Else the page is full: it stops a byte short of its 24th line feed,
// and the next one starts at its n-th line feed, n the first from 2 at which
// the 23 that follow reach the choice line or the end marker, at most 23.
WalkLines::PageStep WalkLines::page_from(std::size_t first) const {
  const std::vector<std::size_t>& feeds = table_.line_feeds;
  std::size_t count = feeds.size();
  std::size_t choice = next_choice_[first];
  if (choice < count && choice - first < kPageLines) return {true, feeds[choice], 0};
  if (count - first < kPageLines) return {true, length_, 0};
  std::size_t last = feeds[first + kPageLines - 1];
  if (choice < count && feeds[choice] - last <= kLookahead) return {true, last, 0};
  std::size_t advance = std::min(kMaxAdvance, std::min(choice, count) - first - (kPageLines - 2));
  return {false, last - 1, first + advance};
}

// The index of the first counted line feed of a block's first page.
std::size_t WalkLines::first_counted(const WalkedBlock& b) const {
  return feeds_before_.before(b.feed + kHeaderBytes + 1);
}

std::vector<Page> WalkLines::pages(const WalkedBlock& b) const {
  std::vector<Page> out;
  if (b.pages == 0) return out;
  std::size_t start = b.feed + kHeaderBytes;
  for (std::size_t first = first_counted(b);;) {
    PageStep p = page_from(first);
    out.push_back({start, p.end});
    if (p.last) return out;
    start = table_.line_feeds[p.next - 1];
    first = p.next;
  }
}

// Where the display of `b` leaves off, and how many pages it shows. Pages
// that turn a full 23 line feeds on are counted at once: a page does so
// whenever 45 or more line feeds lie between its first one and the choice
// line or the end; only the last two pages need a look.
void WalkLines::display(WalkedBlock& b) const {
  std::size_t start = b.feed + kHeaderBytes;
  b.shown_end = start;
  if (start >= length_) return;
  std::size_t first = first_counted(b);
  std::size_t until = std::min<std::size_t>(next_choice_[first], table_.line_feeds.size());
  constexpr std::size_t kFullTurn = 2 * kMaxAdvance - 1;
  std::size_t full = until - first >= kFullTurn ? (until - first - kFullTurn) / kMaxAdvance + 1 : 0;
  b.pages = static_cast<int>(full);
  first += full * kMaxAdvance;
  for (;;) {
    PageStep p = page_from(first);
    ++b.pages;
    if (p.last) {
      b.shown_end = p.end;
      return;
    }
    first = p.next;
  }
}

// Every block `find_block` can find: the first dot line of each code, in
// file order, which the line feeds give without a sort. Their records are
// made as they are asked for.
void Walk::walk_blocks() {
  const std::vector<std::size_t>& feeds = lines_.feeds();
  block_of_line_.assign(feeds.size(), 0);
  reader_of_line_.assign(feeds.size(), 0);
  // For each code, for now, 1 + the line its line feed opens.
  std::span<const IndexedCode> all = slots_.all();
  record_of_code_.assign(all.size(), 0);
  for (std::size_t i = 0; i < all.size(); ++i) {
    std::size_t line = lines_.before(all[i].feed);
    if (line >= feeds.size() || feeds[line] != all[i].feed) continue;
    block_of_line_[line] = 1;
    record_of_code_[i] = static_cast<std::uint16_t>(line + 1);
  }
  records_.feeds.reserve(all.size());
  for (std::size_t line = 0; line < feeds.size(); ++line) {
    if (block_of_line_[line] == 0) continue;
    records_.feeds.push_back(static_cast<std::uint16_t>(feeds[line]));
    block_of_line_[line] = static_cast<std::uint16_t>(records_.feeds.size());
  }
  for (std::uint16_t& r : record_of_code_) {
    if (r != 0) r = block_of_line_[r - 1u];
  }
  records_.made.assign(records_.feeds.size(), 0);
  records_.chunks.reserve(records_.feeds.size() / WalkRecords::kChunk + 1);
}

// The block whose record has a step that reads the line at `feed`, or null.
const WalkedBlock* Walk::reader_of(std::size_t feed) const {
  if (feed >= length_) return nullptr;
  std::size_t line = lines_.before(feed);
  if (line >= reader_of_line_.size() || lines_.feeds()[line] != feed || reader_of_line_[line] == 0) return nullptr;
  return &records_.made_record(records_.made[reader_of_line_[line] - 1u]);
}

// Each step scans forward from a few bytes back for the first line of its
// kind whose line feed lies after where it starts; the table holds them in order.
std::size_t WalkLines::first_line_after(const std::vector<std::uint16_t>& next, std::size_t text_pos,
                                        std::size_t reach) const {
  std::size_t from = text_pos - std::min(text_pos, reach);
  if (from >= length_) return kNoDotLine;  // the scan starts on the end marker
  std::size_t line = next[feeds_before_.before(from + 1)];
  return line < table_.line_feeds.size() ? table_.line_feeds[line] : kNoDotLine;
}

Step WalkLines::down_step_at(std::size_t text_pos) const {
  std::size_t feed = first_line_after(next_choice_, text_pos, kDownReach);
  if (feed == kNoDotLine) return {};
  std::string prefix(kChildPrefixBytes, kConfigChars[kFillerLetter]);
  for (std::size_t i = 1; i < kChildPrefixBytes; ++i) {
    prefix[i] = static_cast<char>(document_[feed + kSearchKeyCode + i]);
  }
  return {StepKind::kCode, feed, prefix};
}

Step WalkLines::up_step_at(std::size_t text_pos) const {
  std::size_t feed = first_line_after(next_up_, text_pos, kUpReach);
  if (feed == kNoDotLine) return {};
  if (is_top_marker(document_, feed)) return {StepKind::kTopMarker, feed, ""};
  const char* code = reinterpret_cast<const char*>(document_.data()) + feed + 1 + kSearchKeyCode;
  return {StepKind::kCode, feed, std::string(code, kCodeBytes)};
}

// A line of one kind is read by the one step of its kind.
Step Walk::step_from_choice_line(std::size_t feed) const {
  const WalkedBlock* b = reader_of(feed);
  if (b != nullptr && b->down.kind == StepKind::kCode && b->down.feed == feed) return b->down;
  return down_step_at(down_step_from(feed));
}

Step Walk::step_from_up_line(std::size_t feed) const {
  const WalkedBlock* b = reader_of(feed);
  if (b != nullptr && b->up.kind != StepKind::kNone && b->up.feed == feed) return b->up;
  return up_step_at(up_step_from(feed));
}

std::vector<std::pair<unsigned char, std::size_t>> Walk::children(std::string_view prefix) const {
  std::vector<std::pair<unsigned char, std::size_t>> out;
  if (prefix.size() != kChildPrefixBytes) return out;
  for (const IndexedCode& child : with_prefix(prefix)) {
    unsigned char key = static_cast<unsigned char>(child.code.back());
    if (command_key_of(key) == nullptr) out.emplace_back(key, child.feed);
  }
  return out;
}

bool Walk::reached(std::size_t feed) const {
  const WalkedBlock* b = block_at(feed);
  return b != nullptr && b->reach.has_value();
}

// The first line of the block text up to where the display stops that holds more than blanks.
std::string WalkLines::title_of(std::size_t feed, std::size_t shown_end) const {
  std::size_t from = feed + kHeaderBytes;
  const std::string_view all = text();
  while (from < shown_end && from < all.size()) {
    std::size_t end = std::min({all.find('\n', from), shown_end, all.size()});
    std::string_view line = trimmed(all.substr(from, end - from));
    if (!line.empty()) return std::string(line);
    from = end + 1;
  }
  return "";
}

// Breadth first from the top block: each reached block in turn, its
// children by key, then the block its up line leads to. Only the order is
// kept; the outline's entries are made from it when first asked for.
void Walk::reach_blocks() {
  const WalkedBlock* top_block = top();
  if (top_block == nullptr) return;
  // Room for every block: the pages of what is never reached are never touched.
  reach_order_.reserve(records_.feeds.size());
  reach_index(top_block->feed);
  for (std::size_t next = 0; next < reach_order_.size(); ++next) {
    const WalkedBlock& b = record(reach_order_[next]);
    if (b.down.kind == StepKind::kCode) {
      for (const IndexedCode& c : with_prefix(b.down.code)) {
        if (command_key_of(static_cast<unsigned char>(c.code.back())) == nullptr) reach_index(c.feed);
      }
    }
    if (b.up.kind != StepKind::kCode) continue;
    if (const WalkedBlock* target = find(b.up.code)) reach_index(target->feed);
  }
}

// The outline index of the block at `feed`, which is added (and queued) when new.
std::size_t Walk::reach_index(std::size_t feed) {
  std::size_t i = block_of_line_[lines_.before(feed)] - 1u;
  WalkedBlock& b = record(i);
  if (b.reach) return *b.reach;
  b.reach = reach_order_.size();
  reach_order_.push_back(static_cast<std::uint16_t>(i));
  return *b.reach;
}

namespace {

// The outline of the blocks reached, each at `feeds` (in the order the reach
// met them), with the keys and up lines that lead between them.
Outline outline_of(const Walk& walk, const std::vector<std::size_t>& feeds) {
  Outline outline;
  outline.utf8 = walk.utf8();
  std::vector<ReachedBlock>& blocks = outline.blocks;
  blocks.reserve(feeds.size());
  for (std::size_t feed : feeds) {
    const WalkedBlock& b = *walk.block_at(feed);
    blocks.push_back({b.feed, b.code, b.title, {}, b.up, std::nullopt, 0});
  }
  if (!blocks.empty()) ++blocks[0].reaches;
  for (std::size_t index = 0; index < blocks.size(); ++index) {
    const WalkedBlock& b = *walk.block_at(feeds[index]);
    ReachedBlock& entry = blocks[index];
    if (b.down.kind == StepKind::kCode) {
      for (const IndexedCode& c : walk.with_prefix(b.down.code)) {
        unsigned char key = static_cast<unsigned char>(c.code.back());
        if (command_key_of(key) != nullptr) continue;
        std::size_t child = *walk.block_at(c.feed)->reach;
        entry.children.emplace_back(key, child);
        ++blocks[child].reaches;
      }
    }
    if (b.up.kind != StepKind::kCode) continue;
    if (const WalkedBlock* target = walk.find(b.up.code)) entry.up_target = *target->reach;
  }
  return outline;
}

}  // namespace

const Outline& Walk::outline() const {
  if (!outline_made_) outline_ = outline_of(*this, reached_feeds());
  outline_made_ = true;
  return outline_;
}

Outline Walk::take_outline() && {
  outline();
  return std::move(outline_);
}

std::vector<std::size_t> Walk::reached_feeds() const {
  std::vector<std::size_t> feeds;
  feeds.reserve(reach_order_.size());
  for (std::uint16_t i : reach_order_) feeds.push_back(records_.feeds[i]);
  return feeds;
}

}  // namespace dotmenu
