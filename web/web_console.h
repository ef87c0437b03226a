// The console of the live reader: it renders what the browser writes exactly
// as the terminal console does (the same gathered output, the same clear and
// cursor sequences), keeps it for the page to hand to its terminal, and
// answers key waits with the keys the live run decoded from the page's key
// bytes, through the driver.
#ifndef DOTMENU_WEB_WEB_CONSOLE_H_
#define DOTMENU_WEB_WEB_CONSOLE_H_

#include <cstddef>
#include <string>
#include <vector>

#include "browser/driver.h"
#include "console/output.h"

namespace dotmenu {

/// A key of the live run that stands for the end of the key input, as the
/// end of a pipe does: the wait it meets ends the program as Escape does,
/// an echoed read returns `kKeyEnd`.
inline constexpr int kEndOfInput = kKeyEnd;

class WebConsole : public DrivenConsole {
 public:
  void put_char(unsigned char c) override { put_bytes(&c, 1); }
  void put_bytes(const unsigned char* s, std::size_t n) override;
  void clear_screen() override { output_.clear_screen(); }
  void set_cursor(int row, int column) override { output_.set_cursor(row, column); }
  /// Lets go of what the renderer holds, as the terminal console does before
  /// each key wait, then takes the driver's key; the end of the input is no key.
  int poll_key() override;
  /// False once the end of the input was met: no key can come any more.
  bool wait_keyboard() override { return !ended_; }
  /// Takes the driver's key and echoes it unless it came from a sequence.
  int read_key_echo() override;
  void set_utf8_text(bool utf8) override { output_.set_utf8(utf8); }

  /// Starts a run of the driver whose keys are the live run's keys from
  /// `first` on; `extended[i]` tells whether key i came from a sequence.
  void begin_run(const std::vector<bool>* extended, std::size_t first);
  /// What the browser wrote since the last `take_output`, rendered.
  std::string take_output();
  /// The output's state (the renderer's held bytes, the cursor's line), to come back to.
  GatheredOutput snapshot() const { return output_; }
  /// Puts the output back as `snapshot` gave it, for a run again from there.
  void restore(const GatheredOutput& mark) { output_ = mark; }

 protected:
  /// The terminal console's end on a pipe: what the renderer holds goes out, no line end is added.
  void finish_output() override { output_.end_line(false); }

 private:
  // The next key of the run, and whether it came from a sequence.
  int next_key();

  GatheredOutput output_;
  const std::vector<bool>* extended_ = nullptr;  // per key of the live run: from a sequence
  std::size_t next_ = 0;                          // the live run's index of the next key the driver answers
  bool last_extended_ = false;                    // the last key taken came from a sequence
  bool ended_ = false;                            // the end of the input was met
};

}  // namespace dotmenu

#endif  // DOTMENU_WEB_WEB_CONSOLE_H_
