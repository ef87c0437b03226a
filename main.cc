// dotmenu: browse a tree of text screens kept in one plain text file.
// main() only wires the terminal console to the browser.
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "browser/startup.h"
#include "console/signals.h"
#include "console/terminal.h"

namespace {

constexpr char kUsage[] =
    "usage: dotmenu DOCUMENT [OPTION]\n"
    "Browse the tree of text screens kept in the file DOCUMENT.\n"
    "\n"
    "OPTION, by its first character:\n"
    "  c   show each block's code above the prompt from the start\n"
    "  f   put the first byte of the file polled.dat in place of the\n"
    "      seventh character of DOCUMENT before loading it\n"
    "\n"
    "Keys: a letter or digit goes down to that choice, z goes up,\n"
    "\\ shows help, ? shows or hides the block's code, Escape or . quits.\n"
    "Keys are read from standard input, a terminal or a pipe.\n"
    "Exit status: 0 on a normal end, 2 after an error.\n";

constexpr char kVersion[] = "dotmenu version 1.1\n";

// Answers --help, -h and --version; returns false for every other command line.
bool answer_info_request(int argc, char** argv) {
  if (argc < 2) return false;
  const char* word = argv[1];
  const char* text = nullptr;
  if (std::strcmp(word, "--help") == 0 || std::strcmp(word, "-h") == 0) text = kUsage;
  if (std::strcmp(word, "--version") == 0) text = kVersion;
  if (text == nullptr) return false;
  std::fputs(text, stdout);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (answer_info_request(argc, argv)) return std::fflush(stdout) == 0 ? 0 : 2;
  std::vector<std::string> args(argv, argv + argc);
  dotmenu::TerminalConsole console(0, 1);
  dotmenu::Browser browser(console);
  try {
    dotmenu::startup(browser, args);
  } catch (const dotmenu::ProgramExit& end) {
    console.flush();
    console.restore();
    // A signal that came during the last writes (SIGPIPE from a closed pipe,
    // say) still ends the process as it would have without a handler.
    if (int signo = dotmenu::pending_end_signal()) dotmenu::die_of_signal(signo);
    return end.status;
  } catch (const dotmenu::SignalExit& end) {
    // The console has written out what was pending and put the terminal back.
    dotmenu::die_of_signal(end.signal);
  } catch (const std::bad_alloc&) {
    console.restore();
    std::fputs("not enough memory\n", stdout);
    return 2;
  }
}
