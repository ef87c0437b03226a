#include "browser/startup.h"

#include <cstdio>

#include "browser/browse_loop.h"
#include "browser/document.h"
#include "browser/navigation.h"
#include "console/console.h"

namespace dotmenu {

namespace {

// The selector byte lands on the seventh character of the name.
constexpr std::size_t kSelectorPlace = 6;
// Only the first of these bytes counts; the rest are read as the format allows.
constexpr std::size_t kSelectorBytes = 4;

// Puts the first byte of the selector file in place of the seventh character
// of `name`. A zero byte ends the name there, as it ends a zero-terminated name.
void apply_selector(Browser& b, std::string& name) {
  if (name.size() <= kSelectorPlace) fatal(b, "name too short", name.c_str());
  OpenedFile opened = open_for_reading(kSelectorFile);
  if (opened.file == nullptr) fatal(b, opened.is_directory ? "cannot read" : "cannot open", kSelectorFile);
  std::FILE* file = opened.file;
  unsigned char selector[kSelectorBytes];
  std::size_t got = std::fread(selector, 1, sizeof selector, file);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  // An empty selector file gives no byte to put in place: as bad as a failed read.
  if (failed || got == 0) fatal(b, "cannot read", kSelectorFile);
  if (selector[0] == '\0') {
    name.resize(kSelectorPlace);
  } else {
    name[kSelectorPlace] = static_cast<char>(selector[0]);
  }
}

}  // namespace

void fatal(Browser& b, const char* message, const char* detail) {
  b.console.put_string("error: ");
  b.console.put_string(message);
  b.console.put_string(" ");
  b.console.put_string(detail);
  b.console.exit_program(2);
}

void reset_search_key(Browser& b) {
  b.search_key.fill(kConfigChars[kFillerLetter]);
  b.search_key[kSearchKeyLineFeed] = kConfigChars[kLineFeed];
  b.search_key[kSearchKeyMarker] = kConfigChars[kMarker];
}

void start_browser(Browser& b, const std::vector<std::string>& args) {
  if (args.size() < 2) fatal(b, "no filename", "");
  b.show_code = 0;
  b.code_missing = 0;
  reset_search_key(b);
  std::string name = args[1];
  if (args.size() > 2 && !args[2].empty()) {
    char option = args[2][0];
    if (option == kConfigChars[kOptionCode]) {
      b.show_code = 1;
    } else if (option == kConfigChars[kOptionFile]) {
      apply_selector(b, name);
    }
  }
  load_document(b, name);
}

void startup(Browser& b, const std::vector<std::string>& args) {
  start_browser(b, args);
  browse_loop(b);
}

}  // namespace dotmenu
