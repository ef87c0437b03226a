// What stands at a position of a document, as the browser reads it: a
// header line, a choice line, an up line, a choice row of a block's text,
// or nothing it leads from.
#ifndef DOTMENU_LSP_PLACES_H_
#define DOTMENU_LSP_PLACES_H_

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "lsp/open_document.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// The kind of line at a position.
enum class PlaceKind { kNone, kHeader, kChoice, kUp, kChoiceRow };

struct Place {
  PlaceKind kind = PlaceKind::kNone;
  std::size_t line = 0;        ///< the line, numbered by line feed from 1
  std::size_t feed = 0;        ///< the line feed in front of the dot line (not for a choice row)
  std::size_t offset = 0;      ///< the byte the position names
  std::string code;            ///< kHeader: the code on its line; kChoiceRow: the child's code
  std::string prefix;          ///< kChoice: the child prefix the down step takes from it
  std::size_t row_key_at = 0;  ///< kChoiceRow: the byte of the row's key
};

/// What stands at the position `params` names; kNone past the end of the text.
Place place_at(const OpenDocument& d, const Json& params);

/// The keys that select a child of the block whose header line's line feed is
/// at `feed`: the child prefix its down step takes, and each key with where its child is found.
struct BlockChildren {
  std::string prefix;
  std::vector<std::pair<unsigned char, std::size_t>> children;
};
BlockChildren children_of(const Analysis& a, std::size_t feed);

/// What a place names: the code of a header line (when the search finds
/// the block there), of the child a row or an up line leads to, or the
/// child prefix of a choice line; nothing elsewhere.
struct Named {
  enum Kind { kNothing, kCode, kStem } kind = kNothing;
  std::string name;  ///< the code, or "a" and the stem
};
Named named_at(const Analysis& a, const Place& p);

/// The Location of the header line whose line feed is at `feed`: its "." and code.
Json header_location(const OpenDocument& d, const std::string& uri, std::size_t feed);

/// The range of the dot line whose line feed is at `feed`.
Json dot_line_range(const OpenDocument& d, std::size_t feed);

/// The title of the block whose header line's line feed is at `feed`, as
/// --tree prints it and the browser shows it: the one title of a block that
/// the outline, completion and hover give.
std::string block_title(const Analysis& a, std::size_t feed);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_PLACES_H_
