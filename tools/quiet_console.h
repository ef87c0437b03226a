// A console for running the browser's routines over a document without a
// screen or a keyboard: it writes nothing, counts the screens cleared, and
// answers every key wait at once, so a long block pages through to its end.
// Watching the browser's document and position, it also finds the byte that
// each full page leaves out.
#ifndef DOTMENU_TOOLS_QUIET_CONSOLE_H_
#define DOTMENU_TOOLS_QUIET_CONSOLE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "browser/document_bytes.h"
#include "console/console.h"

namespace dotmenu {

class QuietConsole : public Console {
 public:
  /// Gives the document that is shown and the position the browser shows it
  /// from; both must outlive the console.
  void watch(const DocumentBytes& document, const std::size_t& text_pos) {
    document_ = &document;
    text_pos_ = &text_pos;
  }

  /// Writes nothing; keeps the bytes of the page being shown.
  void put_char(unsigned char c) override { page_ += static_cast<char>(c); }
  /// Counts the screen; a new page starts at the browser's position.
  void clear_screen() override {
    ++clears_;
    page_.clear();
    page_start_ = text_pos_ != nullptr ? *text_pos_ : 0;
  }
  /// Moves nothing.
  void set_cursor(int, int) override {}
  /// Always has a key, never Escape: the key that turns a page.
  int poll_key() override {
    note_page_end();
    return kContinueKey;
  }
  /// A key is always there.
  bool wait_keyboard() override { return true; }
  /// The same key as `poll_key`, echoed nowhere.
  int read_key_echo() override { return kContinueKey; }
  /// Nothing is shown, so the encoding does not matter.
  void set_utf8_text(bool) override {}

  /// The number of `clear_screen` calls since the last `reset_clears`.
  int clears() const { return clears_; }
  /// The position of the first document byte that each full page since the
  /// last `reset_clears` did not write, in order.
  const std::vector<std::size_t>& page_ends() const { return page_ends_; }
  /// Starts the count of `clear_screen` calls and the page ends again.
  void reset_clears() {
    clears_ = 0;
    page_ends_.clear();
  }

 private:
  // A blank: an ordinary key that no prompt takes as a command.
  static constexpr int kContinueKey = ' ';
  // A page writes the document's bytes from its start, in order, until it is
  // full; then the continue prompt and the key wait follow. The first byte
  // it wrote that is not the document's is where the document's bytes stop.
  void note_page_end() {
    if (document_ == nullptr) return;
    std::size_t n = 0;
    while (n < page_.size() && page_start_ + n < document_->size() &&
           static_cast<unsigned char>(page_[n]) == (*document_)[page_start_ + n]) {
      ++n;
    }
    page_ends_.push_back(page_start_ + n);
    page_.clear();
  }

  int clears_ = 0;
  const DocumentBytes* document_ = nullptr;
  const std::size_t* text_pos_ = nullptr;
  std::string page_;            // what the page being shown wrote so far
  std::size_t page_start_ = 0;  // where in the document that page starts
  std::vector<std::size_t> page_ends_;
};

}  // namespace dotmenu

#endif  // DOTMENU_TOOLS_QUIET_CONSOLE_H_
