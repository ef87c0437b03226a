/*
 * Turns key presses into a choice for the caller or into an effect handled on the spot. The prompt
 * and the help screen both read through one polling loop, which itself ends the program on Escape.
 * `show_code` carries the display setting from one prompt to the next, and the code shown comes
 * straight from the search key.
 */
#include "browser/prompt.h"

#include "text/shown.h"

namespace dotmenu {

namespace {

constexpr char kCodeLabel[] = "the code for this text is  ";
constexpr char kMainPrompt[] = "please type letter of choice, z is up \\ is help  esc is quit ?";
constexpr char kSecondPrompt[] = "please type letter of choice, z is up . is quit   ?";

constexpr const char* kHelpTexts[] = {
    "\n        dotmenu, a text menu browser, version 1.1",
    "\n\nScrolling down to a selection ",
    "\n  To select a letter type the letter of your choice.\n",
    "\nYou may look at the dot code for this section by ",
    "\n   pressing ? this will display the codes for you until",
    "\n   ? is pressed again.\n\n",
    "\nPress escape key to return to top menu",
    "\nPress z key to go up one level\n\n",
    "\nType any key to continue\n",
};

// Writes search key bytes 1 to 7: ".", the code and the carried byte.
void put_code(Browser& b) {
  for (std::size_t i = 1; i < b.search_key.size(); ++i) b.console.put_char(b.search_key[i]);
}

}  // namespace

int wait_key(Browser& b) {
  for (;;) {
    int key = b.console.poll_key();
    if (key == kKeyEscape) b.console.exit_program(0);
    if (key != kNoKey) return key;
    // No key can come any more: end as Escape does, instead of waiting for ever.
    if (!b.console.wait_keyboard()) b.console.exit_program(0);
  }
}

unsigned char prompt_choice(Browser& b) {
  if (b.show_code == 1) {
    b.console.put_string("\n");
    b.console.put_string(kCodeLabel);
    put_code(b);
  }
  b.console.put_string("\n");
  b.console.put_string(kMainPrompt);
  int key = wait_key(b);
  if (key == kCodeKey) {
    // The new setting counts from the next prompt on; the code is written below either way, even
    // when "?" has just turned the display off.
    b.show_code = b.show_code == 1 ? 0 : 1;
    b.console.put_string("\n");
    put_code(b);
    b.console.put_string("\n");
    b.console.put_string(kSecondPrompt);
    key = wait_key(b);
  }
  // Tested after the second wait, so "." quits from either prompt, while a second "?" is returned
  // as the choice.
  if (key == kQuitKey) b.console.exit_program(0);
  return static_cast<unsigned char>(key);
}

void command_key(Browser& b, unsigned char key) {
  if (key != kHelpKey) return;
  b.console.clear_screen();
  b.console.set_cursor(1, 1);
  show_help(b);
  // The key that leaves the help screen is dropped and selects nothing.
  wait_key(b);
}

void show_help(Browser& b) {
  for (const char* text : kHelpTexts) b.console.put_string(text);
}

const CommandKey* command_key_of(unsigned char key) {
  for (const CommandKey& c : kCommandKeys) {
    // Points into the constant table, so the entry stays valid and needs no freeing.
    if (c.key == key) return &c;
  }
  return nullptr;
}

std::string key_typed(unsigned char key) {
  // The explicit length of 1 keeps a zero byte as one byte instead of an empty string.
  std::string one = escaped(std::string_view(reinterpret_cast<const char*>(&key), 1));
  return key == kCodeKey ? one + one : one;
}

}  // namespace dotmenu
