#include "browser/browse_loop.h"

#include <algorithm>
#include <array>

#include "browser/display.h"
#include "browser/document.h"
#include "browser/navigation.h"
#include "browser/prompt.h"
#include "browser/startup.h"

namespace dotmenu {

namespace {

using Code = std::array<unsigned char, kCodeBytes>;

Code current_code(const Browser& b) {
  Code code;
  std::copy_n(b.search_key.begin() + kSearchKeyCode, kCodeBytes, code.begin());
  return code;
}

bool is_top_code(const Code& code) {
  return std::all_of(code.begin(), code.end(), [](unsigned char c) { return c == kConfigChars[kFillerLetter]; });
}

// Reports a code no header line holds and waits for a key. Without a top
// block there is nowhere to go back to, so that ends the program.
void report_missing(Browser& b) {
  b.console.put_string("\nCOULDN'T FIND CODE, WILL RETURN TO LAST TEXT BLOCK\n");
  b.console.put_string("the code being looked for was");
  for (std::size_t i = 0; i < kHeaderBytes; ++i) b.console.put_char(b.search_key[i]);
  b.console.put_string("\ntype return to continue");
  b.console.read_key_echo();
  if (is_top_code(current_code(b))) fatal(b, "cant find code", "\n.aaaaa");
}

}  // namespace

std::size_t block_text_start(std::size_t feed) { return feed + kHeaderBytes; }

bool open_block(Browser& b) {
  b.console.put_string("\n");
  find_block(b);
  b.text_pos = block_text_start(b.text_pos);
  return b.code_missing == 0;
}

unsigned char take_choice(Browser& b) {
  unsigned char choice = prompt_choice(b);
  b.console.put_char(choice);
  command_key(b, choice);
  return choice == kHelpKey ? kConfigChars[kUpKey] : choice;
}

void take_step(Browser& b, unsigned char choice) {
  if (choice == kConfigChars[kUpKey]) {
    step_up(b);
  } else {
    step_down(b, choice);
  }
}

void recover(Browser& b, std::size_t saved_pos) {
  Code missing = current_code(b);
  report_missing(b);
  b.code_missing = 0;
  b.text_pos = saved_pos;
  step_up(b);
  // An up line that names a missing block would lead back to the same
  // recovery for ever: go to the top block instead.
  if (current_code(b) == missing) reset_search_key(b);
}

void browse_loop(Browser& b) {
  for (;;) {
    std::size_t saved_pos = b.text_pos;
    if (open_block(b)) {
      show_block(b);
      take_step(b, take_choice(b));
    } else {
      recover(b, saved_pos);
    }
  }
}

}  // namespace dotmenu
