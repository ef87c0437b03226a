// The live reader's run of the browser: the browser's own start-up over a
// document given as bytes, then key wait after key wait as the page's key
// bytes arrive. The bytes go through the terminal console's key decoder and
// its Escape timing; the keys are answered through the driver, and the
// screens come out as the terminal console writes them. The page owns the
// clock's callbacks: it asks how long a pending sequence may still take and
// calls `tick` then.
#ifndef DOTMENU_WEB_LIVE_RUN_H_
#define DOTMENU_WEB_LIVE_RUN_H_

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/document.h"
#include "browser/driver.h"
#include "browser/state.h"
#include "console/key_input.h"
#include "web/web_console.h"

namespace dotmenu {

/// The folder of the web edition's file system that holds the document under its own name.
inline constexpr char kDocumentFolder[] = "/document";

class LiveRun {
 public:
  /// Starts the browser as `dotmenu NAME OPTION` starts it, over a file
  /// `name` (no folder) that holds `bytes`; with a `start_code`, the first
  /// pass looks for that block instead of the top block, as a link to it
  /// asks. What the start wrote is in `take_output`.
  LiveRun(const std::string& name, std::string_view bytes, const std::string& option,
          const std::string& start_code);
  ~LiveRun();
  LiveRun(const LiveRun&) = delete;
  LiveRun& operator=(const LiveRun&) = delete;

  /// Takes key bytes as a terminal sends them and runs the browser on to
  /// its next key wait, or to its end.
  void type(std::string_view bytes);
  /// Settles a pending sequence whose time is up, as the terminal console
  /// does when its wait runs out, and runs on.
  void tick();
  /// The end of the key input, as the end of a pipe: what is pending
  /// settles at once, and the next key wait ends the program.
  void end_input();

  /// What the browser wrote since the last call, as the terminal console writes it.
  std::string take_output();
  /// Milliseconds until a pending sequence's time is up (then `tick`), or -1 when none is pending.
  int pending_ms() const;
  /// The program has ended; `status` is its exit status.
  bool ended() const { return ended_; }
  int status() const { return status_; }
  /// The key wait the browser stands at, while it runs.
  KeyWait wait() const { return wait_; }
  /// The code of the block the browser stands at, while it runs (at a
  /// recovery, the code it did not find).
  std::string code() const { return at_.code(); }

 private:
  // Runs the driver from the last pass's start with every key since, and
  // keeps of its output what the page has not been given yet.
  void advance();
  // Moves every key the decoder can give now into `keys_`.
  void take_keys();

  WebConsole console_;
  Browser browser_;
  std::unique_ptr<Driver> driver_;
  KeyInput input_;
  std::vector<int> keys_;       // every key decoded so far
  std::vector<bool> extended_;  // per key: it came from a sequence, so it is echoed as nothing
  bool input_ended_ = false;    // the key input has ended
  Start base_;                  // the start of the pass the browser is in
  std::size_t first_ = 0;       // the index in `keys_` of the first key after `base_`
  GatheredOutput base_mark_;    // the console's output as it stood at `base_`
  std::size_t shown_ = 0;       // bytes written since `base_` that the page was given
  std::string out_;             // written and not yet taken
  Start at_;                    // where the browser stands at its key wait
  KeyWait wait_ = KeyWait::kPrompt;
  bool ended_ = false;
  int status_ = 0;
};

}  // namespace dotmenu

#endif  // DOTMENU_WEB_LIVE_RUN_H_
