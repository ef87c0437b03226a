// A block's address on the web: a name made of its code that needs no URL
// escaping and stays distinct on file systems that ignore case. The static
// site names a block's page by it and the live reader writes it after "#".
#ifndef DOTMENU_TEXT_ADDRESS_H_
#define DOTMENU_TEXT_ADDRESS_H_

#include <string>
#include <string_view>

namespace dotmenu {

/// `code` with each lower-case ASCII letter and digit as it stands and every
/// other byte (upper case and "_" included) as "_" and two lower-case hex
/// digits: "atopb" stays "atopb", "aB_x." is "a_42_5fx_2e".
std::string block_address(std::string_view code);

/// The code whose address is `address`, or false when `address` is not one
/// that `block_address` writes (a stray byte, a cut-short or upper-case escape).
bool code_from_address(std::string_view address, std::string& code);

}  // namespace dotmenu

#endif  // DOTMENU_TEXT_ADDRESS_H_
