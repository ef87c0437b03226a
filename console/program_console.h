// The console a program's main makes for the browser: the console interface
// and what the top of the program does with it at the end. The terminal
// console (POSIX) and the Windows console are the two there are; a test's
// console needs none of this, so the browser sees only `Console`.
#ifndef DOTMENU_CONSOLE_PROGRAM_CONSOLE_H_
#define DOTMENU_CONSOLE_PROGRAM_CONSOLE_H_

#include "console/console.h"

namespace dotmenu {

class ProgramConsole : public Console {
 public:
  /// Writes out everything gathered; returns false once the output has
  /// failed (or was given up for an ending signal). Never throws.
  virtual bool flush() = 0;
  /// Drops what is gathered and not yet written.
  virtual void discard_output() = 0;
  /// Puts the platform's console back exactly as it was found; safe to call twice.
  virtual void restore() = 0;
};

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_PROGRAM_CONSOLE_H_
