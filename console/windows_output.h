// The output half of the Windows console: standard output, gathered
// (console/output.h) and written in one piece, to the console in UTF-8 (its
// output code page set to UTF-8 meanwhile), to a pipe or file as the very
// bytes the terminal console writes. A console that takes virtual-terminal
// sequences gets them as they are; on one that does not, the console API
// does the same: the attributes found at start, the visible window blanked,
// the cursor placed in that window. A write that fails is not retried: the
// rest is dropped, and the console reports it. Windows only.
#ifndef DOTMENU_CONSOLE_WINDOWS_OUTPUT_H_
#define DOTMENU_CONSOLE_WINDOWS_OUTPUT_H_

#include <cstddef>
#include <string>

#include "console/output.h"

namespace dotmenu {

class WindowsOutput {
 public:
  /// Output gathered at most this long before it is written.
  static constexpr std::size_t kLimit = 64 * 1024;

  /// Writes to `out_handle`; notes its modes when it is a console.
  explicit WindowsOutput(void* out_handle);

  /// Standard output is a console.
  bool is_console() const { return out_console_; }
  /// Sets a console's output code page and modes for the run.
  void begin();
  /// The output rendered and gathered since the last write.
  GatheredOutput& gathered() { return gathered_; }
  /// Writes out everything gathered; false once the output has failed.
  bool flush();
  /// Writes the gathered text as it stands.
  void write_gathered();
  /// Why a write failed, or 0 while every write went out.
  int error() const { return errno_; }

 private:
  void write_text(const char* bytes, std::size_t n);
  void write_to_console(const char* bytes, std::size_t n);
  void write_by_api(const std::string& bytes);
  void do_sequence(char final, int first, int second);

  void* out_handle_;               // the standard output
  bool out_console_ = false;       // standard output is a console: text goes as UTF-16
  bool vt_ = false;                // ... which takes virtual-terminal sequences
  unsigned short attributes_ = 0;  // the console's colours at start, for SGR 0
  GatheredOutput gathered_;        // output rendered and gathered since the last write
  int errno_ = 0;                  // a write failed, for this reason: the rest is dropped
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_WINDOWS_OUTPUT_H_
