/*
 * Builds a second set of walk records by running the real browser over each header line, and
 * reports the first place where a given walk disagrees. `Reference` supplies the records: it shows
 * a block up to its prompt, then presses a key there to learn each step. From those records a
 * breadth-first pass makes the expected outline, whose indexes are written back into the records
 * before they are compared. Blocks come first, then the outline, then each choice and up line on
 * its own.
 */
#include "support/walk_check.h"

#include <map>
#include <set>
#include <sstream>
#include <vector>

#include "browser/document.h"
#include "browser/driver.h"

namespace dotmenu {

namespace {

// What a continue prompt writes after a full page: "\n type return to continue ".
constexpr std::size_t kContinuePromptBytes = 26;

// Counts the bytes each screen gets, and shows nothing.
class CountingConsole : public DrivenConsole {
 public:
  void put_char(unsigned char) override { add(1); }
  void put_bytes(const unsigned char*, std::size_t n) override { add(n); }
  void clear_screen() override { screens.push_back(0); }
  void set_cursor(int, int) override {}
  int poll_key() override { return driven_key(); }
  int read_key_echo() override { return driven_key(); }
  void set_utf8_text(bool) override {}

  // One entry for each clear, holding the bytes written since; its size is therefore the number of
  // pages shown.
  std::vector<std::size_t> screens;

 private:
  void add(std::size_t n) {
    // Bytes that come before the first clear belong to no screen and are dropped.
    if (!screens.empty()) screens.back() += n;
  }
};

std::string text_of(const Step& s) {
  std::ostringstream out;
  // Indexed by the enum's value, so the order here must follow that of `StepKind`.
  const char* kinds[] = {"code", "top marker", "none"};
  out << kinds[static_cast<int>(s.kind)] << " at " << static_cast<long long>(s.feed) << " \"" << s.code << "\"";
  return out.str();
}

// The browser, run by the driver one stage at a time, and what it does.
class Reference {
 public:
  explicit Reference(const DocumentBytes& document) : doc_(document), b_(console_), driver_(b_, console_) {
    start_from_document(b_, document);
    length_ = document_length(document);
  }

  std::size_t length() const { return length_; }
  const DocumentBytes& doc() const { return doc_; }

  // Every header line `find_block` can stop at: the first dot line with each code.
  std::map<std::string, std::size_t> headers() const {
    std::map<std::string, std::size_t> first;
    // A header needs seven bytes: the line feed, the dot and five bytes of code.
    for (std::size_t p = 0; p + 7 <= length_; ++p) {
      if (doc_[p] != '\n' || doc_[p + 1] != '.') continue;
      // `emplace` leaves an existing entry alone, so a repeated code keeps its earliest line.
      first.emplace(std::string(reinterpret_cast<const char*>(doc_.data()) + p + 2, 5), p);
    }
    return first;
  }

  WalkedBlock block(std::size_t feed, std::vector<Page>& pages) {
    WalkedBlock r;
    r.feed = feed;
    r.code = std::string(reinterpret_cast<const char*>(doc_.data()) + feed + 2, 5);
    // The console is shared by all runs; without this the pages of earlier blocks would be counted
    // again.
    console_.screens.clear();
    RunEnd shown = driver_.run(driver_.block_at(feed), Keys{{}, ' '}, Stage::kPrompt);
    r.shown_end = shown.at.position();
    r.pages = static_cast<int>(console_.screens.size());
    for (int n = 0; n < r.pages; ++n) {
      std::size_t start = driver_.page_starts()[static_cast<std::size_t>(n)];
      bool last = n + 1 == r.pages;
      // A full page's end is reckoned from its byte count, less the prompt: 526 bytes from offset
      // 100 end at 600. The last page has no continue prompt and ends where the run stopped.
      pages.push_back({start, last ? r.shown_end : start + console_.screens[n] - kContinuePromptBytes});
    }
    r.down = down(r.shown_end);
    r.up = up(r.shown_end);
    // The title search starts behind the line feed, the dot and the five code bytes, so text on
    // the header line itself counts.
    r.title = title(feed + 7, r.shown_end);
    return r;
  }

  Step down(std::size_t text_pos) {
    const int keys[] = {'a'};
    RunEnd end = driver_.run(driver_.prompt_at(text_pos), Keys{keys});
    if (end.ending == Ending::kExited) return {};
    // The fifth byte of the code is the key pressed, here 'a'; the four before it are the stem
    // that all the children share.
    return {StepKind::kCode, end.at.position(), end.at.code().substr(0, 4)};
  }

  Step up(std::size_t text_pos) {
    const int keys[] = {'z'};
    RunEnd end = driver_.run(driver_.prompt_at(text_pos), Keys{keys});
    // A run that goes on has found a code, and the line's feed is one before the driver's
    // position. Exit status 0 means the top marker, and any other status gives an empty step.
    if (end.ending != Ending::kExited) return {StepKind::kCode, end.at.position() - 1, end.at.code()};
    if (end.status != 0) return {};
    // An exited run gives no line position here, so the line is searched for. The test keeps the
    // unsigned subtraction from wrapping: 3 gives 0, and 104 gives 99, so that the search begins
    // at 100.
    return {StepKind::kTopMarker, up_line_after(text_pos < 5 ? 0 : text_pos - 5), ""};
  }

 private:
  // The first up line whose line feed lies after `from`, byte by byte.
  std::size_t up_line_after(std::size_t from) const {
    for (std::size_t p = from + 1; p + 2 < length_; ++p) {
      if (doc_[p] == '\n' && doc_[p + 1] == '.' && doc_[p + 2] == 'z') return p;
    }
    return kNoDotLine;
  }

  std::string title(std::size_t from, std::size_t shown_end) const {
    std::string line;
    // The loop includes the end position itself, so that a last line without a line feed is still
    // examined. The bounds are tested before `doc_[p]` is read.
    for (std::size_t p = from; p <= shown_end && p <= length_; ++p) {
      if (p == shown_end || p == length_ || doc_[p] == '\n') {
        // A line of blanks only is passed over: after a bare header the "\r" is dropped and
        // "Top\r" on the next line gives "Top".
        std::size_t first = line.find_first_not_of(" \t\r");
        if (first != std::string::npos) return line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        line.clear();
      } else {
        line += static_cast<char>(doc_[p]);
      }
    }
    return "";
  }

  // Members are built in this order, and it must stay: the browser takes the console, and the
  // driver takes both. The document is held by reference and must outlive this object.
  const DocumentBytes& doc_;
  CountingConsole console_;
  Browser b_;
  Driver driver_;
  std::size_t length_ = 0;
};

bool is_command(unsigned char key) {
  for (const CommandKey& c : kCommandKeys) {
    if (c.key == key) return true;
  }
  return false;
}

// The reach, breadth first from the top block over the reference's records.
Outline reference_outline(const std::map<std::string, std::size_t>& headers,
                          const std::map<std::size_t, WalkedBlock>& blocks, bool utf8) {
  Outline out;
  out.utf8 = utf8;
  auto top = headers.find("aaaaa");
  if (top == headers.end()) return out;
  std::map<std::size_t, std::size_t> index;
  auto index_of = [&](std::size_t feed) {
    // The size before the append is the new block's index; a feed already seen keeps its old one,
    // so loops among blocks end.
    auto [it, added] = index.emplace(feed, out.blocks.size());
    const WalkedBlock& b = blocks.at(feed);
    if (added) out.blocks.push_back({feed, b.code, b.title, {}, b.up, std::nullopt, 0});
    return it->second;
  };
  index_of(top->second);
  // The top block starts with one reach that no choice line accounts for.
  out.blocks[0].reaches = 1;
  // `out.blocks` is both the result and the queue: `index_of` appends to it, so the size must be
  // read again on each round.
  for (std::size_t i = 0; i < out.blocks.size(); ++i) {
    const WalkedBlock& b = blocks.at(out.blocks[i].feed);
    if (b.down.kind == StepKind::kCode) {
      // The map is sorted by code, so the children of a stem stand together: "atop" finds "atopa",
      // then "atopb", and stops at the first code that starts otherwise.
      for (auto it = headers.lower_bound(b.down.code); it != headers.end() && it->first.starts_with(b.down.code); ++it) {
        unsigned char key = static_cast<unsigned char>(it->first.back());
        if (is_command(key)) continue;
        // Taken before `out.blocks[i]` is used, because an append can move the vector's elements.
        std::size_t child = index_of(it->second);
        out.blocks[i].children.emplace_back(key, child);
        ++out.blocks[child].reaches;
      }
    }
    if (b.up.kind != StepKind::kCode) continue;
    // The right side of an assignment is evaluated first, so an append is over before
    // `out.blocks[i]` is looked up. A block found only by an up step joins the outline without its
    // `reaches` being raised.
    if (auto target = headers.find(b.up.code); target != headers.end()) out.blocks[i].up_target = index_of(target->second);
  }
  return out;
}

// The fields are tried one by one and the first difference is returned; the caller has already
// matched the feeds.
std::string compare_block(const WalkedBlock& want, const WalkedBlock& got) {
  std::ostringstream out;
  out << "block at " << want.feed << ": ";
  if (want.code != got.code) return out.str() + "code \"" + got.code + "\", driver \"" + want.code + "\"";
  if (want.title != got.title) return out.str() + "title \"" + got.title + "\", driver \"" + want.title + "\"";
  if (want.pages != got.pages) return out.str() + "pages " + std::to_string(got.pages) + ", driver " + std::to_string(want.pages);
  if (want.shown_end != got.shown_end) {
    return out.str() + "shown end " + std::to_string(got.shown_end) + ", driver " + std::to_string(want.shown_end);
  }
  if (want.down != got.down) return out.str() + "down step " + text_of(got.down) + ", driver " + text_of(want.down);
  if (want.up != got.up) return out.str() + "up step " + text_of(got.up) + ", driver " + text_of(want.up);
  if (want.reach != got.reach) return out.str() + "reach index differs";
  return "";
}

std::string compare_outline(const Outline& want, const Outline& got) {
  if (want.utf8 != got.utf8) return "outline: utf8 differs";
  if (want.blocks.size() != got.blocks.size()) {
    return "outline: " + std::to_string(got.blocks.size()) + " blocks, driver " + std::to_string(want.blocks.size());
  }
  for (std::size_t i = 0; i < want.blocks.size(); ++i) {
    if (!(want.blocks[i] == got.blocks[i])) return "outline: block " + std::to_string(i) + " (" + want.blocks[i].code + ") differs";
  }
  return "";
}

// Every choice line and up line, with the step from the display stopped just before it.
std::string compare_lines(Reference& r, const Walk& walk) {
  for (std::size_t p = 0; p + 2 < r.length(); ++p) {
    if (r.doc()[p] != '\n' || r.doc()[p + 1] != '.') continue;
    // From `p` + 6 the down step's scan starts at `p` - 1; from `p` + 4 the up step's.
    if (r.doc()[p + 2] == 'y' && walk.step_from_choice_line(p) != r.down(p + 6)) {
      return "choice line at " + std::to_string(p) + ": " + text_of(walk.step_from_choice_line(p)) + ", driver " +
             text_of(r.down(p + 6));
    }
    if (r.doc()[p + 2] == 'z' && walk.step_from_up_line(p) != r.up(p + 4)) {
      return "up line at " + std::to_string(p) + ": " + text_of(walk.step_from_up_line(p)) + ", driver " +
             text_of(r.up(p + 4));
    }
  }
  return "";
}

}  // namespace

std::string walk_differences(const DocumentBytes& document, const Walk& walk) {
  Reference r(document);
  std::map<std::string, std::size_t> headers = r.headers();
  std::map<std::size_t, WalkedBlock> blocks;
  std::map<std::size_t, std::vector<Page>> pages;
  for (const auto& [code, feed] : headers) blocks.emplace(feed, r.block(feed, pages[feed]));
  // The UTF-8 flag comes from the walk itself, so it is only checked for agreement between the
  // walk and its outline.
  Outline outline = reference_outline(headers, blocks, walk.utf8());
  // Must precede the comparison, which includes `reach`; blocks outside the outline keep the
  // default.
  for (std::size_t i = 0; i < outline.blocks.size(); ++i) blocks.at(outline.blocks[i].feed).reach = i;
  // With equal counts, `got` cannot run past the end in the loop below.
  if (walk.blocks().size() != blocks.size()) {
    return std::to_string(walk.blocks().size()) + " blocks, driver " + std::to_string(blocks.size());
  }
  auto got = walk.blocks().begin();
  // The map runs by ascending feed, so the walk's blocks must be in document order to match.
  for (const auto& [feed, want] : blocks) {
    if (got->feed != feed) return "block at " + std::to_string(got->feed) + ", driver at " + std::to_string(feed);
    if (std::string d = compare_block(want, *got); !d.empty()) return d;
    if (walk.pages(*got) != pages[feed]) return "block at " + std::to_string(feed) + ": pages differ";
    ++got;
  }
  if (std::string d = compare_outline(outline, walk.outline()); !d.empty()) return d;
  return compare_lines(r, walk);
}

std::string walk_differences(std::string_view bytes) {
  DocumentBytes document = make_document(bytes);
  CodeIndex codes(document);
  Walk walk(document, codes, is_utf8_document(document.data(), document_length(document)));
  return walk_differences(document, walk);
}

}  // namespace dotmenu
