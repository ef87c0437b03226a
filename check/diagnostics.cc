/*
 * Turns a recorded fault into the line a reader sees, FILE:LINE:COLUMN: severity: message. A
 * diagnostic carries only its fault, place and words; the severity and the sentence come from one
 * constant table, looked up when the line is made. A second table holds phrases for what a key or
 * z does. The block checks fill those first and hand the results on as words of a diagnostic, so a
 * message can be filled in two stages. Nothing here changes shared state, so calls may come in any
 * order.
 */
#include "check/diagnostics.h"

#include <cstring>

namespace dotmenu {

namespace {

// One row of the fault table. Rows are found by their fault and not by position, so their order is
// free except for the first, which is also the fallback of the lookup.
struct FaultRule {
  Fault fault;
  Severity severity;
  // The numbers in the text are a contract with the check that reports the fault: {1} takes the
  // first word it passes. Renumbering here means reordering the words there; kNoChoiceOrUpLine,
  // for example, expects the block, then the key's effect, then that of z.
  const char* text;
};

// Each text names what the browser will do; {1}, {2}, ... are the
// diagnostic's words (codes come already quoted).
constexpr FaultRule kFaultRules[] = {
    {Fault::kTooBig, Severity::kError,
     "file too big: a document must be shorter than {1} bytes; dotmenu stops with \"file too big\""},
    {Fault::kNoLineBeforeHeader, Severity::kError,
     "no line stands before this header line, so dotmenu never finds block {1}; begin the file with an empty line"},
    {Fault::kNoTopBlock, Severity::kError,
     "no top block {1}: dotmenu shows \"COULDN'T FIND CODE\" and ends with \"cant find code\""},
    {Fault::kEndMarkerInside, Severity::kError,
     "byte 0x1A ends the document here: dotmenu never reads the {1} bytes after it"},
    {Fault::kMixedLineEnds, Severity::kWarning, "mixed line ends: this line ends with {1}, line 1 with {2}"},
    {Fault::kNoChoiceLine, Severity::kError, "block {1} has no choice line: {2}"},
    {Fault::kNoUpLine, Severity::kError, "block {1} has no up line: {2}"},
    {Fault::kNoChoiceOrUpLine, Severity::kError, "block {1} has no choice line and no up line: {2}; {3}"},
    {Fault::kChoiceTakenElsewhere, Severity::kError,
     "dotmenu does not take line {1} for the choice line of block {2}: {3}"},
    {Fault::kDuplicateCode, Severity::kError,
     "block {1} is defined again here and never shown: dotmenu always shows the one at line {2}"},
    {Fault::kFirstOfCode, Severity::kNote, "block {1} is first defined here; this is the one dotmenu shows"},
    {Fault::kCodeBeginsY, Severity::kError,
     "code {1} begins with \"y\": the scans also take this header line for a choice line"},
    {Fault::kCodeBeginsZ, Severity::kError,
     "code {1} begins with \"z\": the scans also take this header line for an up line"},
    {Fault::kCodeFoundElsewhere, Severity::kError,
     "code {1} begins with {2}: the search for it stops at line {3}, so this block is never shown"},
    {Fault::kShortStem, Severity::kError,
     "stem {1} is shorter than three bytes: the line end goes into every child's code, which begins {2}"},
    {Fault::kShortUpCode, Severity::kError,
     "code {1} is shorter than five bytes: the line end goes into it, and z looks for block {2}"},
    {Fault::kTextTakenForChoice, Severity::kError,
     "this text line begins \".y\": the scans take it for the choice line of block {1}, so the text ends here and "
     "every child's code begins {2}; the choice line at line {3} is never read"},
    {Fault::kTextTakenForUp, Severity::kError,
     "this text line begins \".z\" just before the choice line: z in block {1} takes it for the up line; "
     "the up line at line {2} is never read"},
    {Fault::kTextTakenForHeader, Severity::kError,
     "this text line begins with the code {1}: the search takes it for a header line, so the block at line {2} is "
     "never shown"},
    {Fault::kUpNamesMissingBlock, Severity::kError,
     "up line names block {1}, which is not in the document: z shows \"COULDN'T FIND CODE\", then the top block"},
    {Fault::kUnreachable, Severity::kWarning, "block {1} is not reached by any path of keys from the top block"},
    {Fault::kUnreachableWithOneBelow, Severity::kWarning,
     "block {1} is not reached by any path of keys from the top block, nor is the block below it"},
    {Fault::kUnreachableWithBelow, Severity::kWarning,
     "block {1} is not reached by any path of keys from the top block, nor are the {2} blocks below it"},
    {Fault::kNoKeySelects, Severity::kError, "no key selects block {1} from block {2}: {3}"},
    {Fault::kSelectedByTwoKeys, Severity::kNote,
     "block {1} is selected from block {2} only by typing ? twice: the first ? shows the code"},
    {Fault::kRowKeySelectsNothing, Severity::kWarning,
     "row offers key {1}, but no block has the code {2}: the key shows \"COULDN'T FIND CODE\", then this block "
     "again"},
    {Fault::kBareFeedHeader, Severity::kError,
     "the header line ends with a bare line feed right after the code and the choice line follows at once, so "
     "dotmenu does not see that choice line: {1}"},
    {Fault::kWideLine, Severity::kWarning, "line is {1} columns wide: the 80-column screen wraps it"},
    {Fault::kLongText, Severity::kNote,
     "the text of block {1} fills {2} pages: dotmenu shows it a page at a time, with \"type return to continue\" "
     "between"},
    {Fault::kSharedStem, Severity::kWarning,
     "block {1} has the same stem {2} as block {3}, so keys in both select the same children, and z in each child "
     "leads to one block only: {4}"},
    {Fault::kSharedStemFirst, Severity::kNote, "block {1} has the stem {2} first; block {3} at line {4} has it too"},
    {Fault::kUpLeadsElsewhere, Severity::kNote,
     "z in block {1} goes to block {2}, not back to block {3}, whose key {4} leads here"},
    {Fault::kPageEndDropsCharacter, Severity::kWarning,
     "this line ends a full page, where dotmenu leaves out the byte before the line feed: at the foot of the page "
     "its last character {1} is missing; end the lines with carriage return and line feed, so that this byte is the "
     "carriage return"},
    {Fault::kPageEndBreaksCharacter, Severity::kWarning,
     "this line ends a full page, where dotmenu leaves out the byte before the line feed: at the foot of the page "
     "its last character {1} shows broken, as {2}; end the lines with carriage return and line feed, so that this "
     "byte is the carriage return"},
};

struct EffectRule {
  Effect effect;
  const char* text;
};

// These are fragments, with no capital or full stop, because they end up after a colon inside a
// fault's text, and two of them may be joined with "; ".
constexpr EffectRule kEffectRules[] = {
    {Effect::kKeyTakesStem, "a key typed in it takes the stem {1} of line {2}"},
    {Effect::kKeyEndsProgram, "a key typed in it ends dotmenu with \"cant find .y code\""},
    {Effect::kUpGoesTo, "z takes the up line of line {1} and goes to block {2}"},
    {Effect::kUpGoesToMissing, "z takes the up line of line {1}, whose block {2} does not exist"},
    {Effect::kUpEndsAtTopMarker, "z takes the top marker of line {1} and ends dotmenu"},
    {Effect::kUpEndsProgram, "z ends dotmenu with \"cant find code\""},
};

// Indexed by the numeric value of Severity, so the order must follow the enumerators and a new
// severity needs its name here.
constexpr const char* kSeverityNames[] = {"error", "warning", "note"};

// The reference points into the constant table, so it stays valid for the whole run.
const FaultRule& rule_of(Fault fault) {
  for (const FaultRule& r : kFaultRules) {
    if (r.fault == fault) return r;
  }
  return kFaultRules[0];  // every fault has a row; the tests cover each
}

// Appends `text` to `out` with args[n - 1] in place of each "{n}".
void fill_into(std::string& out, const char* text, const std::vector<std::string>& args) {
  const char* run = text;  // the first byte not yet appended
  // The search goes on in the template and never in `out`, so a brace inside an inserted word is
  // left as it is.
  for (const char* p = std::strchr(text, '{'); p != nullptr; p = std::strchr(p + 1, '{')) {
    // Only one digit from 1 to 9 between braces counts; "{0}" and "{10}" stay as plain text. The
    // tests run left to right, so a "{" at the very end stops at the terminating zero before p[2]
    // is read.
    if (p[1] < '1' || p[1] > '9' || p[2] != '}') continue;
    out.append(run, p);
    std::size_t n = static_cast<std::size_t>(p[1] - '1');
    // A placeholder without a word vanishes: with two words, "{3}" gives n = 2 and adds nothing.
    if (n < args.size()) out += args[n];
    // Moves to the closing brace. For "stem {1} of", "stem " and the first word are now in `out`,
    // and `run` starts again at " of".
    p += 2;
    run = p + 1;
  }
  // Adds what follows the last placeholder, or the whole text when it has none.
  out.append(run);
}

std::string fill(const char* text, const std::vector<std::string>& args) {
  std::string out;
  fill_into(out, text, args);
  return out;
}

}  // namespace

Severity severity_of(Fault fault) { return rule_of(fault).severity; }

const char* severity_name(Severity severity) { return kSeverityNames[static_cast<int>(severity)]; }

std::string effect_text(Effect effect, const std::vector<std::string>& args) {
  for (const EffectRule& r : kEffectRules) {
    if (r.effect == effect) return fill(r.text, args);
  }
  // An effect without a row gives empty text, unlike a fault, which falls back to a row.
  return "";
}

// Adds to what `out` already holds, so many reports can be gathered in one string. No line feed is
// written at the end, and `file` goes in unchanged, so any escaping must come before.
void append_diagnostic(std::string& out, const std::string& file, const Diagnostic& d) {
  // One lookup serves both the severity and the text.
  const FaultRule& r = rule_of(d.fault);
  out += file;
  out += ':';
  out += std::to_string(d.line);
  out += ':';
  out += std::to_string(d.column);
  out += ": ";
  out += severity_name(r.severity);
  out += ": ";
  fill_into(out, r.text, d.args);
}

std::string format_diagnostic(const std::string& file, const Diagnostic& d) {
  std::string out;
  append_diagnostic(out, file, d);
  return out;
}

}  // namespace dotmenu
