#include "html/site.h"

#include <algorithm>
#include <bitset>
#include <map>
#include <string_view>

#include "browser/browse_loop.h"
#include "browser/display.h"
#include "browser/document.h"
#include "browser/navigation.h"
#include "html/screen_console.h"
#include "html/vterm_screen.h"

namespace dotmenu {

namespace {

// The key the one link of a continue prompt or of the help screen stands
// for: any key but Escape goes on there, and Enter is the one a person types.
constexpr int kGoOnKey = 0x0D;
// Codes no key wait returns: Escape ends the program at every wait, and the
// terminal console reads the byte 0x7F (Backspace) as 0x08.
constexpr int kNeverKeys[] = {kKeyEscape, 0x7F};
constexpr int kFirstKey = 0x01;
constexpr int kLastKey = 0xFF;
// What `find_block` looks for: the search key up to its carried byte.
constexpr std::size_t kSearchedBytes = kKeyCarried;

// Thrown from a key wait where a run of the browser is to stop.
struct Stop {};

// What a pass starts from: the search key and the code display.
struct PassStart {
  std::array<unsigned char, sizeof(Browser::search_key)> search_key{};
  int show_code = 0;
  auto operator<=>(const PassStart&) const = default;
};

// Where a run of the browser got to.
struct Outcome {
  enum class Kind { kNowhere, kPage, kPass, kUnmade };
  Kind kind = Kind::kNowhere;  // kNowhere: the program ended, or the next code is missing;
                               // kUnmade: a quiet run reached a page or pass not yet made
  int index = 0;               // the page or the pass
  bool fresh = false;          // kPage: the page was made by this run
};

std::vector<int> all_keys() {
  std::vector<int> keys;
  for (int k = kFirstKey; k <= kLastKey; ++k) {
    if (std::find(std::begin(kNeverKeys), std::end(kNeverKeys), k) == std::end(kNeverKeys)) keys.push_back(k);
  }
  return keys;
}

std::string first_text_row(const std::vector<std::string>& rows) {
  for (const std::string& row : rows) {
    std::size_t from = row.find_first_not_of(' ');
    if (from != std::string::npos) return row.substr(from);
  }
  return "";
}

class SiteBuilder {
 public:
  SiteBuilder(Browser& b, ScreenConsole& console) : b_(b), console_(console), keys_(all_keys()) {}

  std::vector<Page> build(int* status);

 private:
  struct Pass {
    PassStart start;
    std::string screen;  // what the terminal shows when the pass begins
    int first_page = -1;
  };

  bool first_block_found(int* status);
  void run_pass(int id);
  void set_start(const PassStart& s);
  // Runs the browser from the end of the block's display with `keys` for its key waits.
  Outcome run(const std::vector<int>& keys);
  Outcome run_once(const std::vector<int>& keys);
  // Tries every key at the prompt page reached by `keys`, and the one key of a help screen.
  void explore(int page, const std::vector<int>& keys);
  Outcome after_step();
  bool may_be_found(const std::array<unsigned char, kSearchedBytes>& searched);
  WaitState state_at(Wait wait, int page) const;
  bool page_made(Wait wait, int page) const;
  std::pair<int, bool> page_at(Wait wait, int page);
  // The pass that starts from `s`, queued with `screen` when it is new.
  int pass_for(const PassStart& s, std::string_view screen);
  void add_link(int page, int key, const Outcome& o);

  Browser& b_;
  ScreenConsole& console_;
  std::vector<int> keys_;
  VtermScreen vterm_;
  std::vector<Page> pages_;
  std::map<WaitState, int> page_of_;
  std::vector<Pass> passes_;
  std::map<PassStart, int> pass_of_;
  std::map<std::array<unsigned char, kSearchedBytes>, bool> found_;
  std::map<std::array<unsigned char, kSearchedBytes - 1>, std::bitset<256>> followers_;

  // The pass being run and where its block's display ended.
  PassStart start_;
  std::string title_;
  int last_page_ = 0;
  ScreenConsole::Mark shown_;
  std::size_t shown_pos_ = 0;
  int stopped_at_ = 0;  // the key wait a run stopped at, counted from the prompt
};

std::vector<Page> SiteBuilder::build(int* status) {
  // What start-up wrote is on the screen when the first pass begins.
  std::string first_screen(console_.screen_bytes());
  if (!first_block_found(status)) return {};
  pass_for(PassStart{b_.search_key, b_.show_code}, first_screen);
  for (std::size_t id = 0; id < passes_.size(); ++id) run_pass(static_cast<int>(id));
  // A link to a pass leads to the first page of it.
  for (Page& page : pages_) {
    for (Link& link : page.links) {
      if (link.target < 0) link.target = passes_[-link.target - 1].first_page;
    }
  }
  return std::move(pages_);
}

// Without a top block the browser shows the recovery texts, reads a key and
// ends with an error: no page is ever made.
bool SiteBuilder::first_block_found(int* status) {
  PassStart first{b_.search_key, b_.show_code};
  console_.answer_waits_with([](int) { return kGoOnKey; });
  try {
    set_start(first);
    if (open_block(b_)) return true;
    recover(b_, 0);
  } catch (const ProgramExit& end) {
    *status = end.status;
    return false;
  }
  *status = 2;
  return false;
}

void SiteBuilder::set_start(const PassStart& s) {
  b_.search_key = s.search_key;
  b_.show_code = s.show_code;
  b_.code_missing = 0;
  b_.text_pos = 0;
}

void SiteBuilder::run_pass(int id) {
  start_ = passes_[id].start;
  console_.start_over(passes_[id].screen);
  set_start(start_);
  title_.clear();
  open_block(b_);
  int first = static_cast<int>(pages_.size());
  // Each page of the block but the last waits at a continue prompt, whose
  // one link is the next page made.
  console_.answer_waits_with([&](int) {
    auto [page, fresh] = page_at(Wait::kContinue, console_.clears() - 1);
    if (fresh) pages_[page].links.push_back({kGoOnKey, page + 1});
    return kGoOnKey;
  });
  show_block(b_);
  last_page_ = std::max(console_.clears() - 1, 0);
  shown_ = console_.snapshot();
  shown_pos_ = b_.text_pos;
  Outcome prompt = run({});
  passes_[id].first_page = first;
  explore(prompt.index, {});
}

// Most runs lead where another run has led already, and then what they write
// is not needed: each run is first made with the console quiet, and made
// again keeping the bytes only when it leads to a page or pass not yet made.
Outcome SiteBuilder::run(const std::vector<int>& keys) {
  console_.set_quiet(true);
  Outcome o = run_once(keys);
  console_.set_quiet(false);
  if (o.kind == Outcome::Kind::kUnmade) o = run_once(keys);
  return o;
}

Outcome SiteBuilder::run_once(const std::vector<int>& keys) {
  set_start(start_);
  b_.text_pos = shown_pos_;
  console_.restore(shown_);
  console_.answer_waits_with([&](int n) {
    std::size_t i = static_cast<std::size_t>(n - shown_.waits);
    if (i < keys.size()) return keys[i];
    stopped_at_ = static_cast<int>(i);
    throw Stop{};
  });
  try {
    take_step(b_, take_choice(b_));
  } catch (const Stop&) {
    Wait wait = console_.clears() > shown_.clears ? Wait::kHelp
                : stopped_at_ == 0                ? Wait::kPrompt
                                                  : Wait::kSecondPrompt;
    if (console_.quiet() && !page_made(wait, last_page_)) return {Outcome::Kind::kUnmade};
    auto [page, fresh] = page_at(wait, last_page_);
    return {Outcome::Kind::kPage, page, fresh};
  } catch (const ProgramExit&) {
    return {};
  }
  return after_step();
}

// The step has set the next search key; the next pass shows a block only
// when a header line holds the code.
Outcome SiteBuilder::after_step() {
  std::array<unsigned char, kSearchedBytes> searched;
  std::copy_n(b_.search_key.begin(), kSearchedBytes, searched.begin());
  if (!may_be_found(searched)) return {};
  auto it = found_.find(searched);
  if (it == found_.end()) {
    find_block(b_);
    it = found_.emplace(searched, b_.code_missing == 0).first;
  }
  if (!it->second) return {};
  PassStart next{b_.search_key, b_.show_code};
  if (console_.quiet() && !pass_of_.contains(next)) return {Outcome::Kind::kUnmade};
  return {Outcome::Kind::kPass, pass_for(next, console_.screen_bytes()), false};
}

// Every key at a prompt leads to a search key that differs from the others
// in its last byte alone, and most of them are in no header line. A search
// key can only be found where all its bytes stand in the document, so the
// bytes that follow each place its first six stand at are worked out once,
// by a plain search of the whole buffer; `find_block` decides the rest.
bool SiteBuilder::may_be_found(const std::array<unsigned char, kSearchedBytes>& searched) {
  std::array<unsigned char, kSearchedBytes - 1> head;
  std::copy_n(searched.begin(), head.size(), head.begin());
  auto it = followers_.find(head);
  if (it == followers_.end()) {
    std::bitset<256> after;
    const unsigned char* doc = b_.document.data();
    const unsigned char* end = doc + b_.document.size();
    for (const unsigned char* p = doc; p + kSearchedBytes <= end; ++p) {
      p = std::search(p, end - 1, head.begin(), head.end());
      if (p + kSearchedBytes > end) break;
      after.set(p[head.size()]);
    }
    it = followers_.emplace(head, after).first;
  }
  return it->second.test(searched.back());
}

void SiteBuilder::explore(int page, const std::vector<int>& keys) {
  std::vector<int> more = keys;
  more.push_back(kGoOnKey);
  if (pages_[page].state.wait == Wait::kHelp) {
    add_link(page, kGoOnKey, run(more));
    return;
  }
  for (int key : keys_) {
    more.back() = key;
    Outcome o = run(more);
    add_link(page, key, o);
    if (o.kind == Outcome::Kind::kPage && o.fresh) explore(o.index, more);
  }
}

void SiteBuilder::add_link(int page, int key, const Outcome& o) {
  if (o.kind == Outcome::Kind::kPage) pages_[page].links.push_back({key, o.index});
  if (o.kind == Outcome::Kind::kPass) pages_[page].links.push_back({key, -o.index - 1});
}

// The page of the wait the browser stands at; made, with the screen the
// terminal shows there, when it is new.
WaitState SiteBuilder::state_at(Wait wait, int page) const {
  WaitState state;
  std::copy_n(b_.search_key.begin() + kKeyCode, state.code.size(), state.code.begin());
  state.carried = b_.search_key[kKeyCarried];
  state.page = page;
  state.show_code = b_.show_code;
  state.wait = wait;
  return state;
}

bool SiteBuilder::page_made(Wait wait, int page) const { return page_of_.contains(state_at(wait, page)); }

std::pair<int, bool> SiteBuilder::page_at(Wait wait, int page) {
  WaitState state = state_at(wait, page);
  auto [it, fresh] = page_of_.emplace(state, static_cast<int>(pages_.size()));
  if (!fresh) return {it->second, false};
  Page p;
  p.state = state;
  p.rows = vterm_.rows_after(console_.screen_bytes());
  if (title_.empty()) title_ = first_text_row(p.rows);
  p.title = title_;
  pages_.push_back(std::move(p));
  return {it->second, true};
}

int SiteBuilder::pass_for(const PassStart& s, std::string_view screen) {
  auto [it, fresh] = pass_of_.emplace(s, static_cast<int>(passes_.size()));
  if (fresh) passes_.push_back({s, std::string(screen), -1});
  return it->second;
}

}  // namespace

std::vector<Page> build_site(Browser& b, ScreenConsole& console, int* status) {
  return SiteBuilder(b, console).build(status);
}

}  // namespace dotmenu
