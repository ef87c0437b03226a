// The functions the pages call, in C linkage so that the glue needs nothing
// but the module's own memory: bytes go in and out through buffers the page
// reads at the addresses returned, and stay valid until the next call.
#include <emscripten/emscripten.h>

#include <string>

#include "console/web_keys.h"
#include "text/address.h"
#include "web/authoring.h"
#include "web/live_run.h"

namespace {

std::string result;  // the text the last call returned

const char* keep(std::string text) {
  result = std::move(text);
  return result.data();
}

std::string bytes_at(const char* p, int n) { return n > 0 ? std::string(p, static_cast<std::size_t>(n)) : std::string(); }

}  // namespace

extern "C" {

/// The size of the text the last call that returned one returned.
EMSCRIPTEN_KEEPALIVE int web_result_size() { return static_cast<int>(result.size()); }

/// A live run of `dotmenu NAME OPTION` over `bytes`, from the block whose
/// address is `address` ("" or none that is valid: the top block).
EMSCRIPTEN_KEEPALIVE dotmenu::LiveRun* web_run_start(const char* name, const char* bytes, int n, const char* option,
                                                     const char* address) {
  std::string code;
  if (!dotmenu::code_from_address(address, code) || code.size() != dotmenu::kCodeBytes) code.clear();
  return new dotmenu::LiveRun(name, bytes_at(bytes, n), option, code);
}

EMSCRIPTEN_KEEPALIVE void web_run_free(dotmenu::LiveRun* run) { delete run; }
EMSCRIPTEN_KEEPALIVE void web_run_type(dotmenu::LiveRun* run, const char* bytes, int n) { run->type(bytes_at(bytes, n)); }
EMSCRIPTEN_KEEPALIVE void web_run_tick(dotmenu::LiveRun* run) { run->tick(); }
EMSCRIPTEN_KEEPALIVE void web_run_end_input(dotmenu::LiveRun* run) { run->end_input(); }
/// What the browser wrote since the last call; its size is `web_result_size`.
EMSCRIPTEN_KEEPALIVE const char* web_run_output(dotmenu::LiveRun* run) { return keep(run->take_output()); }
EMSCRIPTEN_KEEPALIVE int web_run_pending_ms(dotmenu::LiveRun* run) { return run->pending_ms(); }
/// -1 while the browser runs, else its exit status.
EMSCRIPTEN_KEEPALIVE int web_run_status(dotmenu::LiveRun* run) { return run->ended() ? run->status() : -1; }
/// The key wait the browser stands at: 0 continue, 1 prompt, 2 second prompt, 3 help, 4 recovery.
EMSCRIPTEN_KEEPALIVE int web_run_wait(dotmenu::LiveRun* run) { return static_cast<int>(run->wait()); }
/// The address of the block the browser stands at.
EMSCRIPTEN_KEEPALIVE const char* web_run_address(dotmenu::LiveRun* run) {
  return keep(dotmenu::block_address(run->code()));
}

/// Which keys stay the web browser's, as JSON: the rule the static site's
/// pages are written with (console/web_keys.h).
EMSCRIPTEN_KEEPALIVE const char* web_key_rule() { return keep(dotmenu::web_key_rule_json()); }

/// dotmenu-check's findings on `bytes` as the file `name`, as JSON (web/authoring.h).
EMSCRIPTEN_KEEPALIVE const char* web_check(const char* name, const char* bytes, int n) {
  return keep(dotmenu::check_as_json(name, bytes_at(bytes, n)));
}

/// The code of the block above byte `offset`, as its address, or "".
EMSCRIPTEN_KEEPALIVE const char* web_block_above(const char* bytes, int n, int offset) {
  std::string code = dotmenu::block_above(bytes_at(bytes, n), offset > 0 ? static_cast<std::size_t>(offset) : 0);
  return keep(code.empty() ? std::string() : dotmenu::block_address(code));
}
}
