// The document: the bytes of one file in memory, closed by an end marker.
#ifndef DOTMENU_BROWSER_DOCUMENT_H_
#define DOTMENU_BROWSER_DOCUMENT_H_

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "browser/state.h"

namespace dotmenu {

/// The byte that closes the document; every scan ends at the first one.
inline constexpr unsigned char kEndMarker = 0x1A;

// The byte facts of the format. A dot line is recognised through the line
// feed in front of its "."; the letter after the "." tells its kind.

/// The bytes of a block code, compared byte for byte.
inline constexpr std::size_t kCodeBytes = 5;
/// The bytes of a choice line's stem.
inline constexpr std::size_t kStemBytes = 3;
/// A header line's "." and code; its title follows them.
inline constexpr std::size_t kDotAndCodeBytes = 1 + kCodeBytes;
/// What a header line presents to the search: its line feed, its "." and its code.
inline constexpr std::size_t kHeaderBytes = 1 + kDotAndCodeBytes;
/// The "." and the letter that open a choice or up line; the stem or the code follows them.
inline constexpr std::size_t kDotAndLetter = 2;
/// The letter after the "." of a choice line.
inline constexpr char kChoiceLetter = 'y';
/// The letter after the "." of an up line.
inline constexpr char kUpLetter = 'z';
/// An up line that begins with these bytes is the top marker: the up step ends the program there.
inline constexpr char kTopMarker[] = ".zzz";
/// A file must be shorter than this many bytes to load.
inline constexpr std::size_t kDocumentSpace = 64000;
/// End markers kept behind the end marker, so every look-ahead of the scans
/// stays inside the buffer and a scan that steps past the end marker meets another.
inline constexpr std::size_t kEndPadding = 8;

/// Why a document could not be read.
enum class LoadError { kNone, kCannotOpen, kCannotRead, kTooBig };

/// Returns `bytes` as a document: the bytes, the end marker, then the padding.
DocumentBytes make_document(std::string_view bytes);

/// Reads the file `name` into `document` (as `make_document` builds it),
/// reading again after short reads until the end of the file or the space is full.
LoadError read_document(const std::string& name, DocumentBytes& document);

/// Reads the open file `file` (a file, or standard input) into `document`
/// as `read_document` does; leaves it open.
LoadError read_open_document(std::FILE* file, DocumentBytes& document);

/// The number of bytes of `document` before its first end marker.
std::size_t document_length(const DocumentBytes& document);

/// True when the bytes before the first end marker (or all n when there is
/// none) are well-formed UTF-8 and hold at least one byte above 0x7F: the
/// browser then shows the document as UTF-8, else as code page 437.
bool is_utf8_document(const unsigned char* bytes, std::size_t n);

/// Loads the file `name` into `b.document` and tells the console how its text
/// is encoded; ends the program through `fatal` when it cannot.
void load_document(Browser& b, const std::string& name);

}  // namespace dotmenu

#endif  // DOTMENU_BROWSER_DOCUMENT_H_
