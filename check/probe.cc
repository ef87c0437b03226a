#include "check/probe.h"

#include <utility>

#include "browser/navigation.h"
#include "browser/startup.h"

namespace dotmenu {

namespace {

// Any letter does: the down step's stem does not depend on it.
constexpr int kAnyLetter = 'a';
// A blank: an ordinary key that turns a page.
constexpr int kContinueKey = ' ';
constexpr int kUpKeyCode = kConfigChars[kUpKey];

}  // namespace

Probe::Probe(DocumentBytes document) : browser_(console_), driver_(browser_, console_) {
  start_from_document(browser_, std::move(document));
}

std::string Probe::top_code() { return driver_.top().code(); }

std::optional<std::size_t> Probe::find(const std::string& code) {
  auto it = found_.find(code);
  if (it != found_.end()) return it->second;
  std::optional<std::size_t> where;
  // A code cut short by the end of the document can match nothing.
  if (code.size() == kCodeBytes) where = driver_.find(driver_.top().with_code(code));
  found_.emplace(code, where);
  return where;
}

const BlockRun& Probe::run(std::size_t feed) {
  auto it = runs_.find(feed);
  if (it != runs_.end()) return it->second;
  BlockRun r;
  console_.reset_clears();
  RunEnd shown = driver_.run(driver_.block_at(feed), Keys{{}, kContinueKey}, Stage::kPrompt);
  r.pages = console_.clears();
  // Every page but the last ended at a continue prompt.
  const std::vector<std::size_t>& starts = driver_.page_starts();
  for (int n = 0; n + 1 < r.pages; ++n) r.page_ends.push_back(page_end(starts[n], console_.page(n)));
  r.shown_end = shown.at.position();
  take_down_step(r);
  take_up_step(r);
  return runs_.emplace(feed, std::move(r)).first->second;
}

// A page writes the document's bytes from its start, in order, until it is
// full; then the continue prompt follows. The first byte it wrote that is
// not the document's is where the document's bytes stop.
std::size_t Probe::page_end(std::size_t start, const std::string& page) const {
  const DocumentBytes& doc = driver_.document();
  std::size_t n = 0;
  while (n < page.size() && start + n < doc.size() && static_cast<unsigned char>(page[n]) == doc[start + n]) ++n;
  return start + n;
}

RunEnd Probe::step_from(std::size_t position, int key) {
  // What the prompt writes is not kept.
  console_.reset_clears();
  const int keys[] = {key};
  return driver_.run(driver_.prompt_at(position), Keys{keys}, Stage::kPass);
}

void Probe::take_down_step(BlockRun& r) {
  RunEnd down = step_from(r.shown_end, kAnyLetter);
  r.has_stem = down.ending != Ending::kExited;
  if (!r.has_stem) return;
  r.choice_feed = down_step_line(driver_.document(), r.shown_end);
  r.child_prefix = down.at.code().substr(0, kChildPrefixBytes);
}

void Probe::take_up_step(BlockRun& r) {
  RunEnd up = step_from(r.shown_end, kUpKeyCode);
  // At the top marker the step ends the program and leaves no position, so
  // where it read its line comes from asking navigation.
  r.up_feed = up_step_line(driver_.document(), r.shown_end);
  if (up.ending == Ending::kExited) {
    r.up = up.status == 0 ? UpStep::kTopMarker : UpStep::kNoUpLine;
    return;
  }
  r.up = UpStep::kCode;
  r.up_code = up.at.code();
}

std::string Probe::child_prefix_at(std::size_t feed) {
  return step_from(down_step_from(feed), kAnyLetter).at.code().substr(0, kChildPrefixBytes);
}

std::optional<std::string> Probe::up_code_at(std::size_t feed) {
  RunEnd up = step_from(up_step_from(feed), kUpKeyCode);
  if (up.ending == Ending::kExited) return std::nullopt;
  return up.at.code();
}

}  // namespace dotmenu
