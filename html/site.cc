#include "html/site.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "browser/driver.h"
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

// What tells one pass from another: the code it searches for, the carried
// byte and the code display.
struct PassKey {
  std::string code;
  unsigned char carried = 0;
  int code_line = 0;
  auto operator<=>(const PassKey&) const = default;
};

PassKey pass_key(const Start& s) { return {s.code(), s.carried(), s.show_code()}; }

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

// The page a wait of the prompt's dialogue is on.
Wait page_wait(KeyWait wait) {
  switch (wait) {
    case KeyWait::kContinue:
      return Wait::kContinue;
    case KeyWait::kSecondPrompt:
      return Wait::kSecondPrompt;
    case KeyWait::kHelp:
      return Wait::kHelp;
    case KeyWait::kPrompt:
    case KeyWait::kRecovery:
      break;
  }
  return Wait::kPrompt;
}

// What tells the page of a wait from another: the state there, the block's
// page on the screen and the wait.
WaitState state_at(const Start& at, Wait wait, int page) {
  WaitState state;
  std::string code = at.code();
  std::copy_n(code.begin(), state.code.size(), state.code.begin());
  state.carried = at.carried();
  state.page = page;
  state.show_code = at.show_code();
  state.wait = wait;
  return state;
}

class SiteBuilder {
 public:
  SiteBuilder(Browser& b, ScreenConsole& console) : console_(console), driver_(b, console), keys_(all_keys()) {}

  std::vector<Page> build(int* status);

 private:
  struct Pass {
    Start start;
    std::string screen;  // what the terminal shows when the pass begins
    int first_page = -1;
  };

  bool first_block_found(const Start& first, int* status);
  void run_pass(int id);
  // Runs the browser from the prompt after the block's display with `keys` for its key waits.
  Outcome run(const std::vector<int>& keys);
  Outcome run_once(const std::vector<int>& keys);
  // Tries every key at the prompt page reached by `keys`, and the one key of a help screen.
  void explore(int page, const std::vector<int>& keys);
  Outcome after_step(const Start& next);
  // The page of `state`, made with the screen the terminal shows now when it is new.
  std::pair<int, bool> page_at(const WaitState& state);
  // The pass that starts from `s`, queued with `screen` when it is new.
  int pass_for(const Start& s, std::string_view screen);
  void add_link(int page, int key, const Outcome& o);

  ScreenConsole& console_;
  Driver driver_;
  std::vector<int> keys_;
  VtermScreen vterm_;
  std::vector<Page> pages_;
  std::map<WaitState, int> page_of_;
  std::vector<Pass> passes_;
  std::map<PassKey, int> pass_of_;

  // The pass being run and where its block's display ended.
  std::string title_;
  int last_page_ = 0;
  ScreenConsole::Mark shown_;
  Start prompt_;
};

std::vector<Page> SiteBuilder::build(int* status) {
  // What start-up wrote is on the screen when the first pass begins.
  std::string first_screen(console_.screen_bytes());
  Start first = driver_.start();
  if (!first_block_found(first, status)) return {};
  pass_for(first, first_screen);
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
bool SiteBuilder::first_block_found(const Start& first, int* status) {
  RunEnd end = driver_.run(first, Keys{{}, kGoOnKey}, Stage::kPage);
  if (end.ending == Ending::kExited) {
    *status = end.status;
    return false;
  }
  if (end.at.stage() == Stage::kPage) return true;
  *status = 2;
  return false;
}

void SiteBuilder::run_pass(int id) {
  console_.start_over(passes_[id].screen);
  title_.clear();
  int first = static_cast<int>(pages_.size());
  RunEnd end = driver_.run(passes_[id].start, Keys{}, Stage::kPrompt);
  // Each page of the block but the last waits at a continue prompt, whose
  // one link is the next page made; any key there goes on to the next page.
  while (end.ending == Ending::kKeyWait && end.wait == KeyWait::kContinue) {
    auto [page, fresh] = page_at(state_at(end.at, Wait::kContinue, console_.clears() - 1));
    if (fresh) pages_[page].links.push_back({kGoOnKey, page + 1});
    end = driver_.run(end.at, Keys{}, Stage::kPrompt);
  }
  last_page_ = std::max(console_.clears() - 1, 0);
  shown_ = console_.snapshot();
  prompt_ = end.at;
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
  console_.restore(shown_);
  RunEnd end = driver_.run(prompt_, Keys{keys}, Stage::kPass);
  switch (end.ending) {
    case Ending::kKeyWait: {
      WaitState state = state_at(end.at, page_wait(end.wait), last_page_);
      if (console_.quiet() && !page_of_.contains(state)) return {Outcome::Kind::kUnmade};
      auto [page, fresh] = page_at(state);
      return {Outcome::Kind::kPage, page, fresh};
    }
    case Ending::kExited:
      return {};
    case Ending::kReturned:
      break;
  }
  return after_step(end.at);
}

// The step has set the next search key; the next pass shows a block only
// when a header line holds the code.
Outcome SiteBuilder::after_step(const Start& next) {
  if (!driver_.finds(next)) return {};
  if (console_.quiet() && !pass_of_.contains(pass_key(next))) return {Outcome::Kind::kUnmade};
  return {Outcome::Kind::kPass, pass_for(next, console_.screen_bytes()), false};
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

std::pair<int, bool> SiteBuilder::page_at(const WaitState& state) {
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

int SiteBuilder::pass_for(const Start& s, std::string_view screen) {
  auto [it, fresh] = pass_of_.emplace(pass_key(s), static_cast<int>(passes_.size()));
  if (fresh) passes_.push_back({s, std::string(screen), -1});
  return it->second;
}

}  // namespace

std::vector<Page> build_site(Browser& b, ScreenConsole& console, int* status) {
  return SiteBuilder(b, console).build(status);
}

}  // namespace dotmenu
