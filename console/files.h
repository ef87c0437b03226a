// Opening files by name, the one thing of the file system that differs by
// platform: names are UTF-8 everywhere, and Windows wants them as UTF-16.
#ifndef DOTMENU_CONSOLE_FILES_H_
#define DOTMENU_CONSOLE_FILES_H_

#include <cstdio>
#include <string>

namespace dotmenu {

/// What `open_for_reading` found.
struct OpenedFile {
  std::FILE* file = nullptr;  ///< open for reading bytes, or nullptr
  bool is_directory = false;  ///< `file` is nullptr because the name is a directory, which opens but cannot be read
};

/// Opens the file named `name` (UTF-8) for reading bytes, untranslated.
/// POSIX opens a directory and fails its first read; Windows refuses to open
/// one, and then `is_directory` says so, so that both report it alike.
OpenedFile open_for_reading(const std::string& name);

}  // namespace dotmenu

#endif  // DOTMENU_CONSOLE_FILES_H_
