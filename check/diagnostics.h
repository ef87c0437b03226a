// What the checker reports: every fault it knows, with its severity and the
// text that says what the browser will do, kept as one table.
#ifndef DOTMENU_CHECK_DIAGNOSTICS_H_
#define DOTMENU_CHECK_DIAGNOSTICS_H_

#include <cstddef>
#include <string>
#include <vector>

namespace dotmenu {

/// How bad a fault is: an error makes the check fail, a warning or a note does not.
enum class Severity { kError, kWarning, kNote };

/// Every fault the checker reports; the table in diagnostics.cc gives each its severity and text.
enum class Fault {
  kTooBig,
  kNoLineBeforeHeader,
  kNoTopBlock,
  kEndMarkerInside,
  kMixedLineEnds,
  kNoChoiceLine,
  kNoUpLine,
  kNoChoiceOrUpLine,
  kChoiceTakenElsewhere,
  kDuplicateCode,
  kFirstOfCode,
  kCodeBeginsY,
  kCodeBeginsZ,
  kCodeFoundElsewhere,
  kShortStem,
  kShortUpCode,
  kTextTakenForChoice,
  kTextTakenForUp,
  kTextTakenForHeader,
  kUpNamesMissingBlock,
  kUnreachable,
  kUnreachableWithOneBelow,
  kUnreachableWithBelow,
  kNoKeySelects,
  kSelectedByTwoKeys,
  kRowKeySelectsNothing,
  kBareFeedHeader,
  kWideLine,
  kLongText,
  kSharedStem,
  kSharedStemFirst,
  kUpLeadsElsewhere,
  kPageEndDropsCharacter,
  kPageEndBreaksCharacter,
};

/// What a step leads to, as part of a fault's text; the table in diagnostics.cc gives each its words.
enum class Effect {
  kKeyTakesStem,
  kKeyEndsProgram,
  kUpGoesTo,
  kUpGoesToMissing,
  kUpEndsAtTopMarker,
  kUpEndsProgram,
};

/// One report: a fault at a place in a line, with the words that fill its text.
struct Diagnostic {
  std::size_t line;               ///< counted by line feeds, from 1
  Fault fault;                    ///< what is wrong
  std::vector<std::string> args;  ///< fill {1}, {2}, ... of the fault's text
  std::size_t column = 1;         ///< the fault's first byte in its line, counted in bytes from 1
};

/// The severity of `fault`.
Severity severity_of(Fault fault);

/// The words for `effect`, with `args` in place of {1}, {2}, ...
std::string effect_text(Effect effect, const std::vector<std::string>& args);

/// The word of `severity`: "error", "warning" or "note".
const char* severity_name(Severity severity);

/// "FILE:LINE:COLUMN: error: TEXT" (or "warning:", "note:") for `d` in the file `file`.
std::string format_diagnostic(const std::string& file, const Diagnostic& d);
/// The same line, without its line feed, appended to `out`.
void append_diagnostic(std::string& out, const std::string& file, const Diagnostic& d);

}  // namespace dotmenu

#endif  // DOTMENU_CHECK_DIAGNOSTICS_H_
