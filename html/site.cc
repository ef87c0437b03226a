#include "html/site.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "browser/driver.h"
#include "browser/prompt.h"
#include "browser/startup.h"
#include "html/same_pages.h"
#include "screen/screen_console.h"
#include "screen/vterm_screen.h"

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

// Whether the last of `keys` takes the up step: z at the prompt, or any key
// after the help screen, which the backslash before it opened.
bool goes_up(const std::vector<int>& keys) {
  std::size_t n = keys.size();
  return n != 0 && (keys[n - 1] == kUpKeyCode || (n >= 2 && keys[n - 2] == kHelpKey));
}

// What tells one pass from another: the code it searches for, the carried
// byte and the code display.
struct PassKey {
  std::array<unsigned char, kCodeBytes> code{};
  unsigned char carried = 0;
  int show_code = 0;
  auto operator<=>(const PassKey&) const = default;
};

PassKey pass_key(const Start& s) {
  PassKey key;
  std::string code = s.code();
  std::copy_n(code.begin(), key.code.size(), key.code.begin());
  key.carried = s.carried();
  key.show_code = s.show_code();
  return key;
}

// Thrown where the build ends before its last page.
struct TooManyPages {};
struct SinkStopped {};

// A page made and not yet handed on: its links are still being found.
struct Pending {
  std::string name;
  WaitState state;
  PageText text;
};

// Where a run of the browser got to.
struct Outcome {
  enum class Kind { kNowhere, kEnd, kError, kPage, kPass, kUnmade };
  Kind kind = Kind::kNowhere;   // kNowhere: the key selects nothing;
                                // kUnmade: a quiet run reached what is not made yet
  std::string target;           // the file it leads to
  std::optional<Pending> made;  // kPage: the page, when this run made it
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

// The title of the block whose page `state` is: as the reach titles it, or its first row.
std::string title_of(const std::map<std::string, std::string>& titles, const std::vector<std::string>& rows,
                     const WaitState& state) {
  auto it = titles.find(std::string(state.code.begin(), state.code.end()));
  return it != titles.end() && !it->second.empty() ? it->second : first_text_row(rows);
}

WaitState state_of(const PassKey& pass, Wait wait, int page) {
  WaitState state;
  state.code = pass.code;
  state.carried = pass.carried;
  state.page = page;
  state.show_code = pass.show_code;
  state.wait = wait;
  return state;
}

// Without a top block the browser shows the recovery texts, reads a key and
// ends with an error: no page is ever made.
bool first_block_found(Driver& driver, const Start& first, int* status) {
  RunEnd end = driver.run(first, Keys{{}, kGoOnKey}, Stage::kPage);
  if (end.ending == Ending::kExited) {
    *status = end.status;
    return false;
  }
  if (end.at.stage() == Stage::kPage) return true;
  *status = 2;
  return false;
}

// The pages of the screens that keys ending the program with an error
// leave: one for each such screen, named in the order they are found.
class ErrorPages {
 public:
  /// The name of the page of `rows`; `*fresh` tells whether it is new.
  std::string name_of(const std::vector<std::string>& rows, bool* fresh);

 private:
  std::map<std::size_t, std::string> names_;  // by a hash of their rows
};

std::string ErrorPages::name_of(const std::vector<std::string>& rows, bool* fresh) {
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  auto [it, is_new] = names_.emplace(std::hash<std::string>{}(all), "");
  if (is_new) it->second = "error" + std::to_string(names_.size()) + ".html";
  *fresh = is_new;
  return it->second;
}

// The blocks the site shows, for the contents page: each with the first
// page made for it, as the start shows blocks where any pass shows it so.
class SiteBlocks {
 public:
  /// Notes `block`, whose header line feed is at `feed`, shown by a pass
  /// with the code line `as_at_start` (as the start has it) or not.
  void note(std::size_t feed, SiteBlock block, bool as_at_start);
  /// The blocks in document order, each first page as `pages` leads to it.
  std::vector<SiteBlock> take(const SamePages& pages);

 private:
  std::map<std::size_t, SiteBlock> blocks_;  // by the position of their header lines
  std::set<std::size_t> as_at_start_;        // the blocks whose entry has the start's code line
};

// The contents leads to a block as the start shows blocks, with the code
// line off or on as there, when any pass shows it so: a ? typed on the way
// may have made its first page with the code line the other way.
void SiteBlocks::note(std::size_t feed, SiteBlock block, bool as_at_start) {
  auto [it, fresh] = blocks_.try_emplace(feed, block);
  if (fresh && as_at_start) {
    as_at_start_.insert(feed);
  } else if (!fresh && as_at_start && as_at_start_.insert(feed).second) {
    it->second = std::move(block);
  }
}

std::vector<SiteBlock> SiteBlocks::take(const SamePages& pages) {
  std::vector<SiteBlock> blocks;
  for (auto& [position, block] : blocks_) {
    block.first_page = pages.shared(block.first_page);
    blocks.push_back(std::move(block));
  }
  return blocks;
}

// The pages handed on to the sink, counted against the limit: the pages of
// key waits, one page for each screen the same as another, and error pages.
class SiteOutput {
 public:
  SiteOutput(PageSink& sink, std::size_t max_pages) : sink_(sink), same_(sink), max_pages_(max_pages) {}

  // Hands the page on with Escape's link among its keys.
  void emit(Pending& page);
  // Hands on the page of an error screen the first time it is met; returns its name.
  std::string error_page(PageText text);
  std::vector<SiteBlock> take(SiteBlocks& blocks) const { return blocks.take(same_); }

 private:
  // Throws TooManyPages once the site holds more pages than the limit.
  void check_count() const;

  PageSink& sink_;
  SamePages same_;
  ErrorPages errors_;
  std::size_t errors_written_ = 0;
  std::size_t max_pages_;
};

// Escape ends the program at every key wait.
void SiteOutput::emit(Pending& page) {
  std::vector<KeyLink>& links = page.text.links;
  links.push_back({kKeyEscape, kEndPageName});
  std::stable_sort(links.begin(), links.end(), [](const KeyLink& a, const KeyLink& b) { return a.key < b.key; });
  if (!same_.take(page.name, page.text)) throw SinkStopped{};
  check_count();
}

std::string SiteOutput::error_page(PageText text) {
  bool fresh = false;
  std::string name = errors_.name_of(text.rows, &fresh);
  if (fresh) {
    text.ended = true;
    if (!sink_.take(name, text)) throw SinkStopped{};
    ++errors_written_;
    check_count();
  }
  return name;
}

void SiteOutput::check_count() const {
  if (same_.handed_on() + errors_written_ > max_pages_) throw TooManyPages{};
}

// The pass runner: runs each pass of the browser, from a block's display to
// the key waits of its prompt, and makes the page of every key wait it meets.
class SiteBuilder {
 public:
  SiteBuilder(Browser& b, ScreenConsole& console, const SiteLimits& limits, PageSink& sink)
      : console_(console), driver_(b, console), keys_(all_keys()), limits_(limits), out_(sink, limits.max_pages) {}

  SiteBuild build();

 private:
  struct Pass {
    Start start;
    std::string screen;  // what the terminal shows when the pass begins, kept when its display does not clear it
  };
  // The pass being run and where its block's display ended.
  struct Shown {
    std::string title;
    int last_page = 0;
    ScreenConsole::Mark mark;
    Start prompt;
  };

  void run_pass(const Pass& pass);
  // Runs the block's display up to its prompt, making the page of each
  // continue prompt on the way; returns the name of the first page made, or "".
  std::string show_block(const Pass& pass, std::optional<Pending>& before);
  // Runs the browser from the prompt after the block's display with `keys` for its key waits.
  Outcome run(const std::vector<int>& keys);
  Outcome run_once(const std::vector<int>& keys);
  // Tries every key at the prompt page reached by `keys`, or the one key of a help screen, then hands the page on.
  void explore(Pending& page, const std::vector<int>& keys);
  Outcome after_step(const Start& next);
  Outcome error_page();
  Pending make_page(const WaitState& state);
  // Queues the pass that starts from `s`; returns the name of its first page.
  std::string queue_pass(const Start& s, std::string_view screen);
  std::string name_of(const WaitState& state) const;
  std::string first_page_of(const PassKey& pass, bool more) const;

  ScreenConsole& console_;
  Driver driver_;
  std::vector<int> keys_;
  const SiteLimits& limits_;
  SiteOutput out_;
  VtermScreen vterm_;
  std::set<WaitState> made_;
  std::optional<WaitState> first_state_;
  std::deque<Pass> queue_;  // the passes still to run
  // Each pass queued: whether its block's display waits at a continue
  // prompt first, which names its first page.
  std::map<PassKey, bool> passes_;
  SiteBlocks blocks_;
  Shown shown_;
};

SiteBuild SiteBuilder::build() {
  // What start-up wrote is on the screen when the first pass begins.
  std::string first_screen(console_.screen_bytes());
  Start first = driver_.start();
  SiteBuild result;
  if (!first_block_found(driver_, first, &result.status)) {
    result.end = SiteBuild::End::kNoFirstPage;
    return result;
  }
  try {
    queue_pass(first, first_screen);
    while (!queue_.empty()) {
      Pass pass = std::move(queue_.front());
      queue_.pop_front();
      run_pass(pass);
    }
  } catch (const TooManyPages&) {
    result.end = SiteBuild::End::kTooManyPages;
    return result;
  } catch (const SinkStopped&) {
    result.end = SiteBuild::End::kStopped;
    return result;
  }
  result.blocks = out_.take(blocks_);
  return result;
}

void SiteBuilder::run_pass(const Pass& pass) {
  console_.start_over(pass.screen);
  shown_.title.clear();
  std::optional<std::size_t> feed = driver_.find(pass.start);
  // Each page of the block but the last waits at a continue prompt, whose
  // one link is the next page made.
  std::optional<Pending> before;
  std::string first_page = show_block(pass, before);
  Outcome prompt = run({});
  if (first_page.empty()) first_page = prompt.target;
  if (before) {
    before->text.links.push_back({kGoOnKey, prompt.target});
    out_.emit(*before);
  }
  if (feed && !first_page.empty()) {
    bool as_at_start = first_state_ && pass_key(pass.start).show_code == first_state_->show_code;
    blocks_.note(*feed, SiteBlock{*feed, pass.start.code(), shown_.title, first_page}, as_at_start);
  }
  if (prompt.made) explore(*prompt.made, {});
}

std::string SiteBuilder::show_block(const Pass& pass, std::optional<Pending>& before) {
  std::string first_page;
  RunEnd end = driver_.run(pass.start, Keys{}, Stage::kPrompt);
  while (end.ending == Ending::kKeyWait && end.wait == KeyWait::kContinue) {
    WaitState state = state_of(pass_key(end.at), Wait::kContinue, console_.clears() - 1);
    if (!made_.contains(state)) {
      Pending page = make_page(state);
      if (first_page.empty()) first_page = page.name;
      // Any key there goes on to the next page.
      if (before) {
        before->text.links.push_back({kGoOnKey, page.name});
        out_.emit(*before);
      }
      before = std::move(page);
    }
    end = driver_.run(end.at, Keys{}, Stage::kPrompt);
  }
  shown_.last_page = std::max(console_.clears() - 1, 0);
  shown_.mark = console_.snapshot();
  shown_.prompt = end.at;
  return first_page;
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
  console_.restore(shown_.mark);
  RunEnd end = driver_.run(shown_.prompt, Keys{keys}, Stage::kPass);
  // Going up to a block the document does not hold, dotmenu shows the notice
  // of the missing code, reads a key and goes up again from where it stood:
  // the link leads where that goes. A key that selects no child leads nowhere.
  if (end.ending == Ending::kReturned && goes_up(keys) && !driver_.finds(end.at)) {
    end = driver_.run(end.at, Keys{{}, kGoOnKey}, Stage::kPass);
  }
  switch (end.ending) {
    case Ending::kKeyWait: {
      if (end.wait == KeyWait::kRecovery) return {};
      WaitState state = state_of(pass_key(end.at), page_wait(end.wait), shown_.last_page);
      if (made_.contains(state)) return {Outcome::Kind::kPage, name_of(state), std::nullopt};
      if (console_.quiet()) return {Outcome::Kind::kUnmade, "", std::nullopt};
      Pending page = make_page(state);
      std::string name = page.name;
      return {Outcome::Kind::kPage, name, std::move(page)};
    }
    case Ending::kExited:
      if (end.status == 0) return {Outcome::Kind::kEnd, kEndPageName, std::nullopt};
      if (console_.quiet()) return {Outcome::Kind::kUnmade, "", std::nullopt};
      return error_page();
    case Ending::kReturned:
      break;
  }
  return after_step(end.at);
}

// The step has set the next search key; the next pass shows a block only
// when a header line holds the code.
Outcome SiteBuilder::after_step(const Start& next) {
  if (!driver_.finds(next)) return {};
  PassKey key = pass_key(next);
  if (auto it = passes_.find(key); it != passes_.end()) {
    return {Outcome::Kind::kPass, first_page_of(key, it->second), std::nullopt};
  }
  if (console_.quiet()) return {Outcome::Kind::kUnmade, "", std::nullopt};
  return {Outcome::Kind::kPass, queue_pass(next, console_.screen_bytes()), std::nullopt};
}

// The screen of a key that ends the program with an error, as the terminal
// shows it then; one page for each such screen.
Outcome SiteBuilder::error_page() {
  console_.settle();
  PageText text;
  text.rows = vterm_.rows_after(console_.screen_bytes());
  text.title = shown_.title;
  return {Outcome::Kind::kError, out_.error_page(std::move(text)), std::nullopt};
}

void SiteBuilder::explore(Pending& page, const std::vector<int>& keys) {
  std::vector<int> more = keys;
  more.push_back(kGoOnKey);
  bool up_ends = false;
  auto follow = [&](int key) {
    Outcome o = run(more);
    // Where the up key ends the program, a key that selects nothing ends it too, after the notice.
    if (o.kind == Outcome::Kind::kEnd && key == kUpKeyCode) up_ends = true;
    if (o.kind != Outcome::Kind::kNowhere) page.text.links.push_back({key, o.target});
    if (o.made) explore(*o.made, more);
  };
  if (page.state.wait == Wait::kHelp) {
    follow(kGoOnKey);
  } else {
    for (int key : keys_) {
      more.back() = key;
      follow(key);
    }
  }
  page.text.ends_on_dead_key = up_ends;
  out_.emit(page);
}

Pending SiteBuilder::make_page(const WaitState& state) {
  made_.insert(state);
  if (!first_state_) first_state_ = state;
  Pending p;
  p.state = state;
  p.name = name_of(state);
  p.text.rows = vterm_.rows_after(console_.screen_bytes());
  if (shown_.title.empty()) shown_.title = title_of(limits_.titles, p.text.rows, state);
  p.text.title = shown_.title;
  p.text.wait = state.wait;
  p.text.show_code = state.show_code;
  p.text.any_key = state.wait == Wait::kContinue || state.wait == Wait::kHelp;
  return p;
}

std::string SiteBuilder::queue_pass(const Start& s, std::string_view screen) {
  // The pass is run quietly up to its first key wait, to name its first
  // page: a continue prompt or the prompt. Its display clears the screen
  // unless the block's text is empty, and only then is the screen kept.
  ScreenConsole::Mark here = console_.snapshot();
  int clears = console_.clears();
  console_.set_quiet(true);
  RunEnd first = driver_.run(s, Keys{}, Stage::kPrompt);
  bool more = first.ending == Ending::kKeyWait && first.wait == KeyWait::kContinue;
  bool cleared = console_.clears() > clears;
  console_.set_quiet(false);
  console_.restore(here);
  PassKey key = pass_key(s);
  passes_.emplace(key, more);
  queue_.push_back({s, cleared ? std::string() : std::string(screen)});
  return first_page_of(key, more);
}

std::string SiteBuilder::name_of(const WaitState& state) const {
  return first_state_ && state == *first_state_ ? kFirstPageName : page_file_name(state);
}

std::string SiteBuilder::first_page_of(const PassKey& pass, bool more) const {
  return name_of(state_of(pass, more ? Wait::kContinue : Wait::kPrompt, 0));
}

}  // namespace

SiteBuild build_site(Browser& b, ScreenConsole& console, const SiteLimits& limits, PageSink& sink) {
  return SiteBuilder(b, console, limits, sink).build();
}

}  // namespace dotmenu
