/*
 * Answers questions about a document by running the browser's own routines on it and reading what
 * they leave in the search key, the text position and the console. One browser state serves every
 * question, so each sets its starting position or search key first and copies out what it needs
 * before the next step overwrites it. Answers about codes and block runs are kept, so asking again
 * costs only a lookup.
 */
#include "tools/probe.h"

#include <algorithm>

#include "browser/display.h"
#include "browser/navigation.h"
#include "browser/startup.h"

namespace dotmenu {

namespace {

// Any letter does: the down step's stem does not depend on it.
constexpr unsigned char kAnyLetter = 'a';

}  // namespace

Probe::Probe(DocumentBytes document) : browser_(console_) {
  browser_.document = std::move(document);
  // Comes after the move, so that the console watches the bytes the browser will read.
  console_.watch(browser_.document, browser_.text_pos);
}

std::string Probe::key_code() const {
  return std::string(browser_.search_key.begin() + kKeyCode, browser_.search_key.begin() + kKeyCode + kCodeBytes);
}

// Runs `step` and gives the exit status when it ends the program, or nullopt when it returns
// normally.
template <typename Step>
std::optional<int> Probe::ending_of(Step&& step) {
  try {
    step();
  } catch (const ProgramExit& end) {
    return end.status;
  }
  return std::nullopt;
}

std::string Probe::top_code() {
  reset_search_key(browser_);
  return key_code();
}

// Misses are kept as well: a stored nullopt means the search has already failed once.
std::optional<std::size_t> Probe::find(const std::string& code) {
  auto it = found_.find(code);
  if (it != found_.end()) return it->second;
  std::optional<std::size_t> where;
  // A code cut short by the end of the document can match nothing.
  if (code.size() == kCodeBytes) {
    reset_search_key(browser_);
    std::copy(code.begin(), code.end(), browser_.search_key.begin() + kKeyCode);
    find_block(browser_);
    if (browser_.code_missing == 0) where = browser_.text_pos;
  }
  found_.emplace(code, where);
  return where;
}

const BlockRun& Probe::run(std::size_t feed) {
  auto it = runs_.find(feed);
  if (it != runs_.end()) return it->second;
  BlockRun r;
  console_.reset_clears();
  browser_.text_pos = feed + kHeaderBytes;
  show_block(browser_);
  r.pages = console_.clears();
  r.page_ends = console_.page_ends();
  r.shown_end = browser_.text_pos;
  // Showing the block and taking either step move the same text position, so both steps start
  // again from `shown_end`.
  take_down_step(r);
  take_up_step(r);
  return runs_.emplace(feed, r).first->second;
}

void Probe::take_down_step(BlockRun& r) {
  browser_.text_pos = r.shown_end;
  r.has_stem = !ending_of([&] { step_down(browser_, kAnyLetter); });
  if (!r.has_stem) return;
  r.choice_feed = down_step_line(browser_.document, r.shown_end);
  r.child_prefix = key_code().substr(0, kChildPrefixBytes);
}

void Probe::take_up_step(BlockRun& r) {
  browser_.text_pos = r.shown_end;
  std::optional<int> end = ending_of([&] { step_up(browser_); });
  // At the top marker the step ends the program and leaves no position, so
  // where it read its line comes from asking navigation.
  r.up_feed = up_step_line(browser_.document, r.shown_end);
  // An ending with status 0 is the top marker; another status means no up line was found.
  if (end) {
    r.up = *end == 0 ? UpStep::kTopMarker : UpStep::kNoUpLine;
    return;
  }
  r.up = UpStep::kCode;
  r.up_code = key_code();
}

std::string Probe::child_prefix_at(std::size_t feed) {
  browser_.text_pos = down_step_from(feed);
  ending_of([&] { step_down(browser_, kAnyLetter); });
  return key_code().substr(0, kChildPrefixBytes);
}

// Gives nullopt for both endings, the top marker and a missing up line.
std::optional<std::string> Probe::up_code_at(std::size_t feed) {
  browser_.text_pos = up_step_from(feed);
  if (ending_of([&] { step_up(browser_); })) return std::nullopt;
  return key_code();
}

}  // namespace dotmenu
