// dotmenu: browse a tree of text screens kept in one plain text file.
// main() only wires the terminal console to the browser.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "browser/startup.h"
#include "console/signals.h"
#include "console/terminal.h"
#include "program_info.h"

int main(int argc, char** argv) {
  std::vector<std::string> args(argv, argv + argc);
  if (dotmenu::answer_info_request(args)) return std::fflush(stdout) == 0 ? 0 : 2;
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
