#include "lsp/code_actions.h"

#include "browser/document.h"
#include "lsp/diagnostics_view.h"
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
  // The text's last line has no end of its own to copy: the first line's
  // end is the one that every other line is held to.
  LineEnd end = a.lines().ending(after);
  if (end == LineEnd::kNone) end = a.lines().ending(1);
  std::string line_end = end == LineEnd::kCrLf ? "\r\n" : "\n";
  std::string up = std::string(".") + kUpLetter + parent;
  // A last line without a line end gets one before the up line; any other
  // line is followed by the up line and a line end of the same kind.
  bool last_unended = a.lines().ending(after) == LineEnd::kNone;
  std::size_t at = last_unended ? a.browsed().size() : a.lines().start(after + 1);
  std::string insert = last_unended ? line_end + up : up + line_end;
  return action("Add the up line " + shown(up, a.utf8()), diagnostic, uri,
                Json::array({{{"range", range_json(*d.positions, at, at)}, {"newText", insert}}}));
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
    if ((line_end && crlf_tried) || (!line_end && !is_one_of(r.fault, kNoUpFaults))) continue;
    Json diagnostic = diagnostic_json(d, r);
    std::optional<Json> fix;
    if (line_end) {
      crlf_tried = true;
      fix = crlf_action(d, uri, diagnostic);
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
