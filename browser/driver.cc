#include "browser/driver.h"

#include <algorithm>
#include <utility>

#include "browser/browse_loop.h"
#include "browser/display.h"
#include "browser/navigation.h"
#include "browser/prompt.h"
#include "browser/startup.h"

namespace dotmenu {

std::string Start::code() const {
  return std::string(search_key_.begin() + kSearchKeyCode, search_key_.begin() + kSearchKeyCode + kCodeBytes);
}

unsigned char Start::carried() const { return search_key_[kSearchKeyCarried]; }

Start Start::with_code(std::string_view code) const {
  Start s = *this;
  std::copy_n(code.begin(), std::min(code.size(), kCodeBytes), s.search_key_.begin() + kSearchKeyCode);
  return s;
}

Start start_of(const Browser& b, Stage stage) {
  Start s;
  s.search_key_ = b.search_key;
  s.show_code_ = b.show_code;
  s.text_pos_ = b.text_pos;
  s.code_missing_ = b.code_missing;
  s.stage_ = stage;
  return s;
}

void start_from_document(Browser& b, DocumentBytes document, int show_code) {
  reset_search_key(b);
  b.show_code = show_code;
  b.code_missing = 0;
  b.text_pos = 0;
  b.document = std::move(document);
  b.utf8 = is_utf8_document(b.document.data(), b.document.size());
  b.console.set_utf8_text(b.utf8);
}

void start_from_bytes(Browser& b, std::string_view bytes, int show_code) {
  start_from_document(b, make_document(bytes), show_code);
}

RunEnd start_from_command_line(Browser& b, const std::vector<std::string>& args) {
  RunEnd end;
  try {
    start_browser(b, args);
  } catch (const ProgramExit& exit) {
    end.ending = Ending::kExited;
    end.status = exit.status;
  }
  end.at = start_of(b, Stage::kPass);
  return end;
}

RunEnd browse(Browser& b) {
  RunEnd end;
  end.ending = Ending::kExited;
  try {
    browse_loop(b);
  } catch (const ProgramExit& exit) {
    end.status = exit.status;
  }
  end.at = start_of(b, Stage::kPass);
  return end;
}

Driver::Driver(Browser& b, DrivenConsole& console) : b_(b), console_(console) { console_.driver_ = this; }

Driver::~Driver() {
  if (console_.driver_ == this) console_.driver_ = nullptr;
}

const DocumentBytes& Driver::document() const { return b_.document; }

const std::vector<std::size_t>& Driver::page_starts() const { return page_starts_; }

Start Driver::start() const { return start_of(b_, Stage::kPass); }

Start Driver::top() const {
  Start s = start();
  std::fill(s.search_key_.begin(), s.search_key_.end(), kConfigChars[kFillerLetter]);
  s.search_key_[kSearchKeyLineFeed] = kConfigChars[kLineFeed];
  s.search_key_[kSearchKeyMarker] = kConfigChars[kMarker];
  s.show_code_ = 0;
  s.text_pos_ = 0;
  s.code_missing_ = 0;
  return s;
}

Start Driver::block_at(std::size_t feed) const {
  Start s = start();
  s.text_pos_ = block_text_start(feed);
  s.code_missing_ = 0;
  s.stage_ = Stage::kPage;
  return s;
}

Start Driver::prompt_at(std::size_t position) const {
  Start s = start();
  s.text_pos_ = position;
  s.code_missing_ = 0;
  s.stage_ = Stage::kPrompt;
  return s;
}

void Driver::restore(const Start& from) {
  b_.search_key = from.search_key_;
  b_.show_code = from.show_code_;
  b_.text_pos = from.text_pos_;
  b_.code_missing = from.code_missing_;
}

// Each stage is the piece of the pass that the browse loop runs there, in
// the loop's order; the state between them is all in `b_`. Inlined into
// `run`: a stop unwinds from the key wait through every frame above it, and
// one frame fewer saves 1 % of the instructions of the tour's site build.
[[gnu::always_inline]] inline Start Driver::run_stage(const Start& from) {
  restore(from);
  stage_ = from.stage_;
  stage_pos_ = from.text_pos_;
  stage_waits_ = 0;
  last_key_ = kNoKey;
  switch (from.stage_) {
    case Stage::kPass: {
      if (open_block(b_)) return start_of(b_, Stage::kPage);
      // The recovery goes back to where the pass began.
      Start missing = start_of(b_, Stage::kRecovery);
      missing.text_pos_ = from.text_pos_;
      return missing;
    }
    case Stage::kPage:
      page_starts_.push_back(from.text_pos_);
      show_block(b_);
      return start_of(b_, Stage::kPrompt);
    case Stage::kPrompt:
      take_step(b_, take_choice(b_));
      break;
    case Stage::kHelp:
      command_key(b_, kHelpKey);
      take_step(b_, kConfigChars[kUpKey]);
      break;
    case Stage::kRecovery:
      recover(b_, from.text_pos_);
      break;
  }
  return start_of(b_, Stage::kPass);
}

RunEnd Driver::run(const Start& from, Keys keys, Stage until) {
  keys_ = keys;
  taken_ = 0;
  page_starts_.clear();
  RunEnd end;
  try {
    Start at = from;
    do {
      at = run_stage(at);
    } while (at.stage_ != until && at.stage_ != Stage::kPass);
    end.at = at;
  } catch (const KeysSpent& stop) {
    end.ending = Ending::kKeyWait;
    end.wait = stop.wait;
    end.at = stop.at;
  } catch (const ProgramExit& exit) {
    end.ending = Ending::kExited;
    end.status = exit.status;
    end.at = start_of(b_, Stage::kPass);
  }
  end.keys_taken = taken_;
  keys_ = {};
  return end;
}

int Driver::answer() {
  std::size_t given = static_cast<std::size_t>(taken_);
  int key = given < keys_.keys.size() ? keys_.keys[given] : keys_.then;
  if (key == kNoKey) throw stopped_here();
  // At a continue prompt the display has moved on to the next page's start.
  if (stage_ == Stage::kPage && key != kKeyEscape) page_starts_.push_back(b_.text_pos);
  ++stage_waits_;
  ++taken_;
  last_key_ = key;
  return key;
}

// The prompt's dialogue waits at most three times: the prompt; after "?"
// the second prompt; after the help key the help screen.
Driver::KeysSpent Driver::stopped_here() const {
  switch (stage_) {
    case Stage::kPass:
    case Stage::kPrompt:
      if (stage_waits_ == 0) return {KeyWait::kPrompt, start_of(b_, Stage::kPrompt)};
      if (last_key_ == kHelpKey) return {KeyWait::kHelp, start_of(b_, Stage::kHelp)};
      return {KeyWait::kSecondPrompt, start_of(b_, Stage::kPrompt)};
    case Stage::kPage:
      return {KeyWait::kContinue, start_of(b_, Stage::kPage)};
    case Stage::kHelp:
      return {KeyWait::kHelp, start_of(b_, Stage::kHelp)};
    case Stage::kRecovery:
      break;
  }
  // The recovery starts again from where its pass began.
  Start recovery = start_of(b_, Stage::kRecovery);
  recovery.text_pos_ = stage_pos_;
  return {KeyWait::kRecovery, recovery};
}

std::optional<std::size_t> Driver::find(const Start& pass) {
  restore(pass);
  find_block(b_);
  if (b_.code_missing != 0) return std::nullopt;
  return b_.text_pos;
}

bool Driver::finds(const Start& pass) {
  std::array<unsigned char, sizeof(Browser::search_key) - 1> searched;
  std::copy_n(pass.search_key_.begin(), searched.size(), searched.begin());
  if (!may_be_found(searched)) return false;
  auto it = found_.find(searched);
  if (it == found_.end()) it = found_.emplace(searched, find(pass).has_value()).first;
  return it->second;
}

// Keys that differ in their last byte alone are searched for again and
// again (every key at a prompt makes one), and most are in no header line.
// A key can only be found where all its bytes stand in the document, so the
// bytes that follow each place its first six stand at are worked out once,
// by a plain search of the whole buffer; `find_block` decides the rest.
bool Driver::may_be_found(const std::array<unsigned char, sizeof(Browser::search_key) - 1>& searched) {
  std::array<unsigned char, sizeof(Browser::search_key) - 2> head;
  std::copy_n(searched.begin(), head.size(), head.begin());
  auto it = followers_.find(head);
  if (it == followers_.end()) {
    std::bitset<256> after;
    const unsigned char* doc = b_.document.data();
    const unsigned char* end = doc + b_.document.size();
    for (const unsigned char* p = doc; p + searched.size() <= end; ++p) {
      p = std::search(p, end - 1, head.begin(), head.end());
      if (p + searched.size() > end) break;
      after.set(p[head.size()]);
    }
    it = followers_.emplace(head, after).first;
  }
  return it->second.test(searched.back());
}

}  // namespace dotmenu
