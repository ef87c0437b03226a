#include "text/address.h"

namespace dotmenu {

namespace {

constexpr char kEscape = '_';
constexpr char kHexDigits[] = "0123456789abcdef";

bool stands_as_itself(unsigned char b) { return (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9'); }

// The value of a lower-case hex digit, or -1: an upper-case one would give
// a second address for the same code.
int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

std::string block_address(std::string_view code) {
  std::string out;
  out.reserve(code.size() * 3);
  for (char c : code) {
    unsigned char b = static_cast<unsigned char>(c);
    if (stands_as_itself(b)) {
      out += c;
      continue;
    }
    out += kEscape;
    out += kHexDigits[b >> 4];
    out += kHexDigits[b & 0x0F];
  }
  return out;
}

bool code_from_address(std::string_view address, std::string& code) {
  code.clear();
  for (std::size_t i = 0; i < address.size(); ++i) {
    unsigned char b = static_cast<unsigned char>(address[i]);
    if (stands_as_itself(b)) {
      code += address[i];
      continue;
    }
    if (b != kEscape || i + 2 >= address.size()) return false;
    int high = hex_value(address[i + 1]);
    int low = hex_value(address[i + 2]);
    if (high < 0 || low < 0) return false;
    unsigned char value = static_cast<unsigned char>(high * 16 + low);
    // A byte that stands as itself has one address only.
    if (stands_as_itself(value)) return false;
    code += static_cast<char>(value);
    i += 2;
  }
  return true;
}

}  // namespace dotmenu
