// An 80 by 25 terminal emulated by libvterm: fed the bytes a program sends,
// it gives back the rows a person would read.
#ifndef DOTMENU_SCREEN_VTERM_SCREEN_H_
#define DOTMENU_SCREEN_VTERM_SCREEN_H_

#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"

struct VTerm;
struct VTermScreen;

namespace dotmenu {

class VtermScreen {
 public:
  VtermScreen();
  ~VtermScreen();
  VtermScreen(const VtermScreen&) = delete;
  VtermScreen& operator=(const VtermScreen&) = delete;

  /// The 25 rows, in UTF-8 with trailing blanks removed, of a terminal
  /// just switched on that is then sent `bytes`.
  std::vector<std::string> rows_after(std::string_view bytes);

 private:
  std::string row(int r) const;

  VTerm* vt_;
  VTermScreen* screen_;
};

}  // namespace dotmenu

#endif  // DOTMENU_SCREEN_VTERM_SCREEN_H_
