// The one way a program other than the browse loop runs the browser's
// routines: dotmenu-html walks every key wait of a document, dotmenu-check
// asks what the browser does with each block, tests, benchmarks and fuzz
// targets start the browser from bytes. A start is a value (the browser's
// state and where in the pass it stands), and so is the end of a run
// (returned, ended with a status, stopped at a key wait); nothing outside
// browser/ sets the state's fields or calls the pass's pieces itself, so
// nothing can drift from the browse loop.
#ifndef DOTMENU_BROWSER_DRIVER_H_
#define DOTMENU_BROWSER_DRIVER_H_

#include <array>
#include <bitset>
#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "browser/document.h"
#include "browser/document_bytes.h"
#include "browser/state.h"
#include "console/console.h"

namespace dotmenu {

class Driver;

/// Where in the pass a start stands: the routine a run from it begins with.
enum class Stage {
  kPass,      ///< the search for the block the search key names, as each pass begins
  kPage,      ///< a page of the block's display, from the page's first byte
  kPrompt,    ///< the prompt after the display, then the step its key decides
  kHelp,      ///< the help screen, then the up step its key leads to
  kRecovery,  ///< the report of a code no header line holds, then the up step from where the pass began
};

/// Which of the browser's key waits a run stopped at.
enum class KeyWait {
  kContinue,      ///< the continue prompt after a full page
  kPrompt,        ///< the prompt after the block
  kSecondPrompt,  ///< the prompt after "?"
  kHelp,          ///< the help screen
  kRecovery,      ///< " type return to continue " after the report of a missing code
};

/// The browser's state and the routine to run from it. Made by a `Driver`;
/// compared and ordered as a whole, so it can key a map of places visited.
class Start {
 public:
  Start() = default;

  /// The stage a run from here begins with.
  Stage stage() const { return stage_; }
  /// The code the search key names, its five bytes.
  std::string code() const;
  /// The search key's carried byte, copied with the code and never compared.
  unsigned char carried() const;
  /// 1: the prompt shows the current code first.
  int show_code() const { return show_code_; }
  /// The position in the document the stage begins at: a page's first byte,
  /// where the display left off, or where the pass began (for a recovery).
  std::size_t position() const { return text_pos_; }
  /// The same state with `code` (five bytes) in the search key, ready to search for it.
  Start with_code(std::string_view code) const;

  bool operator==(const Start&) const = default;
  /// Orders starts field by field (a three-way comparison of std::array is
  /// not in every standard library yet, libc++ 14's among them).
  bool operator<(const Start& o) const;

 private:
  friend class Driver;
  friend Start start_of(const Browser& b, Stage stage);
  auto fields() const { return std::tie(search_key_, show_code_, text_pos_, code_missing_, stage_); }

  std::array<unsigned char, sizeof(Browser::search_key)> search_key_{};
  int show_code_ = 0;
  std::size_t text_pos_ = 0;
  int code_missing_ = 0;
  Stage stage_ = Stage::kPass;
};

inline bool Start::operator<(const Start& o) const { return fields() < o.fields(); }

/// How a run ended.
enum class Ending {
  kReturned,  ///< it reached the stage it was to stop at, or the end of the pass
  kExited,    ///< the program ended, with `status`
  kKeyWait,   ///< the browser waits for a key and the run's keys are spent
};

/// The end of a run, as a value.
struct RunEnd {
  Ending ending = Ending::kReturned;
  int status = 0;                   ///< kExited: the exit status, 0 normal end, 2 fatal error
  KeyWait wait = KeyWait::kPrompt;  ///< kKeyWait: the wait it stopped at
  int keys_taken = 0;               ///< how many keys of the run the browser took
  /// kReturned: the start reached. kKeyWait: the browser's state at the
  /// wait; at a continue prompt it starts the next page, which every key but
  /// Escape leads to; at any other wait it starts the stage the wait is in.
  Start at;
};

/// The keys a run answers the key waits with: `keys` in order, then `then`
/// at every wait that follows, or, when `then` is `kNoKey`, a stop at the
/// first wait after them.
struct Keys {
  std::span<const int> keys;
  int then = kNoKey;
};

/// A console whose key waits a `Driver` answers. It shows what the browser
/// writes; its `poll_key` and `read_key_echo` take their key from
/// `driven_key`, after whatever the console does at a wait (writing out
/// what it gathered, say).
class DrivenConsole : public Console {
 public:
  /// A key is always there: the driver answers every wait.
  bool wait_keyboard() override { return true; }

 protected:
  /// The key the driver answers this wait with. When the run's keys are
  /// spent, it does not return: the run stops here. Without a driver every
  /// wait is Escape.
  int driven_key();

 private:
  friend class Driver;
  Driver* driver_ = nullptr;
};

/// The state of `b` as a start of `stage`.
Start start_of(const Browser& b, Stage stage);

/// Sets up `b` as the browser starts, but from `bytes` instead of a file:
/// the top block's search key, `show_code`, the document, and the console
/// told how its text is encoded, as loading tells it.
void start_from_bytes(Browser& b, std::string_view bytes, int show_code = 0);

/// The same for a document already in memory, as `make_document` or
/// `read_document` builds it.
void start_from_document(Browser& b, DocumentBytes document, int show_code = 0);

/// Runs the browser's own start-up over `b` with the command line `args`
/// (argument 1 the document, argument 2 the option), up to the browse loop.
/// kReturned when the document is loaded; kExited, with the console holding
/// the message, when start-up ended the program.
RunEnd start_from_command_line(Browser& b, const std::vector<std::string>& args);

/// Runs the browse loop over `b` until the program ends; always kExited.
RunEnd browse(Browser& b);

/// Runs the browser over a `DrivenConsole` one stage at a time, from any
/// start and with any keys, for programs that walk or probe what the
/// browser does. The browser `b` must be over `console`, and both must
/// outlive the driver; the driver answers the console's key waits.
class Driver {
 public:
  Driver(Browser& b, DrivenConsole& console);
  ~Driver();
  Driver(const Driver&) = delete;
  Driver& operator=(const Driver&) = delete;

  /// The document the browser runs over.
  const DocumentBytes& document() const;

  /// Where the browser stands now: after a start it begins the first pass.
  Start start() const;
  /// The first pass's start over the loaded document: the top block's code,
  /// the code display off.
  Start top() const;
  /// The start of the first page of the block whose header line's line
  /// feed is at `feed`, as the pass that finds it there shows it; the search
  /// key and the code display are the browser's as they stand.
  Start block_at(std::size_t feed) const;
  /// The prompt's start with the display left at `position`, the search key
  /// and the code display as they stand: a run from it with one key takes
  /// the step that key decides from there.
  Start prompt_at(std::size_t position) const;

  /// Runs from `from` with `keys` until a start of stage `until` or of the
  /// next pass is reached (at least one stage is run), the program ends, or
  /// a key wait finds the keys spent.
  RunEnd run(const Start& from, Keys keys, Stage until = Stage::kPass);

  /// Where each page of the display began during the last run, in order:
  /// where its page stage began, then where each continue prompt it
  /// answered led (a stage at the end marker shows no page).
  const std::vector<std::size_t>& page_starts() const;

  /// Where `find_block` finds the code of `pass`: the line feed before its
  /// header line; nullopt when no header line before the end marker holds it.
  std::optional<std::size_t> find(const Start& pass);
  /// Whether the pass from `pass` finds its block; remembers each answer,
  /// and passes over at once a key whose bytes stand nowhere in the document.
  bool finds(const Start& pass);

 private:
  friend class DrivenConsole;

  // Puts the state of `from` into `b_`.
  void restore(const Start& from);
  // Runs the one stage `from` begins with; returns the next start.
  Start run_stage(const Start& from);
  // Thrown from a key wait whose run has no key left for it, and caught in
  // `run`: the browser's routines stop at the wait, with nothing of theirs
  // to undo, since all their state is in the `Browser` object.
  struct KeysSpent {
    KeyWait wait;
    Start at;
  };

  // The answer to the console's key wait; throws the stop when the keys are spent.
  int answer();
  // The stop at the wait the run stands at.
  KeysSpent stopped_here() const;
  bool may_be_found(const std::array<unsigned char, sizeof(Browser::search_key) - 1>& searched);

  Browser& b_;
  DrivenConsole& console_;
  // The run under way: its keys, how many were taken, the stage it is in,
  // where that stage began and the keys answered in it.
  Keys keys_;
  int taken_ = 0;
  Stage stage_ = Stage::kPass;
  int stage_waits_ = 0;
  int last_key_ = kNoKey;
  std::size_t stage_pos_ = 0;
  std::vector<std::size_t> page_starts_;
  std::map<std::array<unsigned char, sizeof(Browser::search_key) - 1>, bool> found_;
  std::map<std::array<unsigned char, sizeof(Browser::search_key) - 2>, std::bitset<256>> followers_;
};

inline int DrivenConsole::driven_key() { return driver_ != nullptr ? driver_->answer() : kKeyEscape; }

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_DRIVER_H_
