/*
 * Opens files by name: the Windows branch converts the name and checks attributes only after a
 * failed open, the other hands the bytes straight to fopen, and the caller owns the returned
 * stream.
 */
#include "console/console.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace dotmenu {

#ifdef _WIN32

namespace {

// The UTF-16 form of a UTF-8 name; empty when the name is not well-formed UTF-8.
std::wstring wide_name(const std::string& name) {
  if (name.empty()) return {};
  // With no buffer this only measures: "é.txt", 6 bytes, gives 5 units, with no terminator
  // counted.
  int n = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name.data(), static_cast<int>(name.size()), wide.data(), n);
  return wide;
}

}  // namespace

OpenedFile open_for_reading(const std::string& name) {
  OpenedFile opened;
  std::wstring wide = wide_name(name);
  if (wide.empty()) return opened;
  opened.file = _wfopen(wide.c_str(), L"rb");
  if (opened.file == nullptr) {
    DWORD attributes = GetFileAttributesW(wide.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing name would
    // pass as a directory.
    opened.is_directory = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  }
  return opened;
}

#else

OpenedFile open_for_reading(const std::string& name) {
  OpenedFile opened;
  opened.file = std::fopen(name.c_str(), "rb");
  return opened;
}

#endif

}  // namespace dotmenu
