// The blocks of a family of documents, for workspace/symbol: every open
// document, and every document in the workspace folders the editor named,
// read from disk (a `.txt` file whose first line is "dotmenu document", or
// any `.txt` file in a folder named "menus", as the README's recipes mark
// documents). What is read from a file is kept until the file changes.
#ifndef DOTMENU_LSP_WORKSPACE_H_
#define DOTMENU_LSP_WORKSPACE_H_

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/open_document.h"
#include "lsp/positions.h"
#include "lsp/protocol.h"

namespace dotmenu {

/// A block as workspace/symbol lists it.
struct BlockSymbol {
  std::string code;   ///< its code, as it stands
  std::string title;  ///< as --tree titles it, as the browser shows it
  Json range;         ///< its header line's "." and code
};

/// The blocks of `a` that a header line holds, in file order.
std::vector<BlockSymbol> block_symbols(const Analysis& a, const TextPositions& positions);

/// The path a "file:" URI names, or empty for any other URI.
std::filesystem::path path_of_uri(std::string_view uri);
/// The "file:" URI of an absolute path.
std::string uri_of_path(const std::filesystem::path& path);

class Workspace {
 public:
  /// Takes the folders that initialize's `params` name: its workspaceFolders,
  /// else its rootUri, else its rootPath.
  void set_folders(const Json& params);

  /// workspace/symbol: SymbolInformation[] of every block whose code or
  /// title holds the query (letters of either case alike), in the open
  /// documents `open` (by URI) and then the folders' other documents.
  Json symbols(const Json& params, const std::map<std::string, OpenDocument>& open, PositionEncoding encoding);

 private:
  struct Kept {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    bool document = false;  // marked as a document; else `blocks` is empty
    std::vector<BlockSymbol> blocks;
  };
  // The blocks of the document at `path`, read again when it changed; null
  // when it is no document.
  const std::vector<BlockSymbol>* blocks_of(const std::filesystem::path& path, PositionEncoding encoding);

  std::vector<std::filesystem::path> folders_;
  std::map<std::filesystem::path, Kept> kept_;
};

}  // namespace dotmenu

#endif  // DOTMENU_LSP_WORKSPACE_H_
