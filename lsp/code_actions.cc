#include "lsp/code_actions.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "browser/document.h"
#include "check/row_checks.h"
#include "lsp/diagnostics_view.h"
#include "lsp/places.h"
#include "text/codec.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

constexpr char kQuickFix[] = "quickfix";
constexpr char kCrLfTitle[] = "Make every line end with CR LF";
constexpr char kCrLfCommand[] = "dotmenu.lineEndsCrLf";
// MessageType.Info.
constexpr int kMessageInfo = 3;
// A client that keeps no carriage return of an edit makes the fix itself:
// the lines that end in CR LF already lose that CR first, since the
// editor holds it as a character of the line in a file of mixed line ends.
constexpr char kCrLfWay[] =
    "Make every line end with CR LF: this editor would take every carriage return out of the server's edit, so "
    "make it yourself: in Neovim, :%s/\\r$//e | set fileformat=dos, then write the file";

// The reports that ending every line with carriage return and line feed mends.
constexpr Fault kLineEndFaults[] = {Fault::kMixedLineEnds, Fault::kPageEndDropsCharacter,
                                    Fault::kPageEndBreaksCharacter, Fault::kBareFeedHeader};
// The reports of a block without an up line.
constexpr Fault kNoUpFaults[] = {Fault::kNoUpLine, Fault::kNoChoiceOrUpLine};

template <std::size_t N>
bool is_one_of(Fault f, const Fault (&faults)[N]) {
  for (Fault g : faults) {
    if (f == g) return true;
  }
  return false;
}

// `text` with a carriage return before every line feed that has none.
std::string with_crlf(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

Json action(const std::string& title, const Json& diagnostic, const std::string& uri, Json edits) {
  return {{"title", title},
          {"kind", kQuickFix},
          {"diagnostics", Json::array({diagnostic})},
          {"edit", {{"changes", {{uri, std::move(edits)}}}}}};
}

std::optional<Json> crlf_action(const OpenDocument& d, const std::string& uri, const Json& diagnostic) {
  std::string_view text = d.analysis->text();
  std::string fixed = with_crlf(text);
  if (fixed.size() >= kDocumentSpace) return std::nullopt;  // it would no longer load
  if (d.client != nullptr && !d.client->keeps_carriage_returns) {
    Json command = {{"title", kCrLfTitle}, {"command", kCrLfCommand}, {"arguments", Json::array({uri})}};
    return Json{{"title", kCrLfTitle},
                {"kind", kQuickFix},
                {"diagnostics", Json::array({diagnostic})},
                {"command", std::move(command)}};
  }
  return action(kCrLfTitle, diagnostic, uri,
                Json::array({{{"range", range_json(*d.positions, 0, text.size())}, {"newText", fixed}}}));
}

bool whole_characters(const std::string& bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size();) {
    Utf8Decode d = decode_utf8(p + i, bytes.size() - i);
    if (d.status != Utf8Status::kWellFormed) return false;
    i += d.length;
  }
  return true;
}

// The code of the first reached block whose key selects the block whose
// header line's line feed is at `feed`, as the walk found them; or "".
std::string parent_of(const Walk& walk, std::optional<std::size_t> feed) {
  const WalkedBlock* b = feed ? walk.block_at(*feed) : nullptr;
  if (b == nullptr || !b->reach) return "";
  for (const ReachedBlock& parent : walk.outline().blocks) {
    for (const auto& [key, child] : parent.children) {
      if (child == *b->reach) return parent.code;
    }
  }
  return "";
}

// The line end that a line inserted after line `after` takes: that line's
// own, or for the text's last line, which has none, the first line's, the
// one that every other line is held to.
std::string line_end_after(const Analysis& a, std::size_t after) {
  LineEnd end = a.lines().ending(after);
  if (end == LineEnd::kNone) end = a.lines().ending(1);
  return end == LineEnd::kCrLf ? "\r\n" : "\n";
}

// The edit that puts `lines` (each ended by `line_end`) after line `after`.
Json insert_after(const OpenDocument& d, std::size_t after, const std::string& lines, const std::string& line_end) {
  const Analysis& a = *d.analysis;
  // A last line without a line end gets one before the new lines, which then have none after the last.
  bool last_unended = a.lines().ending(after) == LineEnd::kNone;
  std::size_t at = last_unended ? a.browsed().size() : a.lines().start(after + 1);
  std::string insert = last_unended ? line_end + lines.substr(0, lines.size() - line_end.size()) : lines;
  return Json::array({{{"range", range_json(*d.positions, at, at)}, {"newText", insert}}});
}

std::optional<Json> up_line_action(const OpenDocument& d, const std::string& uri, const Json& diagnostic,
                                   const Diagnostic& r) {
  const Analysis& a = *d.analysis;
  const AuthorBlock* b = a.block_holding(r.line);
  if (b == nullptr) return std::nullopt;
  std::string parent = parent_of(a.walk(), b->feed);
  // A code that holds part of a character cannot be written into the editor's text.
  if (parent.empty() || !whole_characters(parent)) return std::nullopt;
  // After the choice line, or at the end of the block's text.
  std::size_t after = b->choice != 0 ? b->choice : a.last_line_of(*b);
  std::string end = line_end_after(a, after);
  std::string up = std::string(".") + kUpLetter + parent;
  return action("Add the up line " + shown(up, a.utf8()), diagnostic, uri, insert_after(d, after, up + end, end));
}

// A stem that no choice line has and no code begins with (so that no block
// becomes a child of the new one): the code's last three bytes when they
// are free, else the first free one of three lower-case letters.
std::string free_stem(const Analysis& a, const std::string& code) {
  // The stems of the choice lines and the stems that the codes of header lines begin with, in one pass.
  std::set<std::string_view> taken;
  std::string_view text = a.browsed();
  for (std::size_t at = text.find("\n."); at != std::string_view::npos; at = text.find("\n.", at + 1)) {
    std::string_view line = text.substr(at + 2, 1 + kStemBytes);
    if (line.size() == 1 + kStemBytes && (line[0] == kChoiceLetter || line[0] == 'a')) taken.insert(line.substr(1));
  }
  auto is_free = [&](const std::string& stem) {
    return stem[0] != kChoiceLetter && stem[0] != kUpLetter && taken.count(stem) == 0;
  };
  std::string own = code.substr(2);
  if (std::all_of(own.begin(), own.end(), [](char c) { return c >= 'a' && c <= 'z'; }) && is_free(own)) return own;
  for (char x = 'a'; x <= 'x'; ++x) {
    for (char y = 'a'; y <= 'z'; ++y) {
      for (char z = 'a'; z <= 'z'; ++z) {
        std::string stem = {x, y, z};
        if (is_free(stem)) return stem;
      }
    }
  }
  return "";
}

// The last line of the last child, in file order, of the block whose children begin with `prefix`.
std::optional<std::size_t> after_children(const Analysis& a, const std::string& prefix) {
  std::optional<std::size_t> last_feed;
  for (const auto& [key, feed] : a.children(prefix)) last_feed = std::max(last_feed.value_or(0), feed);
  if (!last_feed) return std::nullopt;
  const AuthorBlock* child = a.block_with_header(a.line_of_feed(*last_feed));
  if (child == nullptr) return std::nullopt;
  return a.last_line_of(*child);
}

// "Add block .CODE": a header with the row's words as its title, no text, a
// fresh stem and an up line to the block of the row, after its last child.
std::optional<Json> add_block_action(const OpenDocument& d, const std::string& uri, const Json& diagnostic,
                                     const Diagnostic& r) {
  const Analysis& a = *d.analysis;
  const AuthorBlock* parent = a.block_holding(r.line);
  if (parent == nullptr || !parent->feed) return std::nullopt;
  std::string prefix = a.block_prefix(*parent->feed);
  const RowEntry* entry = nullptr;
  std::vector<RowEntry> entries = row_entries(a.lines().text(r.line));
  for (const RowEntry& e : entries) {
    if (e.at + 1 == r.column) entry = &e;
  }
  std::optional<std::size_t> after = after_children(a, prefix);
  if (prefix.empty() || entry == nullptr || !after) return std::nullopt;
  std::string code = prefix + static_cast<char>(entry->key);
  std::string stem = free_stem(a, code);
  std::string up = parent->code;
  if (stem.empty() || !whole_characters(code) || !whole_characters(up)) return std::nullopt;
  std::string end = line_end_after(a, *after);
  std::string block = "." + code + " " + std::string(entry->words) + end + "." + kChoiceLetter + stem + end + "." +
                      kUpLetter + up + end;
  return action("Add block ." + shown(code, a.utf8()), diagnostic, uri, insert_after(d, *after, block, end));
}

}  // namespace

Json code_actions(const OpenDocument& d, const std::string& uri, const Json& params) {
  Json actions = Json::array();
  auto range = params.find("range");
  if (range == params.end() || !range->is_object()) throw RequestError{kInvalidParams, "no range"};
  auto start = range->find("start");
  auto end = range->find("end");
  if (start == range->end() || end == range->end())
    throw RequestError{kInvalidParams, "a range needs a start and an end"};
  std::size_t first = position_param({{"position", *start}}).line;
  std::size_t last = position_param({{"position", *end}}).line;
  // The one edit is made, or found too big, once for all the line-end reports.
  bool crlf_tried = false;
  for (const Diagnostic& r : d.analysis->diagnostics()) {
    std::size_t line = d.positions->at(diagnostic_offset(*d.analysis, r)).line;
    if (line < first || line > last) continue;
    bool line_end = is_one_of(r.fault, kLineEndFaults);
    bool no_block = r.fault == Fault::kRowKeySelectsNothing;
    if ((line_end && crlf_tried) || (!line_end && !no_block && !is_one_of(r.fault, kNoUpFaults))) continue;
    Json diagnostic = diagnostic_json(d, r);
    std::optional<Json> fix;
    if (line_end) {
      crlf_tried = true;
      fix = crlf_action(d, uri, diagnostic);
    } else if (no_block) {
      fix = add_block_action(d, uri, diagnostic, r);
    } else {
      fix = up_line_action(d, uri, diagnostic, r);
    }
    if (fix) actions.push_back(std::move(*fix));
  }
  return actions;
}

Json command_names() { return Json::array({kCrLfCommand}); }

Json execute_command(const Json& params) {
  auto command = params.find("command");
  if (command == params.end() || !command->is_string() || command->get<std::string>() != kCrLfCommand)
    throw RequestError{kInvalidParams, "unknown command"};
  return {{"type", kMessageInfo}, {"message", kCrLfWay}};
}

}  // namespace dotmenu
