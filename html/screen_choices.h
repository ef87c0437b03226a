// The choices a screen offers: each choice row's key and words, and in a
// menu of two or more columns ("a  one      i  nine") each column's, so
// that every choice is named by its own words only.
#ifndef DOTMENU_HTML_SCREEN_CHOICES_H_
#define DOTMENU_HTML_SCREEN_CHOICES_H_

#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "text/choice_row.h"

namespace dotmenu {

/// A choice on a screen: its key and where its words stand.
struct ScreenChoice {
  int key = kNoChoiceRow;
  std::size_t row = 0;  ///< the screen row
  std::size_t at = 0;   ///< the first byte of the key's spelling in the row
  std::size_t end = 0;  ///< one past the last byte of its words, trailing blanks left out
};

/// The choices of `rows`, row by row and left to right. A row is a choice
/// row when its first character that is not a blank is the spelling of one
/// of `keys` followed by a blank; further on in such a row, a spelling of
/// one of `keys` after two blanks and before a blank begins another
/// column, whose words end where the next column begins.
std::vector<ScreenChoice> screen_choices(const std::vector<std::string>& rows, std::span<const ChoiceKey> keys);

}  // namespace dotmenu

#endif  // DOTMENU_HTML_SCREEN_CHOICES_H_
