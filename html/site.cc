#include "html/site.h"

#include <algorithm>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string_view>

#include "browser/driver.h"
#include "browser/startup.h"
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
// The key that goes up: where it ends the program, a key that selects
// nothing ends it too, after the notice.
constexpr int kUpKeyCode = static_cast<unsigned char>(kConfigChars[kUpKey]);

// What tells one pass from another: the code it searches for, the carried
// byte and the code display.
struct PassKey {
  std::array<unsigned char, kCodeBytes> code{};
  unsigned char carried = 0;
  int show_code = 0;
  auto operator<=>(const PassKey&) const = default;
};

// Two independent hashes of all that a page's HTML is made from: pages
// whose hashes agree are taken to be the same page.
std::pair<std::uint64_t, std::uint64_t> page_digest(const PageText& text) {
  std::string all;
  auto field = [&](std::string_view bytes) {
    all += std::to_string(bytes.size());
    all += ':';
    all += bytes;
  };
  for (const std::string& row : text.rows) field(row);
  all += '|';
  field(text.title);
  for (const KeyLink& link : text.links) {
    all += std::to_string(link.key);
    field(link.target);
  }
  all += text.any_key ? '1' : '0';
  all += text.ends_on_dead_key ? '1' : '0';
  all += text.ended ? '1' : '0';
  std::uint64_t fnv = 0xcbf29ce484222325u;
  for (unsigned char c : all) fnv = (fnv ^ c) * 0x100000001b3u;
  return {std::hash<std::string>{}(all), fnv};
}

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

WaitState state_of(const PassKey& pass, Wait wait, int page) {
  WaitState state;
  state.code = pass.code;
  state.carried = pass.carried;
  state.page = page;
  state.show_code = pass.show_code;
  state.wait = wait;
  return state;
}

class SiteBuilder {
 public:
  SiteBuilder(Browser& b, ScreenConsole& console, std::size_t max_pages, PageSink& sink)
      : console_(console), driver_(b, console), keys_(all_keys()), max_pages_(max_pages), sink_(sink) {}

  SiteBuild build();

 private:
  struct Pass {
    Start start;
    std::string screen;  // what the terminal shows when the pass begins, kept when its display does not clear it
  };

  bool first_block_found(const Start& first, int* status);
  void run_pass(const Pass& pass);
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
  void emit(Pending& page);
  // The name a link leads to: a page not written for being the same as
  // one made before leads to that one.
  const std::string& shared(const std::string& name) const;
  void count_page();

  ScreenConsole& console_;
  Driver driver_;
  std::vector<int> keys_;
  std::size_t max_pages_;
  PageSink& sink_;
  VtermScreen vterm_;
  std::set<WaitState> made_;
  std::optional<WaitState> first_state_;
  std::size_t pages_ = 0;   // pages made, error pages among them
  std::deque<Pass> queue_;  // the passes still to run
  // Each pass queued: whether its block's display waits at a continue
  // prompt first, which names its first page.
  std::map<PassKey, bool> passes_;
  std::map<std::size_t, std::string> errors_;  // the error pages, by a hash of their rows
  std::map<std::size_t, SiteBlock> blocks_;    // by the position of their header lines
  std::set<std::size_t> shown_as_at_start_;    // the blocks whose contents entry has the start's code line
  // The pages written, by two hashes of all they hold, and the pages not
  // written because one of them holds the same.
  std::map<std::pair<std::uint64_t, std::uint64_t>, std::string> written_;
  std::map<std::string, std::string> same_as_;
  // The names that written pages link; such a page is written even when it
  // holds what another does, since those links cannot change any more.
  std::set<std::string> linked_;

  // The pass being run and where its block's display ended.
  std::string title_;
  int last_page_ = 0;
  ScreenConsole::Mark shown_;
  Start prompt_;
};

SiteBuild SiteBuilder::build() {
  // What start-up wrote is on the screen when the first pass begins.
  std::string first_screen(console_.screen_bytes());
  Start first = driver_.start();
  SiteBuild result;
  if (!first_block_found(first, &result.status)) {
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
  for (auto& [position, block] : blocks_) {
    block.first_page = shared(block.first_page);
    result.blocks.push_back(std::move(block));
  }
  return result;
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

void SiteBuilder::run_pass(const Pass& pass) {
  console_.start_over(pass.screen);
  title_.clear();
  std::optional<std::size_t> feed = driver_.find(pass.start);
  std::string first_page;
  // Each page of the block but the last waits at a continue prompt, whose
  // one link is the next page made; any key there goes on to the next page.
  std::optional<Pending> before;
  auto made = [&](std::string name) {
    if (first_page.empty()) first_page = name;
    if (before) {
      before->text.links.push_back({kGoOnKey, std::move(name)});
      emit(*before);
      before.reset();
    }
  };
  RunEnd end = driver_.run(pass.start, Keys{}, Stage::kPrompt);
  while (end.ending == Ending::kKeyWait && end.wait == KeyWait::kContinue) {
    WaitState state = state_of(pass_key(end.at), Wait::kContinue, console_.clears() - 1);
    if (!made_.contains(state)) {
      Pending page = make_page(state);
      made(page.name);
      before = std::move(page);
    }
    end = driver_.run(end.at, Keys{}, Stage::kPrompt);
  }
  last_page_ = std::max(console_.clears() - 1, 0);
  shown_ = console_.snapshot();
  prompt_ = end.at;
  Outcome prompt = run({});
  made(prompt.target);
  if (before) emit(*before);
  if (feed && !first_page.empty()) {
    // The contents leads to a block as the start shows blocks, with the code
    // line off or on as there, when any pass shows it so: a ? typed on the way
    // may have made its first page with the code line the other way.
    bool as_at_start = first_state_ && pass_key(pass.start).show_code == first_state_->show_code;
    SiteBlock block{*feed, pass.start.code(), title_, first_page};
    auto [it, fresh] = blocks_.try_emplace(*feed, block);
    if (fresh && as_at_start) {
      shown_as_at_start_.insert(*feed);
    } else if (!fresh && as_at_start && shown_as_at_start_.insert(*feed).second) {
      it->second = std::move(block);
    }
  }
  if (prompt.made) explore(*prompt.made, {});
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
      if (end.wait == KeyWait::kRecovery) return {};
      WaitState state = state_of(pass_key(end.at), page_wait(end.wait), last_page_);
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
  std::vector<std::string> rows = vterm_.rows_after(console_.screen_bytes());
  std::string all;
  for (const std::string& row : rows) all += row + "\n";
  std::size_t hash = std::hash<std::string>{}(all);
  auto [it, fresh] = errors_.emplace(hash, "");
  if (!fresh) return {Outcome::Kind::kError, it->second, std::nullopt};
  count_page();
  it->second = "error" + std::to_string(errors_.size()) + ".html";
  PageText text;
  text.rows = std::move(rows);
  text.title = title_;
  text.ended = true;
  if (!sink_.take(it->second, text)) throw SinkStopped{};
  return {Outcome::Kind::kError, it->second, std::nullopt};
}

void SiteBuilder::explore(Pending& page, const std::vector<int>& keys) {
  std::vector<int> more = keys;
  more.push_back(kGoOnKey);
  bool up_ends = false;
  auto follow = [&](int key) {
    Outcome o = run(more);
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
  emit(page);
}

Pending SiteBuilder::make_page(const WaitState& state) {
  count_page();
  made_.insert(state);
  if (!first_state_) first_state_ = state;
  Pending p;
  p.state = state;
  p.name = name_of(state);
  p.text.rows = vterm_.rows_after(console_.screen_bytes());
  if (title_.empty()) title_ = first_text_row(p.text.rows);
  p.text.title = title_;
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
  if (pages_ + queue_.size() > max_pages_) throw TooManyPages{};
  return first_page_of(key, more);
}

std::string SiteBuilder::name_of(const WaitState& state) const {
  return first_state_ && state == *first_state_ ? kFirstPageName : page_file_name(state);
}

std::string SiteBuilder::first_page_of(const PassKey& pass, bool more) const {
  return name_of(state_of(pass, more ? Wait::kContinue : Wait::kPrompt, 0));
}

// Hands the page on with Escape's link among its keys: Escape ends the
// program at every key wait.
//
// Two pages may hold the same screen and links, for instance the help
// screens of one block reached with different carried bytes: the page made
// second is not written, and links lead to the first instead, unless a page
// already written links it.
void SiteBuilder::emit(Pending& page) {
  std::vector<KeyLink>& links = page.text.links;
  links.push_back({kEscapeLinkKey, kEndPageName});
  std::stable_sort(links.begin(), links.end(), [](const KeyLink& a, const KeyLink& b) { return a.key < b.key; });
  for (KeyLink& link : links) link.target = shared(link.target);
  std::pair<std::uint64_t, std::uint64_t> digest = page_digest(page.text);
  auto [it, fresh] = written_.try_emplace(digest, page.name);
  if (!fresh && page.name != kFirstPageName && !linked_.contains(page.name)) {
    same_as_.emplace(page.name, it->second);
    return;
  }
  for (const KeyLink& link : links) linked_.insert(link.target);
  if (!sink_.take(page.name, page.text)) throw SinkStopped{};
}

const std::string& SiteBuilder::shared(const std::string& name) const {
  auto it = same_as_.find(name);
  return it == same_as_.end() ? name : it->second;
}

void SiteBuilder::count_page() {
  ++pages_;
  if (pages_ + queue_.size() > max_pages_) throw TooManyPages{};
}

}  // namespace

SiteBuild build_site(Browser& b, ScreenConsole& console, std::size_t max_pages, PageSink& sink) {
  return SiteBuilder(b, console, max_pages, sink).build();
}

}  // namespace dotmenu
