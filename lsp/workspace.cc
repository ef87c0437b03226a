/*
 * Answers workspace/symbol in two passes: first the blocks of the open documents, from the
 * analysis each one holds, then those of marked text files found by walking the folders.
 * `set_folders` has to run first for there to be a second pass. URIs become normalized paths, so
 * that a file already open is recognized on the walk and not listed twice. What a file yields,
 * even that it is no document, stays in `kept_` under its path until its size or write time
 * differs.
 */
#include "lsp/workspace.h"

#include <cctype>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include "browser/document.h"
#include "lsp/places.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// How the README's recipes mark a document: its first line, or its folder.
constexpr char kFirstLineMark[] = "dotmenu document";
constexpr char kMenusFolder[] = "menus";
constexpr char kHeaderLineMark[] = ".a";
constexpr char kDocumentExtension[] = ".txt";
// How far a search of the folders goes: a folder may be a whole home.
constexpr std::size_t kMostEntries = 20000;
constexpr int kDeepest = 8;
// SymbolKind of a block, as the outline gives it.
constexpr int kBlockKind = 2;  // Module
constexpr char kFileScheme[] = "file://";

// The cast to unsigned char is needed here because `tolower` is undefined for a negative char,
// which a byte above 0x7F may be.
std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// A file directly inside `menus` counts whatever it holds; the folder's name is compared exactly,
// and a subfolder of it gives no such mark.
bool is_marked(const std::filesystem::path& path, std::string_view text) {
  if (path.parent_path().filename() == kMenusFolder) return true;
  std::string_view first = text.substr(0, text.find('\n'));
  if (!first.empty() && first.back() == '\r') first.remove_suffix(1);
  // As the README's recipes mark a document: that first line, or a header line first.
  return first == kFirstLineMark || first.starts_with(kHeaderLineMark);
}

// `query` has to be in lower case already, as `symbols` makes it, since only the block's own text
// is folded here. An empty query matches every block.
bool matches(const BlockSymbol& s, const std::string& query) {
  return query.empty() || lower(s.code).find(query) != std::string::npos ||
         lower(s.title).find(query) != std::string::npos;
}

Json symbol_json(const BlockSymbol& s, const std::string& uri) {
  Json out = {{"name", s.code}, {"kind", kBlockKind}, {"location", {{"uri", uri}, {"range", s.range}}}};
  if (!s.title.empty()) out["containerName"] = s.title;
  return out;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string read_whole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

}  // namespace

std::vector<BlockSymbol> block_symbols(const Analysis& a, const TextPositions& positions) {
  std::vector<BlockSymbol> out;
  a.for_each_shown_block([&](const AuthorBlock&, const WalkedBlock& w) {
    // `feed` is the line feed before the header, so the range starts one byte on, at the dot, and
    // is cut at the end of the browsed text.
    std::size_t from = w.feed + 1;
    // Named as text an editor takes, whatever the bytes: a file of the
    // workspace read from disk may be code page 437.
    out.push_back({utf8_or_glyphs(w.code, a.utf8()), utf8_or_glyphs(block_title(a, w.feed), a.utf8()),
                   range_json(positions, from, std::min(from + kDotAndCodeBytes, a.browsed().size()))});
  });
  return out;
}

std::filesystem::path path_of_uri(std::string_view uri) {
  if (uri.substr(0, sizeof kFileScheme - 1) != kFileScheme) return {};
  std::string_view rest = uri.substr(sizeof kFileScheme - 1);
  rest = rest.substr(std::min(rest.find('/'), rest.size()));  // past an authority such as "localhost"
  std::string path;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    // Both digits must lie inside the string and be hex, else the percent sign stays a plain
    // character: "%20" gives 2 * 16 + 0 = 32, a blank, while "%zz" or a "%2" at the end passes
    // unchanged.
    int high = rest[i] == '%' && i + 2 < rest.size() ? hex_value(rest[i + 1]) : -1;
    int low = high >= 0 ? hex_value(rest[i + 2]) : -1;
    if (low < 0) {
      path += rest[i];
      continue;
    }
    path += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (path.empty() || path.find('\0') != std::string::npos) return {};
  return std::filesystem::path(path).lexically_normal();
}

std::string uri_of_path(const std::filesystem::path& path) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out = kFileScheme;
  for (unsigned char c : path.string()) {
    if (std::isalnum(c) || c == '/' || c == '-' || c == '.' || c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += {'%', kHex[c >> 4], kHex[c & 15]};
    }
  }
  return out;
}

void Workspace::set_folders(const Json& params) {
  std::vector<std::string> uris;
  // A `workspaceFolders` that is null counts as absent and lets `rootUri` speak, but an empty
  // array is an answer: then no folder is taken.
  auto folders = params.find("workspaceFolders");
  if (folders != params.end() && folders->is_array()) {
    for (const Json& f : *folders) {
      if (f.is_object() && f.contains("uri") && f["uri"].is_string()) uris.push_back(f["uri"]);
    }
  } else if (params.contains("rootUri") && params["rootUri"].is_string()) {
    uris.push_back(params["rootUri"]);
  } else if (params.contains("rootPath") && params["rootPath"].is_string()) {
    uris.push_back(uri_of_path(params["rootPath"].get<std::string>()));
  }
  for (const std::string& uri : uris) {
    std::filesystem::path path = path_of_uri(uri);
    std::error_code e;
    if (!path.empty() && path.is_absolute() && std::filesystem::is_directory(path, e)) folders_.push_back(path);
  }
}

const std::vector<BlockSymbol>* Workspace::blocks_of(const std::filesystem::path& path, PositionEncoding encoding) {
  std::error_code e;
  std::uintmax_t size = std::filesystem::file_size(path, e);
  if (e || size >= kDocumentSpace) return nullptr;
  std::filesystem::file_time_type time = std::filesystem::last_write_time(path, e);
  if (e) return nullptr;
  auto it = kept_.find(path);
  if (it == kept_.end() || it->second.size != size || it->second.time != time) {
    std::string text = read_whole(path);
    // An unmarked file is kept too, with no blocks, so that the next search needs only its size
    // and time and does not read it again.
    Kept k{size, time, false, {}};
    if (is_marked(path, text)) {
      Analysis a(std::move(text));
      k.blocks = block_symbols(a, TextPositions(a.text(), encoding));
      k.document = true;
    }
    it = kept_.insert_or_assign(path, std::move(k)).first;
  }
  return it->second.document ? &it->second.blocks : nullptr;
}

Json Workspace::symbols(const Json& params, const std::map<std::string, OpenDocument>& open,
                        PositionEncoding encoding) {
  auto q = params.find("query");
  if (q == params.end() || !q->is_string()) throw RequestError{kInvalidParams, "no query"};
  std::string query = lower(q->get<std::string>());
  Json out = Json::array();
  std::set<std::filesystem::path> opened;
  for (const auto& [uri, d] : open) {
    // Entered before the out-of-step test, so the copy on disk of such a document is passed over
    // too.
    opened.insert(path_of_uri(uri));
    if (d.out_of_step) continue;  // its copy is stale, and the file may not be the editor's text either
    for (const BlockSymbol& s : block_symbols(*d.analysis, *d.positions)) {
      if (matches(s, query)) out.push_back(symbol_json(s, uri));
    }
  }
  std::size_t entries = 0;
  for (const std::filesystem::path& folder : folders_) {
    std::error_code e;
    auto it = std::filesystem::recursive_directory_iterator(folder, std::filesystem::directory_options::skip_permission_denied, e);
    // The count spans all the folders, and directories and unmatched files use it up as well. An
    // error from `increment` ends this folder's walk, but what was found so far is still returned.
    for (; !e && it != std::filesystem::recursive_directory_iterator() && ++entries <= kMostEntries; it.increment(e)) {
      const std::filesystem::path& path = it->path();
      bool hidden = path.filename().string().starts_with(".");
      // Has to come before the `continue` below, or the next step would enter the directory. Depth
      // is 0 for what lies directly in the folder, so a directory at depth 8 is not entered.
      if (it->is_directory(e) && (hidden || it.depth() >= kDeepest)) it.disable_recursion_pending();
      if (hidden || !it->is_regular_file(e) || lower(path.extension().string()) != kDocumentExtension) continue;
      if (opened.count(path.lexically_normal()) != 0) continue;
      const std::vector<BlockSymbol>* blocks = blocks_of(path, encoding);
      for (std::size_t i = 0; blocks != nullptr && i < blocks->size(); ++i) {
        if (matches((*blocks)[i], query)) out.push_back(symbol_json((*blocks)[i], uri_of_path(path)));
      }
    }
  }
  return out;
}

}  // namespace dotmenu
