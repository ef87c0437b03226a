#include "lsp/rename.h"

#include <set>
#include <vector>

#include "browser/document.h"
#include "browser/navigation.h"
#include "browser/prompt.h"
#include "lsp/code_places.h"
#include "lsp/places.h"
#include "text/codec.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// Within a code: the stem after the filler letter, as the search key holds it.
constexpr std::size_t kStemInCode = kSearchKeyStem - kSearchKeyCode;

// What a rename at a position renames.
struct Target {
  enum Kind { kNone, kStem, kCode } kind = kNone;
  std::size_t from = 0, to = 0;  // the bytes the editor shows as the name
  std::string name;              // the stem or the code as it is
  bool stem_child = false;       // kCode: a stem gives the block, so only its key may change
};

[[noreturn]] void refuse(const std::string& why) { throw RequestError{kRequestFailed, why}; }

// The child prefix of every choice line.
std::set<std::string> stem_prefixes(const Analysis& a) {
  std::set<std::string> out;
  for (const DotLine& dot : a.structure().dots) {
    if (dot.role == DotRole::kChoice && dot.feed) out.insert(a.child_prefix_at(*dot.feed));
  }
  return out;
}

Target code_target(const Analysis& a, std::size_t from) {
  Target t;
  t.kind = Target::kCode;
  t.from = from;
  t.to = std::min(from + kCodeBytes, a.browsed().size());
  t.name = std::string(a.browsed().substr(t.from, t.to - t.from));
  if (t.name == kTopBlockCode) {
    refuse("the top block's code " + dotmenu::quoted(kTopBlockCode) + " cannot change: dotmenu always starts there");
  }
  t.stem_child = stem_prefixes(a).count(t.name.substr(0, kChildPrefixBytes)) != 0;
  return t;
}

Target target_at(const OpenDocument& d, const Json& params) {
  const Analysis& a = *d.analysis;
  Place p = place_at(d, params);
  Target t;
  switch (p.kind) {
    case PlaceKind::kChoice:
      if (a.lines().text(p.line).size() < kDotAndLetter + kStemBytes)
        refuse("this choice line's stem is shorter than three bytes");
      t.kind = Target::kStem;
      t.from = p.feed + kChoiceStemFromFeed;
      t.to = t.from + kStemBytes;
      t.name = std::string(a.browsed().substr(t.from, kStemBytes));
      return t;
    case PlaceKind::kHeader:
      if (a.lines().text(p.line).size() < kDotAndCodeBytes) refuse("this header line's code is shorter than five bytes");
      return code_target(a, p.feed + kHeaderCodeFromFeed);
    case PlaceKind::kUp: {
      Step up = a.up_step_at(p.feed);
      if (up.kind != StepKind::kCode) refuse("this up line ends dotmenu: it names no block");
      std::optional<std::size_t> feed = a.find(up.code);
      if (!feed) refuse("no block " + dotmenu::quoted(up.code) + " is in the document");
      return code_target(a, *feed + kHeaderCodeFromFeed);
    }
    case PlaceKind::kChoiceRow:
    case PlaceKind::kNone:
      break;
  }
  return t;
}

bool is_command_key(unsigned char key) {
  // "?" selects only when typed twice: a rename never makes a key of it.
  return key == kCodeKey || command_key_of(key) != nullptr;
}

// Refuses bytes that cannot stand in a code: line ends, blanks, controls and the end marker.
void check_bytes(const std::string& name) {
  for (char ch : name) {
    unsigned char c = static_cast<unsigned char>(ch);
    if (c <= ' ' || c == 0x7F) refuse("a code cannot hold a blank, a line end or a control character");
  }
}

void check_key(const std::string& code) {
  unsigned char key = static_cast<unsigned char>(code.back());
  if (is_command_key(key)) {
    refuse("the key " + dotmenu::quoted(std::string(1, static_cast<char>(key))) +
           " would select the block, but dotmenu takes it as a command (z ? . \\ and Escape never select)");
  }
}

void check_free(const Analysis& a, const std::string& code) {
  if (a.find(code)) refuse("the code " + dotmenu::quoted(code) + " is in use already");
  for (const AuthorBlock& b : a.structure().blocks) {
    if (b.code == code) refuse("the code " + dotmenu::quoted(code) + " is in use already");
  }
}

struct Edit {
  std::size_t from, to;
  std::string text;
};

// Every header line whose code is `code`, and every up line that names it:
// `replace(at)` gives the edit for the code that starts at byte `at`.
template <typename Replace>
void code_edits(const Analysis& a, const std::string& code, std::vector<Edit>& edits, Replace&& replace) {
  for (const AuthorBlock& b : a.structure().blocks) {
    if (b.feed && b.code == code) edits.push_back(replace(*b.feed + kHeaderCodeFromFeed));
  }
  for (std::size_t feed : up_lines_naming(a, code)) edits.push_back(replace(feed + kUpCodeFromFeed));
}

std::vector<Edit> stem_edits(const Analysis& a, const Target& t, const std::string& stem) {
  if (stem.size() != kStemBytes) refuse("a stem is exactly three bytes");
  check_bytes(stem);
  std::string old_prefix = kConfigChars[kFillerLetter] + t.name;
  std::string new_prefix = kConfigChars[kFillerLetter] + stem;
  if (stem_prefixes(a).count(new_prefix) != 0) refuse("the stem " + dotmenu::quoted(stem) + " is in use already");
  // A block whose code begins with the new stem would become a child of
  // every block with this choice line, one that no key reached before.
  for (const AuthorBlock& b : a.structure().blocks) {
    if (b.code.compare(0, kChildPrefixBytes, new_prefix) == 0) {
      refuse("the stem " + dotmenu::quoted(stem) + " would give block " + dotmenu::quoted(b.code) +
             " a key here: its code begins " + dotmenu::quoted(new_prefix) + " already");
    }
  }
  std::vector<Edit> edits;
  for (std::size_t feed : choice_lines_giving(a, old_prefix)) {
    edits.push_back({feed + kChoiceStemFromFeed, feed + kChoiceStemFromFeed + kStemBytes, stem});
  }
  std::set<std::string> children;
  for (const AuthorBlock& b : a.structure().blocks) {
    if (b.code.size() == kCodeBytes && b.code.compare(0, kChildPrefixBytes, old_prefix) == 0) children.insert(b.code);
  }
  for (const std::string& code : children) {
    check_free(a, new_prefix + code.back());
    code_edits(a, code, edits, [&](std::size_t at) {
      return Edit{at + kStemInCode, at + kStemInCode + kStemBytes, stem};
    });
  }
  return edits;
}

std::vector<Edit> block_edits(const Analysis& a, const Target& t, const std::string& code) {
  if (code.size() != kCodeBytes) refuse("a code is exactly five bytes");
  check_bytes(code);
  if (code[0] == kChoiceLetter || code[0] == kUpLetter) {
    refuse("a code cannot begin with \"y\" or \"z\": the scans would take its header line for a choice or up line");
  }
  if (t.stem_child && code.compare(0, kChildPrefixBytes, t.name, 0, kChildPrefixBytes) != 0) {
    refuse(
        "only the last byte of this code, the key that selects it, can change here: rename the stem on the choice "
        "line");
  }
  if (stem_prefixes(a).count(code.substr(0, kChildPrefixBytes)) != 0) check_key(code);
  check_free(a, code);
  std::vector<Edit> edits;
  code_edits(a, t.name, edits, [&](std::size_t at) { return Edit{at, at + kCodeBytes, code}; });
  // The rows that offer the block's key offer its new key: a new key is the
  // only change a block that a stem gives can take.
  if (code.compare(0, kChildPrefixBytes, t.name, 0, kChildPrefixBytes) == 0) {
    for (const ByteSpan& row : rows_offering(a, t.name)) edits.push_back({row.from, row.to, code.substr(kCodeBytes - 1)});
  }
  return edits;
}

// True when byte `at` of `text` begins a character (or is its end).
bool on_boundary(std::string_view text, std::size_t at) {
  return at >= text.size() || !is_utf8_continuation(static_cast<unsigned char>(text[at]));
}

// Refuses edits that would cut a character of the text in two: the editor
// holds characters, so such an edit cannot be sent.
void check_boundaries(const Analysis& a, const std::vector<Edit>& edits) {
  for (const Edit& e : edits) {
    if (!on_boundary(a.text(), e.from) || !on_boundary(a.text(), e.to)) {
      refuse("a code or stem here holds part of a character: rename it by hand");
    }
  }
}

}  // namespace

Json prepare_rename(const OpenDocument& d, const std::string&, const Json& params) {
  Target t = target_at(d, params);
  if (t.kind == Target::kNone) return nullptr;
  return {{"range", range_json(*d.positions, t.from, t.to)}, {"placeholder", shown(t.name, d.analysis->utf8())}};
}

Json rename(const OpenDocument& d, const std::string& uri, const Json& params) {
  auto name = params.find("newName");
  if (name == params.end() || !name->is_string()) throw RequestError{kInvalidParams, "no newName"};
  Target t = target_at(d, params);
  if (t.kind == Target::kNone)
    refuse("nothing here can be renamed: rename a stem on its choice line or a code on its header line");
  std::string new_name = name->get<std::string>();
  std::vector<Edit> edits;
  if (new_name != t.name) {
    edits = t.kind == Target::kStem ? stem_edits(*d.analysis, t, new_name) : block_edits(*d.analysis, t, new_name);
    check_boundaries(*d.analysis, edits);
  }
  Json changes = Json::array();
  for (const Edit& e : edits)
    changes.push_back({{"range", range_json(*d.positions, e.from, e.to)}, {"newText", e.text}});
  return {{"changes", {{uri, changes}}}};
}

}  // namespace dotmenu
