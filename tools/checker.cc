#include "tools/checker.h"

#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <utility>

#include "browser/document.h"
#include "browser/navigation.h"
#include "browser/prompt.h"
#include "browser/startup.h"
#include "tools/lines.h"
#include "tools/structure.h"
#include "tools/text.h"

namespace dotmenu {

namespace {

// The "." and the code of a header line; the title follows them.
constexpr std::size_t kHeaderLineCode = 1 + kCodeBytes;
// A report lists this many shared children, and counts the rest.
constexpr std::size_t kListedChildren = 4;
// A UTF-8 character takes at most four bytes.
constexpr std::size_t kLongestCharacter = 4;
// The screen is this wide; a wider line wraps.
constexpr int kScreenColumns = 80;
// The first text byte of a block's first page stands in this column.
constexpr int kFirstColumn = 1;

// The blocks no key reaches, and who is whose parent among them.
struct Unreached {
  struct Block {
    const AuthorBlock* block;
    std::string child_prefix;  // empty when its down step finds no choice line
  };
  std::vector<Block> blocks;
  std::map<std::string, std::size_t> by_code;  // code -> index in `blocks`
  std::map<std::string, int> parents_of;       // child prefix -> how many of `blocks` give it
};

// Which lines some block shows: the rest of its header line from column
// 1, and every later line whole (`whole` counts the ranges that open at a
// line, less those that closed before it).
struct ShownLines {
  explicit ShownLines(std::size_t n) : whole(n, 0), title(n, false) {}
  std::vector<int> whole;
  std::vector<bool> title;
};

// A byte that continues a UTF-8 character begun by an earlier byte.
bool continues_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

const char* line_end_name(LineEnd e) {
  return e == LineEnd::kCrLf ? "carriage return and line feed" : "a bare line feed";
}

class Checker {
 public:
  Checker(const DocumentBytes& document, const CheckOptions& options)
      : document_(document),
        text_(reinterpret_cast<const char*>(document.data()), document_length(document)),
        lines_(text_),
        structure_(read_structure(text_, lines_)),
        probe_(document),
        options_(options),
        top_code_(probe_.top_code()),
        top_(probe_.find(top_code_)),
        codes_(document, structure_, probe_),
        utf8_(is_utf8_document(document.data(), text_.size())) {}

  // Each pass may use what the passes before it found; the diagnostics are
  // put in line order at the end.
  CheckResult run() {
    // The document as a whole: its end, its line ends, its top block.
    check_end_marker();
    check_line_ends();
    check_top();
    // Each block, dot line and parent against what the browser makes of it.
    // These passes record the headers whose fault already says that no key
    // reaches them (header_faults_) and the children that a broken stem
    // explains (explained_prefixes_).
    for (const AuthorBlock& b : structure_.blocks) check_block(b);
    check_dot_lines();
    check_children();
    // Parents whose stems give the same children, then every other child
    // whose z leads elsewhere than its parent (shared children are told once).
    check_shared_stems();
    check_up_lines_lead_back();
    // Every path of keys from the top block: the outline, and the blocks on it.
    reach_ = reach_blocks(top_, document_, text_, probe_, codes_);
    reach_.outline.utf8 = utf8_;
    // Needs the reach and both records above: only what nothing explains yet.
    check_unreached();
    // Needs the reach: the lines shown are those of each block found at its
    // own header line and of each block the keys reach, which may open at a
    // line its author meant as text.
    check_wide_lines();
    return {in_line_order(), std::move(reach_.outline)};
  }

 private:
  void add(std::size_t line, Fault fault, std::vector<std::string> args) {
    owners_.push_back(out_.size());
    out_.push_back({line, fault, std::move(args)});
  }
  // A note that belongs to the report added last: it follows that report,
  // wherever its own line is.
  void add_note_to_last(std::size_t line, Fault fault, std::vector<std::string> args) {
    owners_.push_back(out_.size() - 1);
    out_.push_back({line, fault, std::move(args)});
  }
  // The reports by line, each note that belongs to another right after it.
  std::vector<Diagnostic> in_line_order() {
    std::vector<std::size_t> order(out_.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return std::make_pair(out_[owners_[a]].line, owners_[a]) < std::make_pair(out_[owners_[b]].line, owners_[b]);
    });
    std::vector<Diagnostic> sorted;
    sorted.reserve(out_.size());
    for (std::size_t i : order) sorted.push_back(std::move(out_[i]));
    return sorted;
  }
  std::size_t line_of_feed(std::size_t feed) const { return lines_.number_at(feed + 1); }
  std::string code_at(std::size_t start) const {
    return std::string(reinterpret_cast<const char*>(document_.data()) + start + 1, kCodeBytes);
  }
  // The feed of a header line that `find_block` finds there; nullopt for one
  // it never finds (the first line, a later code, a code cut short by the end).
  std::optional<std::size_t> own_feed(const AuthorBlock& b) {
    if (b.start == 0) return std::nullopt;
    std::optional<std::size_t> found = probe_.find(b.code);
    if (found && *found == b.start - 1) return found;
    return std::nullopt;
  }

  void check_end_marker() {
    std::size_t file_size = document_.size() - 1 - kEndPadding;
    std::size_t at = text_.size();
    if (at >= file_size) return;
    // An end-of-file mark with nothing but more of them behind it loses nothing.
    auto after = document_.begin() + static_cast<std::ptrdiff_t>(at + 1);
    auto end = document_.begin() + static_cast<std::ptrdiff_t>(file_size);
    if (std::all_of(after, end, [](unsigned char c) { return c == kEndMarker; })) return;
    add(lines_.number_at(at), Fault::kEndMarkerInside, {std::to_string(file_size - at - 1)});
  }

  void check_line_ends() {
    LineEnd first = lines_.ending(1);
    for (std::size_t n = 2; n <= lines_.count(); ++n) {
      LineEnd e = lines_.ending(n);
      if (first != LineEnd::kNone && e != LineEnd::kNone && e != first) {
        return add(n, Fault::kMixedLineEnds, {line_end_name(e), line_end_name(first)});
      }
    }
  }

  void check_top() {
    if (top_) return;
    // A top block on the first line is reported as that line's own fault.
    bool on_first_line = !structure_.blocks.empty() && structure_.blocks.front().start == 0 &&
                         structure_.blocks.front().code == top_code_;
    if (!on_first_line) add(1, Fault::kNoTopBlock, {quoted(top_code_)});
  }

  void check_block(const AuthorBlock& b) {
    if (b.start == 0) {
      no_intended_stem(b);
      return add(1, Fault::kNoLineBeforeHeader, {quoted(b.code)});
    }
    std::optional<std::size_t> found = probe_.find(b.code);
    if (!found) return;  // a code cut short by the end of the document matches nothing
    if (*found != b.start - 1) return report_hidden(b, *found);
    check_code_letter(b);
    const BlockRun& r = probe_.run(*found);
    if (options_.pages && r.pages > 1) add(b.header, Fault::kLongText, {quoted(b.code), std::to_string(r.pages)});
    for (std::size_t end : r.page_ends) check_page_end(end);
    check_steps(b, r);
  }

  // `b` is never shown: the search for its code stops at line feed `found` first.
  void report_hidden(const AuthorBlock& b, std::size_t found) {
    no_intended_stem(b);
    header_faults_.insert(b.header);
    std::size_t first = line_of_feed(found);
    const DotLine* d = structure_.dot_at(first);
    DotRole role = d != nullptr ? d->role : DotRole::kText;
    if (role == DotRole::kHeader) {
      add(b.header, Fault::kDuplicateCode, {quoted(b.code), std::to_string(first)});
      if (noted_firsts_.insert(first).second) add_note_to_last(first, Fault::kFirstOfCode, {quoted(b.code)});
    } else if (role == DotRole::kText) {
      add(first, Fault::kTextTakenForHeader, {quoted(b.code), std::to_string(b.header)});
    } else {
      add(b.header, Fault::kCodeFoundElsewhere, {quoted(b.code), quoted(b.code.substr(0, 1)), std::to_string(first)});
    }
  }

  void check_code_letter(const AuthorBlock& b) {
    if (b.code[0] == kChoiceLetter) add(b.header, Fault::kCodeBeginsY, {quoted(b.code)});
    if (b.code[0] == kUpLetter) add(b.header, Fault::kCodeBeginsZ, {quoted(b.code)});
    if (b.code[0] == kChoiceLetter || b.code[0] == kUpLetter) header_faults_.insert(b.header);
  }

  // Compares the choice line and the up line that the steps take with the
  // ones the author wrote for `b`.
  void check_steps(const AuthorBlock& b, const BlockRun& r) {
    std::size_t choice = r.has_stem ? line_of_feed(r.choice_feed) : 0;
    std::size_t up = up_line_of(r);
    bool up_as_meant = b.up != 0 && up == b.up;
    // What a key and z do, z only when it does not take the block's own up line.
    std::string keys = up_as_meant ? key_effect(r) : key_effect(r) + "; " + up_effect(r);
    if (b.choice == 0) {
      if (b.up == 0) return add(b.header, Fault::kNoChoiceOrUpLine, {quoted(b.code), key_effect(r), up_effect(r)});
      return add(b.header, Fault::kNoChoiceLine, {quoted(b.code), keys});
    }
    if (choice != b.choice) {
      no_intended_stem(b);
      if (bare_feed_header(b)) return add(b.header, Fault::kBareFeedHeader, {keys});
      if (choice <= b.header || choice > b.choice) {
        return add(b.header, Fault::kChoiceTakenElsewhere, {std::to_string(b.choice), quoted(b.code), keys});
      }
      add(choice, Fault::kTextTakenForChoice, {quoted(b.code), quoted(r.child_prefix), std::to_string(b.choice)});
    }
    if (b.up == 0) return add(b.header, Fault::kNoUpLine, {quoted(b.code), up_effect(r)});
    // The up step scans forward from the end of the text, so the only line
    // before the block's own up line that it can take is a text line.
    if (!up_as_meant && up > b.header && up < b.choice) {
      add(up, Fault::kTextTakenForUp, {quoted(b.code), std::to_string(b.up)});
    }
  }

  // A header line of just "." and the code, ended by a bare line feed, with
  // its choice line right after it.
  bool bare_feed_header(const AuthorBlock& b) const {
    return lines_.text(b.header).size() == kHeaderLineCode && lines_.ending(b.header) == LineEnd::kLf &&
           b.choice == b.header + 1;
  }

  // The line of the up line that the up step of `r` takes, 0 when it takes none.
  std::size_t up_line_of(const BlockRun& r) const {
    return r.up == UpStep::kNoUpLine ? 0 : line_of_feed(r.up_feed);
  }

  std::string key_effect(const BlockRun& r) const {
    if (!r.has_stem) return effect_text(Effect::kKeyEndsProgram, {});
    std::string stem = r.child_prefix.substr(kKeyStem - kKeyCode, kStemBytes);
    return effect_text(Effect::kKeyTakesStem, {quoted(stem), std::to_string(line_of_feed(r.choice_feed))});
  }

  std::string up_effect(const BlockRun& r) {
    switch (r.up) {
      case UpStep::kNoUpLine:
        return effect_text(Effect::kUpEndsProgram, {});
      case UpStep::kTopMarker:
        return effect_text(Effect::kUpEndsAtTopMarker, {std::to_string(up_line_of(r))});
      case UpStep::kCode:
        break;
    }
    Effect e = probe_.find(r.up_code) ? Effect::kUpGoesTo : Effect::kUpGoesToMissing;
    return effect_text(e, {std::to_string(up_line_of(r)), quoted(r.up_code)});
  }

  // The children the author meant `b` to have cannot be reached as meant;
  // their own unreachability is not reported again.
  void no_intended_stem(const AuthorBlock& b) {
    if (b.choice == 0) return;
    explain_prefix(lines_.text(b.choice).substr(kDotAndLetter, kStemBytes));
  }
  void explain_prefix(std::string_view stem) {
    if (!stem.empty()) explained_prefixes_.push_back(kConfigChars[kFillerLetter] + std::string(stem));
  }
  bool explained(const std::string& code) const {
    return std::any_of(explained_prefixes_.begin(), explained_prefixes_.end(),
                       [&](const std::string& p) { return code.compare(0, p.size(), p) == 0; });
  }

  void check_dot_lines() {
    for (const DotLine& d : structure_.dots) {
      if (d.start == 0) continue;
      if (d.role == DotRole::kChoice) check_stem(d);
      if (d.role == DotRole::kUp) check_up_line(d);
    }
  }

  void check_stem(const DotLine& d) {
    std::string_view stem = lines_.text(d.line).substr(kDotAndLetter);
    if (stem.size() >= kStemBytes) return;
    explain_prefix(stem);
    add(d.line, Fault::kShortStem, {quoted(stem), quoted(probe_.child_prefix_at(d.start - 1))});
  }

  void check_up_line(const DotLine& d) {
    std::optional<std::string> code = probe_.up_code_at(d.start - 1);
    if (!code) return;  // the top marker names no block
    std::string_view written = lines_.text(d.line).substr(kDotAndLetter);
    if (written.size() < kCodeBytes) return add(d.line, Fault::kShortUpCode, {quoted(written), quoted(*code)});
    // Without a top block, that one fault is reported once, at line 1.
    if (!probe_.find(*code) && (top_ || *code != top_code_)) {
      add(d.line, Fault::kUpNamesMissingBlock, {quoted(*code)});
    }
  }

  void check_children() {
    for (const AuthorBlock& parent : structure_.blocks) {
      std::optional<std::size_t> feed = own_feed(parent);
      if (!feed) continue;
      const BlockRun& r = probe_.run(*feed);
      if (!r.has_stem) continue;
      codes_.for_each_child(r.child_prefix,
                            [&](unsigned char key, std::size_t child) { check_child(parent, key, child); });
    }
  }

  void check_child(const AuthorBlock& parent, unsigned char key, std::size_t child_feed) {
    std::size_t line = line_of_feed(child_feed);
    const DotLine* d = structure_.dot_at(line);
    if (d == nullptr || d->role != DotRole::kHeader || !checked_children_.insert(line).second) return;
    std::string child = quoted(code_at(d->start));
    if (const CommandKey* c = command_key_of(key)) {
      header_faults_.insert(line);
      add(line, Fault::kNoKeySelects, {child, quoted(parent.code), c->why});
    } else if (key == kCodeKey) {
      add(line, Fault::kSelectedByTwoKeys, {child, quoted(parent.code)});
    }
  }

  // The block whose own header line is where `find_block` finds the line
  // feed `feed`, or null.
  const AuthorBlock* block_found_at(std::size_t feed) {
    std::size_t line = line_of_feed(feed);
    auto b = std::lower_bound(structure_.blocks.begin(), structure_.blocks.end(), line,
                              [](const AuthorBlock& block, std::size_t header) { return block.header < header; });
    if (b == structure_.blocks.end() || b->header != line || own_feed(*b) != feed) return nullptr;
    return &*b;
  }

  // The run of `b` when `find_block` finds it at its own header line and
  // the down step takes the choice line written for it; else null (a fault
  // of its own says where its keys lead).
  const BlockRun* parent_run(const AuthorBlock& b) {
    std::optional<std::size_t> feed = own_feed(b);
    if (!feed || b.choice == 0) return nullptr;
    const BlockRun& r = probe_.run(*feed);
    if (!r.has_stem || line_of_feed(r.choice_feed) != b.choice) return nullptr;
    return &r;
  }

  // The children a key selects under `prefix`: the key, and the line feed of each.
  std::vector<std::pair<unsigned char, std::size_t>> selectable_children(const std::string& prefix) const {
    std::vector<std::pair<unsigned char, std::size_t>> children;
    codes_.for_each_child(prefix, [&](unsigned char key, std::size_t child) {
      if (command_key_of(key) == nullptr) children.emplace_back(key, child);
    });
    return children;
  }

  // Where z leads from the block whose run is `r`, in a few words.
  std::string where_z_leads(const BlockRun& r) {
    switch (r.up) {
      case UpStep::kNoUpLine:
        return "z ends dotmenu with \"cant find code\"";
      case UpStep::kTopMarker:
        return "z ends dotmenu";
      case UpStep::kCode:
        break;
    }
    if (probe_.find(r.up_code)) return "z goes to block " + quoted(r.up_code);
    return "z looks for the missing block " + quoted(r.up_code);
  }

  // The first few of `children`, each with its key and where z leads from it.
  std::string children_text(const std::vector<std::pair<unsigned char, std::size_t>>& children) {
    std::string text;
    std::size_t listed = std::min(children.size(), kListedChildren);
    for (std::size_t i = 0; i < listed; ++i) {
      const auto& [key, feed] = children[i];
      if (i > 0) text += ", ";
      text += quoted(code_at(feed + 1)) + " (key " + key_typed(key) + "; " + where_z_leads(probe_.run(feed)) + ")";
    }
    if (listed < children.size()) text += ", and " + std::to_string(children.size() - listed) + " more";
    return text;
  }

  // Two choice lines with the same stem give the same child codes: warns at
  // each later one, with a note at the first, when a block has such a code.
  void check_shared_stems() {
    // A child prefix -> each choice line that gives it, with its block, in line order.
    std::map<std::string, std::map<std::size_t, const AuthorBlock*>> parents_of;
    for (const AuthorBlock& b : structure_.blocks) {
      if (const BlockRun* r = parent_run(b)) parents_of[r->child_prefix].emplace(b.choice, &b);
    }
    for (const auto& [prefix, parents] : parents_of) {
      if (parents.size() < 2) continue;
      std::vector<std::pair<unsigned char, std::size_t>> children = selectable_children(prefix);
      if (children.empty()) continue;
      for (const auto& child : children) shared_children_.insert(child.second);
      std::string stem = quoted(prefix.substr(1));
      std::string list = children_text(children);
      const auto& [first_line, first] = *parents.begin();
      for (auto it = std::next(parents.begin()); it != parents.end(); ++it) {
        add(it->first, Fault::kSharedStem, {quoted(it->second->code), stem, quoted(first->code), list});
        if (it != std::next(parents.begin())) continue;
        add_note_to_last(first_line, Fault::kSharedStemFirst,
                         {quoted(first->code), stem, quoted(it->second->code), std::to_string(it->first)});
      }
    }
  }

  // Notes each child whose own up line leads elsewhere than the parent whose
  // key selects it.
  void check_up_lines_lead_back() {
    for (const AuthorBlock& parent : structure_.blocks) {
      const BlockRun* r = parent_run(parent);
      if (r == nullptr) continue;
      std::size_t parent_feed = parent.start - 1;
      for (const auto& [key, child] : selectable_children(r->child_prefix)) {
        if (child != parent_feed && shared_children_.count(child) == 0) check_leads_back(parent, key, child);
      }
    }
  }

  void check_leads_back(const AuthorBlock& parent, unsigned char key, std::size_t child_feed) {
    const AuthorBlock* child = block_found_at(child_feed);
    if (child == nullptr || child->up == 0) return;
    const BlockRun& r = probe_.run(child_feed);
    // A child whose z takes some other up line has a fault of its own.
    if (r.up != UpStep::kCode || line_of_feed(r.up_feed) != child->up) return;
    std::optional<std::size_t> target = probe_.find(r.up_code);
    if (!target || *target == parent.start - 1) return;
    add(child->up, Fault::kUpLeadsElsewhere,
        {quoted(child->code), quoted(r.up_code), quoted(parent.code), "\"" + key_typed(key) + "\""});
  }

  // A full page leaves out the byte before the line feed that ends it: with
  // CR LF lines that is the carriage return, and nothing is lost.
  void check_page_end(std::size_t at) {
    if (at + 1 >= text_.size() || text_[at + 1] != '\n' || !page_ends_.insert(at).second) return;
    unsigned char c = static_cast<unsigned char>(text_[at]);
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') return;  // nothing the reader would see
    std::size_t first = at;
    if (utf8_) {
      while (first > 0 && at - first < kLongestCharacter - 1 && continues_character(text_[first])) --first;
    }
    std::string character = "\"" + shown(text_.substr(first, at + 1 - first), utf8_) + "\"";
    std::size_t line = lines_.number_at(at);
    if (first == at) return add(line, Fault::kPageEndDropsCharacter, {character});
    add(line, Fault::kPageEndBreaksCharacter, {character, "\"" + shown(text_.substr(first, at - first), utf8_) + "\""});
  }

  // Warns of the blocks that no path of keys reaches, once for each block
  // whose parent is reached or missing, counting the blocks below it.
  void check_unreached() {
    if (!top_) return;
    Unreached u;
    for (const AuthorBlock& b : structure_.blocks) {
      std::optional<std::size_t> feed = own_feed(b);
      if (!feed || reach_.reached(*feed) || header_faults_.count(b.header) != 0 || explained(b.code)) continue;
      const BlockRun& r = probe_.run(*feed);
      u.by_code.emplace(b.code, u.blocks.size());
      u.blocks.push_back({&b, r.has_stem ? r.child_prefix : std::string()});
      if (r.has_stem) ++u.parents_of[r.child_prefix];
    }
    std::vector<bool> covered(u.blocks.size(), false);
    for (std::size_t i = 0; i < u.blocks.size(); ++i) {
      if (!has_unreached_parent(u, i)) report_unreached(u, i, covered);
    }
    // Blocks that are each other's parents, with no way in from outside.
    for (std::size_t i = 0; i < u.blocks.size(); ++i) {
      if (!covered[i]) report_unreached(u, i, covered);
    }
  }

  static bool has_unreached_parent(const Unreached& u, std::size_t i) {
    const Unreached::Block& b = u.blocks[i];
    auto it = u.parents_of.find(b.block->code.substr(0, kChildPrefixBytes));
    if (it == u.parents_of.end()) return false;
    bool own = b.child_prefix == it->first;  // a block whose stem makes it its own child
    return it->second > (own ? 1 : 0);
  }

  void report_unreached(const Unreached& u, std::size_t root, std::vector<bool>& covered) {
    std::size_t below = cover_below(u, root, covered) - 1;
    const AuthorBlock& b = *u.blocks[root].block;
    Fault f = below == 0   ? Fault::kUnreachable
              : below == 1 ? Fault::kUnreachableWithOneBelow
                           : Fault::kUnreachableWithBelow;
    add(b.header, f, {quoted(b.code), std::to_string(below)});
  }

  // Marks `i` and every block below it; returns how many were not marked before.
  std::size_t cover_below(const Unreached& u, std::size_t i, std::vector<bool>& covered) {
    std::size_t marked = 0;
    std::vector<std::size_t> stack = {i};
    while (!stack.empty()) {
      std::size_t at = stack.back();
      stack.pop_back();
      if (covered[at]) continue;
      covered[at] = true;
      ++marked;
      const std::string& prefix = u.blocks[at].child_prefix;
      if (prefix.empty()) continue;
      for (auto it = u.by_code.lower_bound(prefix);
           it != u.by_code.end() && it->first.compare(0, prefix.size(), prefix) == 0; ++it) {
        stack.push_back(it->second);
      }
    }
    return marked;
  }

  // Warns of every line that a block shows and that is wider than the screen.
  void check_wide_lines() {
    ShownLines shown(lines_.count() + 2);
    for (const AuthorBlock& b : structure_.blocks) {
      if (std::optional<std::size_t> feed = own_feed(b)) mark_shown(*feed, shown);
    }
    for (const auto& [feed, index] : reach_.indices) mark_shown(feed, shown);
    int depth = 0;
    for (std::size_t n = 1; n <= lines_.count(); ++n) {
      depth += shown.whole[n];
      int width = depth > 0 ? screen_width(lines_.text(n), utf8_, 0) : 0;
      if (shown.title[n]) width = std::max(width, screen_width(title_part(n), utf8_, kFirstColumn));
      if (width > kScreenColumns) add(n, Fault::kWideLine, {std::to_string(width)});
    }
  }

  void mark_shown(std::size_t feed, ShownLines& shown) {
    std::size_t first = feed + kHeaderBytes;
    std::size_t end = std::min(probe_.run(feed).shown_end, text_.size());
    if (first >= end) return;
    std::size_t header = line_of_feed(feed);
    std::size_t last = lines_.number_at(end - 1);
    shown.title[header] = true;
    if (last <= header) return;
    ++shown.whole[header + 1];
    --shown.whole[last + 1];
  }

  std::string_view title_part(std::size_t header) const {
    std::string_view line = lines_.text(header);
    return line.substr(std::min(kHeaderLineCode, line.size()));
  }

  const DocumentBytes& document_;
  std::string_view text_;  // the document up to its end marker
  LineTable lines_;
  Structure structure_;
  Probe probe_;
  CheckOptions options_;
  std::string top_code_;
  std::optional<std::size_t> top_;  // the line feed in front of the top block's header line
  CodeIndex codes_;
  bool utf8_;  // the browser shows the document as UTF-8
  std::vector<Diagnostic> out_;
  std::vector<std::size_t> owners_;  // for each of `out_`, the report it belongs to: itself, or the one a note explains
  std::set<std::size_t> header_faults_;  // header lines with a fault that already says no key reaches them
  std::set<std::size_t> noted_firsts_;
  std::set<std::size_t> checked_children_;
  std::set<std::size_t> shared_children_;        // line feeds of children that parents with the same stem share
  std::set<std::size_t> page_ends_;              // the page ends already checked
  std::vector<std::string> explained_prefixes_;  // child codes whose unreachability another fault explains
  Reach reach_;
};

}  // namespace

CheckResult check_document(const DocumentBytes& document, const CheckOptions& options) {
  return Checker(document, options).run();
}

CheckResult too_big_result() { return {{{1, Fault::kTooBig, {std::to_string(kDocumentSpace)}}}, {}}; }

}  // namespace dotmenu
