#include "browser/document.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "browser/startup.h"
#include "console/console.h"
#include "text/codec.h"

namespace dotmenu {

DocumentBytes make_document(std::string_view bytes) {
  DocumentBytes document(bytes.size() + 1 + kEndPadding, kEndMarker);
  std::memcpy(document.data(), bytes.data(), bytes.size());
  return document;
}

LoadError read_document(const std::string& name, DocumentBytes& document) {
  OpenedFile opened = open_for_reading(name);
  if (opened.file == nullptr) return opened.is_directory ? LoadError::kCannotRead : LoadError::kCannotOpen;
  // Unbuffered, fread reads straight into the document: no buffer of its
  // own to fill, copy from and read into once more for the last bytes.
  std::setvbuf(opened.file, nullptr, _IONBF, 0);
  LoadError e = read_open_document(opened.file, document);
  std::fclose(opened.file);
  return e;
}

LoadError read_open_document(std::FILE* file, DocumentBytes& document) {
  // One buffer for the whole space, the end marker and the padding; fread
  // itself reads again after a short read until the end of the file. The
  // space is not filled first: every fresh page costs, and the read is the
  // first to write it.
  document.resize(kDocumentSpace + 1 + kEndPadding);
  std::size_t got = std::fread(document.data(), 1, kDocumentSpace, file);
  if (std::ferror(file) != 0) return LoadError::kCannotRead;
  if (got == kDocumentSpace) return LoadError::kTooBig;
  document.resize(got + 1 + kEndPadding);
  std::fill(document.begin() + static_cast<std::ptrdiff_t>(got), document.end(), kEndMarker);
  return LoadError::kNone;
}

std::size_t document_length(const DocumentBytes& document) {
  const void* end = std::memchr(document.data(), kEndMarker, document.size());
  return static_cast<const unsigned char*>(end) - document.data();
}

namespace {

// Most of a document is ASCII, which the loader passes over 128 bytes at a
// time (the compiler makes the OR of a block a few vector instructions),
// then eight, since the whole document is checked at every start.
const unsigned char* skip_ascii(const unsigned char* p, const unsigned char* end) {
  constexpr std::size_t kBlock = 128;
  for (; static_cast<std::size_t>(end - p) >= kBlock; p += kBlock) {
    unsigned char any = 0;
    for (std::size_t i = 0; i < kBlock; ++i) any |= p[i];
    if (any >= 0x80) break;
  }
  constexpr std::uint64_t kTopBits = 0x8080808080808080u;
  for (std::uint64_t word; end - p >= 8; p += 8) {
    std::memcpy(&word, p, sizeof word);
    if ((word & kTopBits) != 0) break;
  }
  while (p < end && *p < 0x80) ++p;
  return p;
}

}  // namespace

bool is_utf8_document(const unsigned char* bytes, std::size_t n) {
  if (n == 0) return false;  // nothing to look at; memchr must not see a null pointer
  const void* marker = std::memchr(bytes, kEndMarker, n);
  const unsigned char* end = marker != nullptr ? static_cast<const unsigned char*>(marker) : bytes + n;
  bool any_high = false;
  for (const unsigned char* p = skip_ascii(bytes, end); p < end; p = skip_ascii(p, end)) {
    Utf8Decode d = decode_utf8(p, static_cast<std::size_t>(end - p));
    if (d.status != Utf8Status::kWellFormed) return false;
    any_high = any_high || d.length > 1;
    p += d.length;
  }
  return any_high;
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
  b.utf8 = is_utf8_document(b.document.data(), b.document.size());
  b.console.set_utf8_text(b.utf8);
}

}  // namespace dotmenu
