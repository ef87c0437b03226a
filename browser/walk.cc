#include "browser/walk.h"

#include <algorithm>
#include <cstring>
#include <deque>

#include "browser/document.h"
#include "browser/driver.h"
#include "browser/startup.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// Any letter does: the down step's stem does not depend on it.
constexpr int kAnyLetter = 'a';
// A blank: an ordinary key that turns a page.
constexpr int kContinueKey = ' ';
constexpr int kUpKeyCode = static_cast<unsigned char>(kConfigChars[kUpKey]);
// What a continue prompt writes after a full page.
constexpr std::size_t kContinuePromptBytes = sizeof "\n type return to continue " - 1;

// A console that shows nothing and keeps how many bytes each page got.
class PageConsole : public DrivenConsole {
 public:
  void put_char(unsigned char) override { count(1); }
  void put_bytes(const unsigned char*, std::size_t n) override { count(n); }
  void clear_screen() override { sizes.push_back(0); }
  void set_cursor(int, int) override {}
  int poll_key() override { return driven_key(); }
  int read_key_echo() override { return driven_key(); }
  void set_utf8_text(bool) override {}

  std::vector<std::size_t> sizes;  // the bytes written after each clear

 private:
  void count(std::size_t n) {
    if (!sizes.empty()) sizes.back() += n;
  }
};

Step down_step_of(const RunEnd& end, std::size_t feed) {
  if (end.ending == Ending::kExited) return {};
  return {StepKind::kCode, feed, end.at.code().substr(0, kChildPrefixBytes)};
}

Step up_step_of(const RunEnd& end, std::size_t feed) {
  if (end.ending != Ending::kExited) return {StepKind::kCode, feed, end.at.code()};
  return end.status == 0 ? Step{StepKind::kTopMarker, feed, ""} : Step{};
}

}  // namespace

const CommandKey* command_key_of(unsigned char key) {
  for (const CommandKey& c : kCommandKeys) {
    if (c.key == key) return &c;
  }
  return nullptr;
}

DotLineTable dot_line_table(const DocumentBytes& document) {
  DotLineTable t;
  std::size_t length = document_length(document);
  for (std::size_t p = 0; p < length; ++p) {
    if (document[p] != kConfigChars[kLineFeed]) continue;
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
    : document_(document), codes_(codes), utf8_(utf8), length_(document_length(document)), table_(std::move(table)) {
  walk_blocks();
  walk_lines();
  reach_blocks();
}

std::string_view Walk::text() const { return {reinterpret_cast<const char*>(document_.data()), length_}; }

std::string Walk::top_code() { return std::string(kCodeBytes, kConfigChars[kFillerLetter]); }

const WalkedBlock* Walk::top() const { return find(top_code()); }

const WalkedBlock* Walk::block_at(std::size_t feed) const {
  auto it = std::lower_bound(blocks_.begin(), blocks_.end(), feed,
                             [](const WalkedBlock& b, std::size_t f) { return b.feed < f; });
  return it != blocks_.end() && it->feed == feed ? &*it : nullptr;
}

const WalkedBlock* Walk::find(std::string_view code) const {
  std::size_t feed = codes_.find(code);
  return feed == kNoDotLine ? nullptr : block_at(feed);
}

std::vector<Page> Walk::pages(const WalkedBlock& b) const {
  return pages_[static_cast<std::size_t>(&b - blocks_.data())];
}

// Each block is run through the driver: its display with a blank at every
// continue prompt, then each step from where the display left off.
void Walk::walk_blocks() {
  std::vector<IndexedCode> found(codes_.with_prefix("").begin(), codes_.with_prefix("").end());
  std::sort(found.begin(), found.end(), [](const IndexedCode& a, const IndexedCode& b) { return a.feed < b.feed; });
  PageConsole console;
  Browser browser(console);
  start_from_document(browser, document_);
  Driver driver(browser, console);
  for (const IndexedCode& c : found) {
    WalkedBlock b;
    b.feed = c.feed;
    b.code = std::string(c.code);
    console.sizes.clear();
    RunEnd shown = driver.run(driver.block_at(c.feed), Keys{{}, kContinueKey}, Stage::kPrompt);
    b.shown_end = shown.at.position();
    b.pages = static_cast<int>(console.sizes.size());
    std::vector<Page> pages;
    for (int n = 0; n < b.pages; ++n) {
      std::size_t start = driver.page_starts()[n];
      std::size_t size = console.sizes[n];
      pages.push_back({start, n + 1 < b.pages ? start + size - kContinuePromptBytes : b.shown_end});
    }
    pages_.push_back(std::move(pages));
    const int down[] = {kAnyLetter};
    const int up[] = {kUpKeyCode};
    b.down = down_step_of(driver.run(driver.prompt_at(b.shown_end), Keys{down}),
                          down_step_line(document_, b.shown_end));
    b.up = up_step_of(driver.run(driver.prompt_at(b.shown_end), Keys{up}), up_step_line(document_, b.shown_end));
    b.title = title_of(b.feed, b.shown_end);
    blocks_.push_back(std::move(b));
  }
}

void Walk::walk_lines() {
  for (std::size_t feed : table_.choice_lines) choice_steps_.push_back(down_step_at(down_step_from(feed)));
  for (std::size_t feed : table_.up_lines) up_steps_.push_back(up_step_at(up_step_from(feed)));
}

// Each step scans forward from a few bytes back for the first line of its
// kind whose line feed lies after where it starts; the table holds them in order.
std::size_t Walk::first_line_after(const std::vector<std::size_t>& lines, std::size_t text_pos,
                                   std::size_t reach) const {
  std::size_t from = text_pos - std::min(text_pos, reach);
  if (from >= length_) return kNoDotLine;  // the scan starts on the end marker
  auto it = std::upper_bound(lines.begin(), lines.end(), from);
  return it == lines.end() ? kNoDotLine : *it;
}

Step Walk::down_step_at(std::size_t text_pos) const {
  std::size_t feed = first_line_after(table_.choice_lines, text_pos, kDownReach);
  if (feed == kNoDotLine) return {};
  std::string prefix(kChildPrefixBytes, kConfigChars[kFillerLetter]);
  for (std::size_t i = 1; i < kChildPrefixBytes; ++i) {
    prefix[i] = static_cast<char>(document_[feed + kSearchKeyCode + i]);
  }
  return {StepKind::kCode, feed, prefix};
}

Step Walk::up_step_at(std::size_t text_pos) const {
  std::size_t feed = first_line_after(table_.up_lines, text_pos, kUpReach);
  if (feed == kNoDotLine) return {};
  if (is_top_marker(document_, feed)) return {StepKind::kTopMarker, feed, ""};
  const char* code = reinterpret_cast<const char*>(document_.data()) + feed + 1 + kSearchKeyCode;
  return {StepKind::kCode, feed, std::string(code, kCodeBytes)};
}

Step Walk::step_from_choice_line(std::size_t feed) const {
  auto it = std::lower_bound(table_.choice_lines.begin(), table_.choice_lines.end(), feed);
  if (it != table_.choice_lines.end() && *it == feed) return choice_steps_[it - table_.choice_lines.begin()];
  return down_step_at(down_step_from(feed));
}

Step Walk::step_from_up_line(std::size_t feed) const {
  auto it = std::lower_bound(table_.up_lines.begin(), table_.up_lines.end(), feed);
  if (it != table_.up_lines.end() && *it == feed) return up_steps_[it - table_.up_lines.begin()];
  return up_step_at(up_step_from(feed));
}

std::vector<std::pair<unsigned char, std::size_t>> Walk::children(std::string_view prefix) const {
  std::vector<std::pair<unsigned char, std::size_t>> out;
  if (prefix.size() != kChildPrefixBytes) return out;
  for (const IndexedCode& child : codes_.with_prefix(prefix)) {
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
std::string Walk::title_of(std::size_t feed, std::size_t shown_end) const {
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
// children by key, then the block its up line leads to.
void Walk::reach_blocks() {
  outline_.utf8 = utf8_;
  const WalkedBlock* top_block = top();
  if (top_block == nullptr) return;
  std::vector<std::size_t> queue;
  reach_index(top_block->feed, queue);
  ++outline_.blocks[0].reaches;
  for (std::size_t next = 0; next < queue.size(); ++next) visit(queue[next], queue);
}

void Walk::visit(std::size_t index, std::vector<std::size_t>& queue) {
  const WalkedBlock& b = *block_at(outline_.blocks[index].feed);
  if (b.down.kind == StepKind::kCode) {
    for (const auto& [key, feed] : children(b.down.code)) {
      std::size_t child = reach_index(feed, queue);
      outline_.blocks[index].children.emplace_back(key, child);
      ++outline_.blocks[child].reaches;
    }
  }
  if (b.up.kind != StepKind::kCode) return;
  if (const WalkedBlock* target = find(b.up.code)) {
    std::size_t at = reach_index(target->feed, queue);
    outline_.blocks[index].up_target = at;
  }
}

// The outline index of the block at `feed`, added (and queued) when new.
std::size_t Walk::reach_index(std::size_t feed, std::vector<std::size_t>& queue) {
  WalkedBlock& b = blocks_[static_cast<std::size_t>(block_at(feed) - blocks_.data())];
  if (b.reach) return *b.reach;
  b.reach = outline_.blocks.size();
  outline_.blocks.push_back({b.feed, b.code, b.title, {}, b.up, std::nullopt, 0});
  queue.push_back(*b.reach);
  return *b.reach;
}

}  // namespace dotmenu
