// The byte text that the run helpers take on their command lines.
#ifndef DOTMENU_BENCH_ESCAPED_TEXT_H_
#define DOTMENU_BENCH_ESCAPED_TEXT_H_

#include <string>

/// `text` with \e as Escape, \n as a line feed, \r as a carriage return and
/// a backslash before any other character as that character; a backslash at
/// the end stands for itself.
inline std::string unescape(const char* text) {
  std::string out;
  for (const char* p = text; *p != '\0'; ++p) {
    if (*p != '\\' || p[1] == '\0') {
      out += *p;
      continue;
    }
    char c = *++p;
    out += c == 'e' ? '\x1b' : c == 'n' ? '\n' : c == 'r' ? '\r' : c;
  }
  return out;
}

#endif  // DOTMENU_BENCH_ESCAPED_TEXT_H_
