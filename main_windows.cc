// dotmenu on Windows: browse a tree of text screens kept in one plain text
// file. wmain() only wires the Windows console to the browser; the arguments
// come as UTF-16 and go on as UTF-8, the names the browser opens files by.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "browser/startup.h"
#include "console/windows.h"
#include "program_info.h"

int wmain(int argc, wchar_t** argv) {
  // Line ends are written as the program means them: CR LF where it writes
  // CR LF, a lone line feed in the usage text, as on every platform.
  dotmenu::binary_standard_streams();
  std::vector<std::string> args = dotmenu::utf8_arguments(argc, argv);
  if (dotmenu::answer_info_request(args)) return std::fflush(stdout) == 0 ? 0 : 2;
  dotmenu::WindowsConsole console;
  dotmenu::Browser browser(console);
  try {
    dotmenu::startup(browser, args);
  } catch (const dotmenu::ProgramExit& end) {
    console.flush();
    console.restore();
    return end.status;
  } catch (const std::bad_alloc&) {
    console.restore();
    std::fputs("not enough memory\n", stdout);
    return 2;
  }
}
