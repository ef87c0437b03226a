#include "dotmenu/program_run.h"

#include <new>

#include "browser/startup.h"

namespace dotmenu {

int run_browser(ProgramConsole& console, const std::vector<std::string>& args, void (*report_write_error)(int)) {
  try {
    Browser browser(console);
    startup(browser, args);
  } catch (const ProgramExit& end) {
    console.flush();
    console.restore();
    return end.status;
  } catch (const OutputError& failed) {
    // The console has been put back; nothing more goes to the output.
    console.discard_output();
    report_write_error(failed.error);
    return 2;
  } catch (const std::bad_alloc&) {
    // No screen half drawn: what was gathered goes, the console is put back.
    console.discard_output();
    console.restore();
    throw;
  }
}

}  // namespace dotmenu
