#include "browser/document.h"

#include <cstdio>
#include <cstring>

#include "browser/startup.h"
#include "console/files.h"
#include "console/render.h"

namespace dotmenu {

std::vector<unsigned char> make_document(std::string_view bytes) {
  std::vector<unsigned char> document(bytes.size() + 1 + kEndPadding, kEndMarker);
  std::memcpy(document.data(), bytes.data(), bytes.size());
  return document;
}

LoadError read_document(const std::string& name, std::vector<unsigned char>& document) {
  OpenedFile opened = open_for_reading(name);
  if (opened.file == nullptr) return opened.is_directory ? LoadError::kCannotRead : LoadError::kCannotOpen;
  std::FILE* file = opened.file;
  // Unbuffered, fread reads straight into the document: no buffer of its
  // own to fill, copy from and read into once more for the last bytes.
  std::setvbuf(file, nullptr, _IONBF, 0);
  // One buffer for the whole space, the end marker and the padding; fread
  // itself reads again after a short read until the end of the file.
  document.assign(kDocumentSpace + 1 + kEndPadding, kEndMarker);
  std::size_t got = std::fread(document.data(), 1, kDocumentSpace, file);
  bool failed = std::ferror(file) != 0;
  std::fclose(file);
  if (failed) return LoadError::kCannotRead;
  if (got == kDocumentSpace) return LoadError::kTooBig;
  document.resize(got + 1 + kEndPadding);
  return LoadError::kNone;
}

std::size_t document_length(const std::vector<unsigned char>& document) {
  const void* end = std::memchr(document.data(), kEndMarker, document.size());
  return static_cast<const unsigned char*>(end) - document.data();
}

void load_document(Browser& b, const std::string& name) {
  switch (read_document(name, b.document)) {
    case LoadError::kNone:
      break;
    case LoadError::kCannotOpen:
      fatal(b, "cannot open", name.c_str());
    case LoadError::kCannotRead:
      fatal(b, "cannot read", name.c_str());
    case LoadError::kTooBig:
      fatal(b, "file too big", "");
  }
  // The check stops at the first end marker itself: one pass over the bytes, not two.
  b.console.set_utf8_text(is_utf8_document(b.document.data(), b.document.size()));
}

}  // namespace dotmenu
