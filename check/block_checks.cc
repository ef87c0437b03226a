#include "check/block_checks.h"

#include <set>
#include <string>
#include <string_view>

#include "browser/document.h"
#include "browser/navigation.h"
#include "text/codec.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

// A UTF-8 character takes at most four bytes.
constexpr std::size_t kLongestCharacter = 4;

// A byte that continues a UTF-8 character begun by an earlier byte.

// The line of the up line that the up step of `r` takes, 0 when it takes none.
std::size_t up_line_of(const Source& s, const WalkedBlock& r) {
  return r.up.kind == StepKind::kNone ? 0 : s.line_of_feed(r.up.feed);
}

std::string key_effect(const Source& s, const WalkedBlock& r) {
  if (r.down.kind != StepKind::kCode) return effect_text(Effect::kKeyEndsProgram, {});
  std::string stem = r.down.code.substr(kSearchKeyStem - kSearchKeyCode, kStemBytes);
  return effect_text(Effect::kKeyTakesStem, {quoted(stem), std::to_string(s.line_of_feed(r.down.feed))});
}

std::string up_effect(const Source& s, const WalkedBlock& r) {
  switch (r.up.kind) {
    case StepKind::kNone:
      return effect_text(Effect::kUpEndsProgram, {});
    case StepKind::kTopMarker:
      return effect_text(Effect::kUpEndsAtTopMarker, {std::to_string(up_line_of(s, r))});
    case StepKind::kCode:
      break;
  }
  Effect e = s.find(r.up.code) ? Effect::kUpGoesTo : Effect::kUpGoesToMissing;
  return effect_text(e, {std::to_string(up_line_of(s, r)), quoted(r.up.code)});
}

// The ends of full pages, each checked once for what the page leaves out.
class PageEnds {
 public:
  explicit PageEnds(const Source& source) : s_(source) {}

  // A full page leaves out the byte before the line feed that ends it: with
  // CR LF lines that is the carriage return, and nothing is lost.
  void check(std::size_t at, ReportList& reports) {
    const std::string_view text = s_.text;
    if (at + 1 >= text.size() || text[at + 1] != '\n' || !checked_.insert(at).second) return;
    unsigned char c = static_cast<unsigned char>(text[at]);
    if (c == '\r' || c == '\n' || c == ' ' || c == '\t') return;  // nothing the reader would see
    std::size_t first = at;
    if (s_.utf8) {
      while (first > 0 && at - first < kLongestCharacter - 1 && is_utf8_continuation(static_cast<unsigned char>(text[first]))) --first;
    }
    std::string character = "\"" + shown(text.substr(first, at + 1 - first), s_.utf8) + "\"";
    std::size_t line = s_.lines.number_at(at);
    std::size_t column = s_.lines.column_at(first);
    if (first == at) return reports.add(line, Fault::kPageEndDropsCharacter, {character}, column);
    reports.add(line, Fault::kPageEndBreaksCharacter,
                {character, "\"" + shown(text.substr(first, at - first), s_.utf8) + "\""}, column);
  }

 private:
  const Source& s_;
  std::set<std::size_t> checked_;
};

// The pass over the blocks; what it keeps lives as long as the pass.
class BlockPass {
 public:
  BlockPass(const Source& source, const Walk& walk, const CheckOptions& options)
      : s_(source), walk_(walk), options_(options), page_ends_(source) {}

  Findings run() {
    for (const AuthorBlock& b : s_.structure.blocks) check_block(b);
    return std::move(out_);
  }

 private:
  void check_block(const AuthorBlock& b) {
    if (!b.feed) {
      no_intended_stem(b);
      return out_.reports.add(1, Fault::kNoLineBeforeHeader, {quoted(b.code)});
    }
    const WalkedBlock* run = s_.run_of(b);
    if (run == nullptr) {
      // A code cut short by the end of the document matches nothing.
      if (std::optional<std::size_t> found = s_.find(b.code)) report_hidden(b, *found);
      return;
    }
    check_code_letter(b);
    const WalkedBlock& r = *run;
    if (options_.pages && r.pages > 1) {
      out_.reports.add(b.header, Fault::kLongText, {quoted(b.code), std::to_string(r.pages)});
    }
    // Every page but the last ended at a continue prompt.
    if (r.pages > 1) {
      std::vector<Page> pages = walk_.pages(r);
      for (std::size_t n = 0; n + 1 < pages.size(); ++n) page_ends_.check(pages[n].end, out_.reports);
    }
    check_steps(b, r);
  }

  // `b` is never shown: the search for its code stops at line feed `found` first.
  void report_hidden(const AuthorBlock& b, std::size_t found) {
    no_intended_stem(b);
    out_.explained.headers.insert(b.header);
    std::size_t first = s_.line_of_feed(found);
    const DotLine* d = s_.structure.dot_at(first);
    DotRole role = d != nullptr ? d->role : DotRole::kText;
    if (role == DotRole::kHeader) {
      out_.reports.add(b.header, Fault::kDuplicateCode, {quoted(b.code), std::to_string(first)}, kCodeColumn);
      if (noted_firsts_.insert(first).second) {
        out_.reports.add_note_to_last(first, Fault::kFirstOfCode, {quoted(b.code)}, kCodeColumn);
      }
    } else if (role == DotRole::kText) {
      out_.reports.add(first, Fault::kTextTakenForHeader, {quoted(b.code), std::to_string(b.header)});
    } else {
      out_.reports.add(b.header, Fault::kCodeFoundElsewhere,
                       {quoted(b.code), quoted(b.code.substr(0, 1)), std::to_string(first)}, kCodeColumn);
    }
  }

  void check_code_letter(const AuthorBlock& b) {
    if (b.code[0] == kChoiceLetter) out_.reports.add(b.header, Fault::kCodeBeginsY, {quoted(b.code)}, kCodeColumn);
    if (b.code[0] == kUpLetter) out_.reports.add(b.header, Fault::kCodeBeginsZ, {quoted(b.code)}, kCodeColumn);
    if (b.code[0] == kChoiceLetter || b.code[0] == kUpLetter) out_.explained.headers.insert(b.header);
  }

  // Compares the choice line and the up line that the steps take with the
  // ones the author wrote for `b`.
  void check_steps(const AuthorBlock& b, const WalkedBlock& r) {
    std::size_t choice = r.down.kind == StepKind::kCode ? s_.line_of_feed(r.down.feed) : 0;
    std::size_t up = up_line_of(s_, r);
    bool up_as_meant = b.up != 0 && up == b.up;
    // What a key and z do, z only when it does not take the block's own up line.
    // Only a fault needs the words, so they are made only for one.
    auto keys = [&] { return up_as_meant ? key_effect(s_, r) : key_effect(s_, r) + "; " + up_effect(s_, r); };
    if (b.choice == 0) {
      if (b.up == 0) {
        return out_.reports.add(b.header, Fault::kNoChoiceOrUpLine,
                                {quoted(b.code), key_effect(s_, r), up_effect(s_, r)});
      }
      return out_.reports.add(b.header, Fault::kNoChoiceLine, {quoted(b.code), keys()});
    }
    if (choice != b.choice && !report_choice_taken(b, r, choice, keys())) return;
    if (b.up == 0) return out_.reports.add(b.header, Fault::kNoUpLine, {quoted(b.code), up_effect(s_, r)});
    // The up step scans forward from the end of the text, so the only line
    // before the block's own up line that it can take is a text line.
    if (!up_as_meant && up > b.header && up < b.choice) {
      out_.reports.add(up, Fault::kTextTakenForUp, {quoted(b.code), std::to_string(b.up)});
    }
  }

  // The down step of `b` takes the line `choice`, not the choice line written
  // for it. True when the fault is a text line taken for it, and the up line
  // is still to be checked; a fault at the header says what both steps do.
  bool report_choice_taken(const AuthorBlock& b, const WalkedBlock& r, std::size_t choice, const std::string& keys) {
    no_intended_stem(b);
    if (bare_feed_header(b)) {
      out_.reports.add(b.header, Fault::kBareFeedHeader, {keys}, kAfterCodeColumn);
      return false;
    }
    if (choice <= b.header || choice > b.choice) {
      out_.reports.add(b.header, Fault::kChoiceTakenElsewhere, {std::to_string(b.choice), quoted(b.code), keys});
      return false;
    }
    out_.reports.add(choice, Fault::kTextTakenForChoice,
                     {quoted(b.code), quoted(r.down.code), std::to_string(b.choice)});
    return true;
  }

  // A header line of just "." and the code, ended by a bare line feed, with
  // its choice line right after it.
  bool bare_feed_header(const AuthorBlock& b) const {
    return s_.lines.text(b.header).size() == kDotAndCodeBytes && s_.lines.ending(b.header) == LineEnd::kLf &&
           b.choice == b.header + 1;
  }

  // The children the author meant `b` to have cannot be reached as meant;
  // their own unreachability is not reported again.
  void no_intended_stem(const AuthorBlock& b) {
    if (b.choice != 0) out_.explained.add_stem(s_.lines.text(b.choice).substr(kDotAndLetter, kStemBytes));
  }

  const Source& s_;
  const Walk& walk_;
  const CheckOptions& options_;
  Findings out_;
  std::set<std::size_t> noted_firsts_;  // first definitions already noted
  PageEnds page_ends_;
};

}  // namespace

Findings check_blocks(const Source& source, const Walk& walk, const CheckOptions& options) {
  return BlockPass(source, walk, options).run();
}

}  // namespace dotmenu
