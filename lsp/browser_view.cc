/*
 * Answers questions about a document by running the browser through its driver and looking at how
 * and where the run ends. A question picks a start, either a block or a prompt position, supplies
 * keys, and reads a code or position from the `RunEnd`; `find` and `children` ask the code index
 * instead. The runs share one browser and one console.
 */
#include "lsp/browser_view.h"

#include "browser/navigation.h"
#include "browser/startup.h"

namespace dotmenu {

namespace {

// An ordinary key, which selects a child: any will do to learn the stem.
constexpr int kAnyChildKey = 'a';
// Without the cast, a byte from 0x80 up would become a negative key where `char` is signed.
constexpr int kUpKeyCode = static_cast<unsigned char>(kConfigChars[kUpKey]);

}  // namespace

BrowserView::BrowserView(const DocumentBytes& document)
    : codes_(document), browser_(console_), driver_(browser_, console_) {
  console_.set_quiet(true);
  start_from_document(browser_, document);
}

std::optional<std::size_t> BrowserView::find(const std::string& code) {
  if (code.size() != kCodeBytes) return std::nullopt;
  std::size_t feed = codes_.find(code);
  if (feed == kNoDotLine) return std::nullopt;
  return feed;
}

RunEnd BrowserView::step_from(std::size_t position, int key) {
  const int keys[] = {key};
  return driver_.run(driver_.prompt_at(position), Keys{keys}, Stage::kPass);
}

// The key's own byte is the code's last and is cut off, so which child key is typed does not
// matter: "abcda" gives "abcd".
std::string BrowserView::child_prefix_at(std::size_t feed) {
  RunEnd end = step_from(down_step_from(feed), kAnyChildKey);
  if (end.ending != Ending::kReturned) return "";
  return end.at.code().substr(0, kChildPrefixBytes);
}

UpTarget BrowserView::up_target_at(std::size_t feed) {
  RunEnd end = step_from(up_step_from(feed), kUpKeyCode);
  // Every ending but `kReturned` is taken as the end of the program.
  if (end.ending != Ending::kReturned) return {true, ""};
  return {false, end.at.code()};
}

std::pair<std::string, UpTarget> BrowserView::block_steps(std::size_t feed) {
  // A blank at each continue prompt goes on to the next page.
  RunEnd shown = driver_.run(driver_.block_at(feed), Keys{{}, ' '}, Stage::kPrompt);
  // A display that never gets to its prompt is reported as having no children and no way up.
  if (shown.ending != Ending::kReturned) return {"", {true, ""}};
  const int down[] = {kAnyChildKey};
  const int up[] = {kUpKeyCode};
  // Both steps start from the same `shown.at`, so the up step does not continue from where the
  // down step ended.
  RunEnd d = driver_.run(shown.at, Keys{down}, Stage::kPass);
  RunEnd u = driver_.run(shown.at, Keys{up}, Stage::kPass);
  std::string prefix = d.ending == Ending::kReturned ? d.at.code().substr(0, kChildPrefixBytes) : "";
  UpTarget target = u.ending == Ending::kReturned ? UpTarget{false, u.at.code()} : UpTarget{true, ""};
  return {prefix, target};
}

std::size_t BrowserView::shown_end(std::size_t feed) {
  RunEnd shown = driver_.run(driver_.block_at(feed), Keys{{}, ' '}, Stage::kPrompt);
  // When the display does not return, the block's own `feed` stands in for the position.
  return shown.ending == Ending::kReturned ? shown.at.position() : feed;
}

std::vector<std::pair<int, std::size_t>> BrowserView::children(const std::string& prefix) {
  std::vector<std::pair<int, std::size_t>> found;
  // A prefix of the wrong length gives an empty list, not an error.
  if (prefix.size() != kChildPrefixBytes) return found;
  for (const IndexedCode& c : codes_.with_prefix(prefix)) {
    found.emplace_back(static_cast<unsigned char>(c.code.back()), c.feed);
  }
  return found;
}

std::vector<std::string> BrowserView::first_screen(std::size_t feed) {
  // The quiet set in the constructor is lifted for this run alone. It must be put back before
  // returning, since the other queries run without setting it themselves.
  console_.set_quiet(false);
  console_.start_over("");
  driver_.run(driver_.block_at(feed), Keys{});
  std::vector<std::string> rows = screen_.rows_after(console_.screen_bytes());
  console_.set_quiet(true);
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

}  // namespace dotmenu
