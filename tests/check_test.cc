// The built dotmenu-check from outside: documents with known faults in,
// the exact reports and the exit status out; its tree against what the
// browser itself reaches; its drawing, manual pages and install.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "browser/document.h"
#include "release/version.h"
#include "support/binary_run.h"
#include "support/documents.h"
#include "support/run_browser.h"
#include "support/sanitizers.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

// The root of the source tree, a string the build defines. Tests that use it as working directory
// name their files as "examples/...", and the reports repeat the name just as it was given, so the
// wanted text does not depend on where the tree lies.
const std::string kSource = DOTMENU_SOURCE_DIR;

// The first element of argv is the program's own name, so the binary's path is put there before
// `args`. `cwd` decides how relative file names resolve, and `input` becomes standard input, which
// matters only to the cases that pass "-".
ProcessResult run_check(const std::vector<std::string>& args, const std::string& cwd = "",
                        const std::string& input = "") {
  std::vector<std::string> argv = {DOTMENU_CHECK_BINARY};
  argv.insert(argv.end(), args.begin(), args.end());
  return run_program(DOTMENU_CHECK_BINARY, argv, input, cwd);
}

// Checks `doc` as the file doc.txt, with `flags` before the name.
ProcessResult check_doc(const std::string& doc, std::vector<std::string> flags = {}) {
  // The directory must outlive the run, which it does: run_check returns only once it holds the
  // finished result, and `dir` is destroyed after that.
  TempDir dir;
  dir.write("doc.txt", doc);
  // The bare name, with `dir` as working directory, makes every report begin "doc.txt:" whatever
  // the temporary path is. Without that the wanted texts could not be written as constants.
  flags.push_back("doc.txt");
  return run_check(flags, dir.path());
}

// Runs `command` through the shell, for the tools the checks pipe into.
ProcessResult shell(const std::string& command, const std::string& input = "") {
  // The command text goes to the shell as it stands, with no quoting added, so a caller must quote
  // a path that could hold blanks. The status that comes back is the shell's, which for a pipeline
  // is that of its last command.
  return run_program("/bin/sh", {"sh", "-c", command}, input);
}

// `command -v` succeeds only when the shell can resolve the name. Tests that lean on outside tools
// ask this first and skip themselves on machines that lack the tool, in place of failing.
bool have_program(const std::string& name) { return shell("command -v " + name + " >/dev/null").status == 0; }

// A top block whose key a leads to atopa and key b to atopb, then `rest`.
const std::string kTop = "\n.aaaaa Top\na one\nb two\n.ytop\n.zzz\n";
const std::string kA = ".atopa One\ntext\n.yone\n.zaaaaa\n";
// This block also serves as the one that a faulty block before it runs into. When a block lacks
// its own choice or up line, the wanted report quotes the stem "two" or the up line to "aaaaa"
// from here.
const std::string kB = ".atopb Two\ntext\n.ytwo\n.zaaaaa\n";

// The stem of the `i`th block of a generated document: three bytes, all
// different for the first 226,981.
std::string stem_of(std::size_t i) {
  // The alphabet leaves out the dot, so no stem can bring a ".y" or ".z" into a header line, and
  // it leaves out "?" and the backslash, which the browser treats as commands.
  const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZbcdefghijklmnopqrstuvw!#$%&'()*+,-/:;<=>@[]^_`{|}~";
  std::size_t n = digits.size();
  // The index written in base n, highest digit first, each digit looked up in the alphabet. Index
  // 0 gives "000", 1 gives "001" and n gives "010". The last `% n` on the first digit keeps the
  // lookup in range for large indexes, at the price of stems that repeat once all three digits
  // have run through.
  return {digits[i / n / n % n], digits[i % (n * n) / n], digits[i % n]};
}

// A top block and `n` blocks below it, each the one child (key x) of the one before.
std::string chain(std::size_t n) {
  // The top block's stem is the stem of block 0, so key x in it selects the first block of the
  // chain.
  std::string doc = "\n.aaaaa Top\n.y" + stem_of(0) + "\n.zzz\n";
  for (std::size_t i = 0; i < n; ++i) {
    // The up line has to name the parent's full five-byte code. For block 0 that is the top block,
    // for every later one the code built from the stem before it.
    std::string up = i == 0 ? "aaaaa" : "a" + stem_of(i - 1) + "x";
    // Block 1, for example, becomes the lines ".a001x Block 1", ".y002" and ".za000x". The stem of
    // the last block has no block to lead to, which is how the chain ends.
    doc += ".a" + stem_of(i) + "x Block " + std::to_string(i) + "\n.y" + stem_of(i + 1) + "\n.z" + up + "\n";
  }
  return doc;
}

// A block of `n` text lines after its header line.
std::string long_block(const std::string& header, int n, const std::string& tail) {
  std::string s = header + "\n";
  for (int i = 1; i <= n; ++i) s += "line " + std::to_string(i) + "\n";
  return s + tail;
}

// One document and all that the program must say about it. `want` leaves out the closing count,
// which the test derives from it. `status` is 1 when at least one report is an error, and 0 when
// there are only warnings and notes or nothing at all.
struct Case {
  std::string doc;
  std::vector<std::string> flags;
  std::string want;  // every report line, each ended by a line feed
  int status;
  // Shown by SCOPED_TRACE when the case fails, since the cases share one loop and one set of
  // source lines.
  const char* why;
};

// The line that follows `reports`, counted from their severities: none when
// there are no reports.
std::string summary_after(const std::string& reports) {
  // Matches the start of a report: a name, line, column and severity. The match ends before the
  // report's own line feed, so that line feed is still there to open the next match. A severity
  // word inside a message does not count unless a line and a column stand before it.
  const std::regex report("(^|\n)[^\n]*:[0-9]+:[0-9]+: (error|warning|note): ");
  std::map<std::string, int> count;
  for (auto m = std::sregex_iterator(reports.begin(), reports.end(), report); m != std::sregex_iterator(); ++m) {
    ++count[(*m)[2]];
  }
  // A run without reports writes nothing at all to standard error, not a count of zeros.
  if (count.empty()) return "";
  auto counted = [&](const std::string& word) {
    // Looking up a severity that did not occur adds it with a count of zero, so all three words
    // can be printed. A single warning gives "0 errors, 1 warning, 0 notes": only the count 1
    // takes the singular.
    int n = count[word];
    return std::to_string(n) + " " + word + (n == 1 ? "" : "s");
  };
  return counted("error") + ", " + counted("warning") + ", " + counted("note") + "\n";
}

// The whole of standard error is compared, not searched, so a report too many, a changed position
// or another order fails the case just as a lost report does. Most faulty documents differ from a
// well-formed one in one place, which shows that a fault does not set off further reports about
// its consequences.
TEST(Check, EachFaultIsReportedAtItsLineAndNothingElse) {
  // One column more than the screen holds. Widths count screen columns while the position in a
  // report counts along the line, and the two can differ: ten tabs reach column 80, the x after
  // them makes 81, yet it is reported at position 11 because it is the eleventh character.
  const std::string x81(81, 'x');
  const Case cases[] = {
      {crlf(kTop + kA + kB), {}, "", 0, "a well-formed document"},
      {kTop + kA + kB, {}, "", 0, "the same with bare line feeds"},
      {crlf(".aaaaa Top\n.ytop\n.zzz\n" + kA),
       {},
       "doc.txt:1:1: error: no line stands before this header line, so dotmenu never finds block \"aaaaa\"; begin the "
       "file with an empty line\n",
       1,
       "the top block on the first line"},
      {crlf(".abcde First\n.yabc\n.zaaaaa\n" + kTop),
       {},
       "doc.txt:1:1: error: no line stands before this header line, so dotmenu never finds block \"abcde\"; begin the "
       "file with an empty line\n",
       1,
       "another block on the first line"},
      {crlf("\n.abcde Top\n.ytop\n.zzz\n" + kA),
       {},
       "doc.txt:1:1: error: no top block \"aaaaa\": dotmenu shows \"COULDN'T FIND CODE\" and ends with \"cant find "
       "code\"\n",
       1,
       "no top block; atopa's up line to it is not reported again"},
      {"",
       {},
       "doc.txt:1:1: error: no top block \"aaaaa\": dotmenu shows \"COULDN'T FIND CODE\" and ends with \"cant find "
       "code\"\n",
       1,
       "an empty file"},
      {crlf(kTop + kA) + "\x1a" + crlf(kB),
       {},
       "doc.txt:11:1: error: byte 0x1A ends the document here: dotmenu never reads the 34 bytes after it\n",
       1,
       "a 0x1A between blocks"},
      {crlf(kTop + kA + kB) + "\x1a\x1a", {}, "", 0, "an end-of-file mark that hides nothing"},
      {crlf(kTop + kA) + kB,
       {},
       "doc.txt:11:11: warning: mixed line ends: this line ends with a bare line feed, line 1 with carriage return and "
       "line feed\n",
       0,
       "CR LF, then bare line feeds"},
      {crlf(kTop + ".atopa One\ntext\n.zaaaaa\n" + kB),
       {},
       "doc.txt:7:1: error: block \"atopa\" has no choice line: a key typed in it takes the stem \"two\" of line 12; z "
       "takes the up line of line 13 and goes to block \"aaaaa\"\n",
       1,
       "no choice line, a block follows"},
      {crlf(kTop + kB + ".atopa One\ntext\n.zaaaaa\n"),
       {},
       "doc.txt:11:1: error: block \"atopa\" has no choice line: a key typed in it ends dotmenu with \"cant find .y "
       "code\"; z ends dotmenu with \"cant find code\"\n",
       1,
       "no choice line in the last block"},
      {crlf(kTop + ".atopa One\ntext\n.yone\n" + kB),
       {},
       "doc.txt:7:1: error: block \"atopa\" has no up line: z takes the up line of line 13 and goes to block "
       "\"aaaaa\"\n",
       1,
       "no up line, a block follows"},
      {crlf(kTop + kB + ".atopa One\ntext\n.yone\n"),
       {},
       "doc.txt:11:1: error: block \"atopa\" has no up line: z ends dotmenu with \"cant find code\"\n",
       1,
       "no up line in the last block"},
      {crlf(kTop + ".atopa One\ntext\n.yone\n.atopb Two\ntext\n.ytwo\n.zzz\n"),
       {},
       "doc.txt:7:1: error: block \"atopa\" has no up line: z takes the top marker of line 13 and ends dotmenu\n",
       1,
       "no up line, and the next up line is a top marker: the line the step read, though it ends dotmenu"},
      {crlf(kTop + ".atopa One\ntext\n" + kB),
       {},
       "doc.txt:7:1: error: block \"atopa\" has no choice line and no up line: a key typed in it takes the stem "
       "\"two\" of line 11; z takes the up line of line 12 and goes to block \"aaaaa\"\n",
       1,
       "neither line"},
      {crlf(kTop + kA + kB + ".atopa Again\ntext\n.yagn\n.zaaaaa\n"),
       {},
       "doc.txt:15:2: error: block \"atopa\" is defined again here and never shown: dotmenu always shows the one at "
       "line 7\ndoc.txt:7:2: note: block \"atopa\" is first defined here; this is the one dotmenu shows\n",
       1,
       "a code twice: the error at the later one, then a note at the first"},
      {crlf(kTop + kA + ".ytopb Why\ntext\n.yyyy\n.zaaaaa\n"),
       {},
       "doc.txt:11:2: error: code \"ytopb\" begins with \"y\": the scans also take this header line for a choice "
       "line\n",
       1,
       "a code beginning with y"},
      {crlf(kTop + kA + ".zfoo1 Zed\ntext\n.yzed\n.zaaaaa\n"),
       {},
       "doc.txt:11:2: error: code \"zfoo1\" begins with \"z\": the scans also take this header line for an up line\n",
       1,
       "a code beginning with z"},
      {crlf(kTop + ".atopa One\ntext\n.yone\n.zatopb\n" + kB + ".zatop Zed\ntext\n.yzat\n.zaaaaa\n"),
       {},
       "doc.txt:10:3: note: z in block \"atopa\" goes to block \"atopb\", not back to block \"aaaaa\", whose key \"a\" "
       "leads here\ndoc.txt:15:2: error: code \"zatop\" begins with \"z\": the search for it stops at line 10, so this "
       "block is never shown\n",
       1,
       "a z code that an up line holds first (and that up line leads to a sibling)"},
      {crlf("\n.aaaaa Top\n.yto\n.zzz\n"),
       {},
       "doc.txt:3:3: error: stem \"to\" is shorter than three bytes: the line end goes into every child's code, which "
       "begins \"ato\\r\"\n",
       1,
       "a stem of two bytes"},
      {crlf(kTop + ".atopa One\ntext\n.yone\n.zaaaa\n" + kB),
       {},
       "doc.txt:10:3: error: code \"aaaa\" is shorter than five bytes: the line end goes into it, and z looks for "
       "block \"aaaa\\r\"\n",
       1,
       "an up line's code of four bytes"},
      {crlf(kTop + ".atopa One\ntext\n.yes it is\nmore\n.yone\n.zaaaaa\n" + kB),
       {},
       "doc.txt:9:1: error: this text line begins \".y\": the scans take it for the choice line of block \"atopa\", so "
       "the text ends here and every child's code begins \"aes \"; the choice line at line 11 is never read\n",
       1,
       "a text line taken for the choice line"},
      {crlf(kTop + ".atopa One\ntext\n.z\n.yone\n.zaaaaa\n" + kB),
       {},
       "doc.txt:9:1: error: this text line begins \".z\" just before the choice line: z in block \"atopa\" takes it "
       "for the up line; the up line at line 11 is never read\n",
       1,
       "a text line taken for the up line"},
      {crlf(kTop + ".atopa One\n.zone is far from the choice line\nmore text\n.yone\n.zaaaaa\n" + kB),
       {},
       "",
       0,
       "a text line beginning .z out of the up step's reach"},
      {crlf(kTop + ".atopa One\n.atopb is text here\n.yone\n.zaaaaa\n" + kB),
       {},
       "doc.txt:8:1: error: this text line begins with the code \"atopb\": the search takes it for a header line, so "
       "the block at line 11 is never shown\n",
       1,
       "a text line taken for a later block's header"},
      {crlf(kTop + ".atopa One\n...and so on\n.yone\n.zaaaaa\n" + kB),
       {},
       "",
       0,
       "a text line beginning with dots that nothing looks for"},
      {crlf(kTop + ".atopa One\ntext\n.yone\n.zatopx\n" + kB),
       {},
       "doc.txt:10:3: error: up line names block \"atopx\", which is not in the document: z shows \"COULDN'T FIND "
       "CODE\", then the top block\n",
       1,
       "an up line to a missing block"},
      {crlf(kTop + kA + kB + ".aothr Orphan\ntext\n.yoth\n.zaaaaa\n"),
       {},
       "doc.txt:15:1: warning: block \"aothr\" is not reached by any path of keys from the top block\n",
       0,
       "a block no key reaches"},
      {crlf(kTop + kA + kB + ".aothr Orphan\ntext\n.yoth\n.zaaaaa\n.aotha Below\ntext\n.yob1\n.zaothr\n"),
       {},
       "doc.txt:15:1: warning: block \"aothr\" is not reached by any path of keys from the top block, nor is the block "
       "below it\n",
       0,
       "an unreached block with a child"},
      {crlf(kTop + kA + kB +
            ".aothr Orphan\ntext\n.yoth\n.zaaaaa\n.aotha Below\ntext\n.yob1\n.zaothr\n.aoob1a "
            "Deeper\ntext\n.yob2\n.zaotha\n"),
       {},
       "doc.txt:15:1: warning: block \"aothr\" is not reached by any path of keys from the top block, nor is the block "
       "below it\ndoc.txt:23:1: warning: block \"aoob1\" is not reached by any path of keys from the top block\n",
       0,
       "a mistyped grandchild is a root of its own"},
      {crlf(kTop + kA + kB +
            ".aothr Orphan\ntext\n.yoth\n.zaaaaa\n.aotha Below\ntext\n.yob1\n.zaothr\n.aob1a "
            "Deeper\ntext\n.yob2\n.zaotha\n"),
       {},
       "doc.txt:15:1: warning: block \"aothr\" is not reached by any path of keys from the top block, nor are the 2 "
       "blocks below it\n",
       0,
       "an unreached subtree, reported once at its root"},
      {crlf(kTop + kA + ".atopz Zee\ntext\n.ytpz\n.zaaaaa\n"),
       {},
       "doc.txt:11:6: error: no key selects block \"atopz\" from block \"aaaaa\": \"z\" is the up key\n",
       1,
       "a child ending in the up key"},
      {crlf(kTop + kA + ".atop. Dot\ntext\n.ytpd\n.zaaaaa\n"),
       {},
       "doc.txt:11:6: error: no key selects block \"atop.\" from block \"aaaaa\": \".\" ends dotmenu\n",
       1,
       "a child ending in the quit key"},
      {crlf(kTop + kA + ".atop\\ Help\ntext\n.ytph\n.zaaaaa\n"),
       {},
       "doc.txt:11:6: error: no key selects block \"atop\\\\\" from block \"aaaaa\": \"\\\" shows the help screen\n",
       1,
       "a child ending in the help key"},
      {crlf(kTop + kA + ".atop\x1b Esc\ntext\n.ytpe\n.zaaaaa\n"),
       {},
       "doc.txt:11:6: error: no key selects block \"atop\\x1b\" from block \"aaaaa\": Escape ends dotmenu\n",
       1,
       "a child ending in Escape, escaped in the report"},
      {crlf("\n.aaaaa Top\n  a  One\n  b  Two\n  c  Three\n.ytop\n.zzz\n" + kA + kB),
       {},
       "doc.txt:5:3: warning: row offers key \"c\", but no block has the code \"atopc\": the key shows \"COULDN'T "
       "FIND CODE\", then this block again\n",
       0,
       "a choice row whose key selects no block"},
      {crlf("\n.aaaaa Top\n  a  One       b  Two\n  c  Three     d  Four\n  e      Five\n.ytop\n.zzz\n" + kA + kB),
       {},
       "doc.txt:4:3: warning: row offers key \"c\", but no block has the code \"atopc\": the key shows \"COULDN'T "
       "FIND CODE\", then this block again\ndoc.txt:4:16: warning: row offers key \"d\", but no block has the code "
       "\"atopd\": the key shows \"COULDN'T FIND CODE\", then this block again\n",
       0,
       "a row of two columns offers two keys, each judged alone; a row of other blanks is no choice row"},
      {crlf("\n.aaaaa Top\nA sentence that begins with a letter.\n  a  One\n  b  Two\nI think so.\n  x, y and z\n"
            ".ytop\n.zzz\n" + kA + kB),
       {},
       "",
       0,
       "prose that begins with a letter and a blank is written otherwise than the choice rows"},
      {crlf("\n.aaaaa Top\na page at a time, the first\nb is for the second\nI think so.\nc d e\n.ytop\n.zzz\n" + kA +
            kB),
       {},
       "",
       0,
       "lines that begin with a key and one space, not indented, are prose, even when the key selects a child"},
      {crlf("\n.aaaaa Top\n  q  Nothing\n  r  Nothing\n.ytop\n.zzz\n" + kA + kB),
       {},
       "",
       0,
       "rows of a block where no row's key selects a child"},
      {crlf("\n.aaaaa Top\n.y\n.zzz\n.a\n.zaaaaa\n"),
       {},
       "doc.txt:3:3: error: stem \"\" is shorter than three bytes: the line end goes into every child's code, which "
       "begins \"a\\r\\n.\"\ndoc.txt:5:1: error: block \"a\\r\\n.z\" has no choice line: a key typed in it ends "
       "dotmenu with \"cant find .y code\"; z ends dotmenu with \"cant find code\"\ndoc.txt:5:1: error: no key selects "
       "block \"a\\r\\n.z\" from block \"aaaaa\": \"z\" is the up key\n",
       1,
       "a child's key on the line after its header: the report points at the header line's dot"},
      {crlf(kTop + kA + ".atop? Q\ntext\n.ytpq\n.zaaaaa\n"),
       {},
       "doc.txt:11:6: note: block \"atop?\" is selected from block \"aaaaa\" only by typing ? twice: the first ? shows "
       "the code\n",
       0,
       "a child ending in ?"},
      {"\n.aaaaa Top\na one\n.ytop\n.zzz\n.atopa\n.yone\n.zaaaaa\n",
       {},
       "doc.txt:6:7: error: the header line ends with a bare line feed right after the code and the choice line "
       "follows at once, so dotmenu does not see that choice line: a key typed in it ends dotmenu with \"cant find .y "
       "code\"; z ends dotmenu with \"cant find code\"\n",
       1,
       "an empty block with bare line feeds"},
      {crlf("\n.aaaaa Top\na one\n.ytop\n.zzz\n.atopa\n.yone\n.zaaaaa\n"),
       {},
       "",
       0,
       "the same empty block with CR LF works"},
      {"\n.aaaaa Top\na one\n.ytop\n.zzz\n.atopa\ntext\n.yone\n.zaaaaa\n",
       {},
       "",
       0,
       "a bare line feed block with one line of text works"},
      {"\n.aaaaa T\n.ytop\n.zzz\n.atop\n.yone\n.zaaaaa\n" + kB,
       {},
       "doc.txt:5:1: error: dotmenu does not take line 6 for the choice line of block \"atop\\n\": a key typed in it "
       "takes the stem \"two\" of line 10; z takes the up line of line 11 and goes to block \"aaaaa\"\n",
       1,
       "a header code of four bytes, where the line end is the fifth"},
      {crlf(kTop + ".atopa One\n" + x81 + "\n" + std::string(80, 'y') + "\n.yone\n.zaaaaa\n" + kB),
       {},
       "doc.txt:8:81: warning: line is 81 columns wide: the 80-column screen wraps it\n",
       0,
       "81 columns wrap, 80 do not"},
      {crlf(kTop + ".atopa " + std::string(78, 't') + "\n.yone\n.zaaaaa\n.atopb " + std::string(79, 't') +
            "\n.ytwo\n.zaaaaa\n"),
       {},
       "doc.txt:10:86: warning: line is 81 columns wide: the 80-column screen wraps it\n",
       0,
       "a title starts in column 1"},
      {crlf(kTop + ".atopa One\n" + std::string(10, '\t') + "x\n.yone\n.zaaaaa\n" + kB),
       {},
       "doc.txt:8:11: warning: line is 81 columns wide: the 80-column screen wraps it\n",
       0,
       "a tab goes on to the next multiple of 8"},
      {crlf(kTop + kA + ".atopb Long\n" + x81 + "\n.ytwo\n.zaaaaa\n") + "\x1a" + crlf(".atopc " + x81 + "\n"),
       {},
       "doc.txt:12:81: warning: line is 81 columns wide: the 80-column screen wraps it\ndoc.txt:15:1: error: byte 0x1A "
       "ends the document here: dotmenu never reads the 90 bytes after it\n",
       1,
       "lines behind the end are not measured"},
      {crlf(kTop + long_block(".atopa One", 23, ".yone\n.zaaaaa\n") + kB),
       {"--pages"},
       "",
       0,
       "23 lines fit on one page"},
      {crlf(kTop + long_block(".atopa One", 24, ".yone\n.zaaaaa\n") + kB),
       {"--pages"},
       "doc.txt:7:1: note: the text of block \"atopa\" fills 2 pages: dotmenu shows it a page at a time, with \"type "
       "return to continue\" between\n",
       0,
       "24 lines take two pages"},
      {crlf(kTop + long_block(".atopa One", 24, ".yone\n.zaaaaa\n") + kB),
       {},
       "",
       0,
       "pages are noted only when asked for"},
      {kTop + ".atopa One\ntext\n.yabc\n.zaaaaa\n.atopb Two\ntext\n.yabc\n.zaaaaa\n" +
           ".aabcx Shared\ntext\n.yxxx\n.zatopa\n",
       {},
       "doc.txt:13:3: warning: block \"atopb\" has the same stem \"abc\" as block \"atopa\", so keys in both select "
       "the same children, and z in each child leads to one block only: \"aabcx\" (key x; z goes to block "
       "\"atopa\")\ndoc.txt:9:3: note: block \"atopa\" has the stem \"abc\" first; block \"atopb\" at line 13 has it "
       "too\n",
       0,
       "a stem shared by two parents: the warning at the later choice line, then the note at the first; the child's up "
       "line, which leads back to one of them only, is not noted again"},
      {kTop +
           ".atopa One\n.yabc\n.zaaaaa\n.atopb Two\n.yabc\n.zaaaaa\n.aabc1 A\n.yc1c\n.zatopa\n.aabc2 B\n.yc2c\n.zzz\n"
           ".aabc3 C\n.yc3c\n.zaaaaa\n.aabc4 D\n.yc4c\n.zamiss\n.aabc5 E\n.yc5c\n.zatopb\n.aabcz Up\n.yczc\n.zatopb\n"
           ".atopc Three\n.yabc\n.zaaaaa\n",
       {},
       "doc.txt:11:3: warning: block \"atopb\" has the same stem \"abc\" as block \"atopa\", so keys in both select "
       "the same children, and z in each child leads to one block only: \"aabc1\" (key 1; z goes to block \"atopa\"), "
       "\"aabc2\" (key 2; z ends dotmenu), \"aabc3\" (key 3; z goes to block \"aaaaa\"), \"aabc4\" (key 4; z looks "
       "for the missing block \"amiss\"), and 1 more\ndoc.txt:8:3: note: block \"atopa\" has the stem \"abc\" first; "
       "block \"atopb\" at line 11 has it too\ndoc.txt:24:3: error: up line names block \"amiss\", which is not in the "
       "document: z shows \"COULDN'T FIND CODE\", then the top block\ndoc.txt:28:6: error: no key selects block "
       "\"aabcz\" from block \"atopa\": \"z\" is the up key\ndoc.txt:32:3: warning: block \"atopc\" has the same stem "
       "\"abc\" as block \"atopa\", so keys in both select the same children, and z in each child leads to one block "
       "only: \"aabc1\" (key 1; z goes to block \"atopa\"), \"aabc2\" (key 2; z ends dotmenu), \"aabc3\" (key 3; z "
       "goes to block \"aaaaa\"), \"aabc4\" (key 4; z looks for the missing block \"amiss\"), and 1 more\n",
       1,
       "three parents share a stem: one note, a warning at each later one, four children listed and the rest counted, "
       "no key that is a command"},
      {kTop + kA + ".atopb Two\ntext\n.ytwo\n.zatopa\n",
       {},
       "doc.txt:14:3: note: z in block \"atopb\" goes to block \"atopa\", not back to block \"aaaaa\", whose key \"b\" "
       "leads here\n",
       0,
       "an up line that leads to a sibling"},
      {kTop + long_block(".atopa One", 23, ".yone\n.zaaaaa\n") + kB,
       {},
       "",
       0,
       "bare line feeds: 23 lines of text fit on one page, which ends at the choice line"},
      {kTop + long_block(".atopa One", 24, ".yone\n.zaaaaa\n") + kB,
       {},
       "doc.txt:30:7: warning: this line ends a full page, where dotmenu leaves out the byte before the line feed: at "
       "the foot of the page its last character \"3\" is missing; end the lines with carriage return and line feed, "
       "so that this byte is the carriage return\n",
       0,
       "bare line feeds: 24 lines fill the first page, and its last line loses its last character"},
      {kTop + long_block(".atopa One", 70, ".yone\n.zaaaaa\n") + kB,
       {},
       "doc.txt:30:7: warning: this line ends a full page, where dotmenu leaves out the byte before the line feed: at "
       "the foot of the page its last character \"3\" is missing; end the lines with carriage return and line feed, "
       "so that this byte is the carriage return\ndoc.txt:53:7: warning: this line ends a full page, where dotmenu "
       "leaves out the byte before the line feed: at the foot of the page its last character \"6\" is missing; end "
       "the lines with carriage return and line feed, so that this byte is the carriage return\ndoc.txt:76:7: warning: "
       "this line ends a full page, where dotmenu leaves out the byte before the line feed: at the foot of the page "
       "its last character \"9\" is missing; end the lines with carriage return and line feed, so that this byte is "
       "the carriage return\n",
       0,
       "every full page of a long block"},
      {crlf(kTop + long_block(".atopa One", 70, ".yone\n.zaaaaa\n") + kB), {}, "", 0, "the same with CR LF"},
      {kTop + long_block(".atopa One", 22, "price 5\xe2\x82\xac\nend\n.yone\n.zaaaaa\n") + kB,
       {},
       "doc.txt:30:8: warning: this line ends a full page, where dotmenu leaves out the byte before the line feed: at "
       "the foot of the page its last character \"\xe2\x82\xac\" shows broken, as \"\xce\x93\xc3\xa9\"; end the lines "
       "with carriage return and line feed, so that this byte is the carriage return\n",
       0,
       "in a UTF-8 document the character's first bytes show as code page 437 glyphs"},
      {kTop + long_block(".atopa One", 22, "caf\xe9\nend\n.yone\n.zaaaaa\n") + kB,
       {},
       "doc.txt:30:4: warning: this line ends a full page, where dotmenu leaves out the byte before the line feed: at "
       "the foot of the page its last character \"\xce\x98\" is missing; end the lines with carriage return and line "
       "feed, so that this byte is the carriage return\n",
       0,
       "a byte of a document that is not UTF-8 is missing as its glyph"},
      {kTop + long_block(".atopa One", 22, "ends in a blank \nend\n.yone\n.zaaaaa\n") + kB,
       {},
       "",
       0,
       "a blank at the foot of the page is not missed"},
      {std::string(kDocumentSpace - 1, 'x'),
       {},
       "doc.txt:1:1: error: no top block \"aaaaa\": dotmenu shows \"COULDN'T FIND CODE\" and ends with \"cant find "
       "code\"\n",
       1,
       "one byte less than the space loads"},
      {std::string(kDocumentSpace, 'x'),
       {},
       "doc.txt:1:1: error: file too big: a document must be shorter than 64000 bytes; dotmenu stops with \"file too "
       "big\"\n",
       1,
       "exactly the space is too big"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ProcessResult r = check_doc(c.doc, c.flags);
    // The count is computed from the wanted reports, so a new case needs only its reports, and the
    // program's own counting is checked against a second implementation in every case.
    EXPECT_EQ(r.err, c.want + summary_after(c.want));
    // Without --tree or --dot nothing belongs on standard output. Reports that strayed there would
    // mix with an outline or a digraph that someone pipes on.
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.status, c.status);
    EXPECT_FALSE(r.timed_out);
  }
}

// Every kind of report, by a phrase that only it holds. The fixtures above
// show each, and examples/broken.txt shows each once, but for the two that
// cannot share a file with the others.
const char* const kEveryReport[] = {
    "no line stands before this header line",
    "no top block",
    "byte 0x1A ends the document here",
    "mixed line ends",
    "has no choice line:",
    "has no up line:",
    "has no choice line and no up line",
    "dotmenu does not take line",
    "is defined again here",
    "is first defined here",
    "begins with \"y\"",
    "begins with \"z\": the scans",
    "begins with \"z\": the search",
    "is shorter than three bytes",
    "is shorter than five bytes",
    "this text line begins \".y\"",
    "this text line begins \".z\"",
    "this text line begins with the code",
    "which is not in the document",
    "from the top block\n",
    "nor is the block below it",
    "nor are the",
    "no key selects block",
    "only by typing ? twice",
    "but no block has the code",
    "the header line ends with a bare line feed",
    "columns wide",
    "pages: dotmenu shows it a page at a time",
    "has the same stem",
    "has the stem",
    "not back to block",
    "is missing; end the lines",
    "shows broken",
    "file too big",
};
// Looked up by the exact text of the phrase, so an entry here must be spelled as in kEveryReport.
// A phrase in this set must not occur in the example at all, while each of the others must occur
// exactly once.
const std::set<std::string> kNotInBrokenExample = {"no top block", "file too big", "dotmenu does not take line"};

// Splits at line feeds and puts the line feed back on each line. That is what lets the phrase
// "from the top block\n" match only a report that ends there, and not the longer one that goes on
// with ", nor is the block below it". A last line without a line feed gets one too, and an empty
// text gives no lines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line + "\n");
  return lines;
}

// Keeps the example file and the list of phrases in step, in both directions: each phrase is
// looked for among the reports, then each report among the phrases. The --pages flag is needed
// because the note about pages is otherwise left out.
TEST(Check, BrokenExampleShowsEachReportOnce) {
  ProcessResult r = run_check({"--pages", "examples/broken.txt"}, kSource);
  EXPECT_EQ(r.status, 1);
  std::vector<std::string> lines = lines_of(r.err);
  // An assertion that stops the test, because back() and pop_back() below have no meaning on an
  // empty vector.
  ASSERT_FALSE(lines.empty());
  // The reports, then the count of them.
  std::string summary = lines.back();
  // The count line has to go before the loops: it is no report, so it has no position and no
  // phrase would name it.
  lines.pop_back();
  std::string reports;
  for (const std::string& line : lines) reports += line;
  EXPECT_EQ(summary, summary_after(reports));
  for (const char* phrase : kEveryReport) {
    SCOPED_TRACE(phrase);
    int shown = 0;
    // Counts lines that hold the phrase, not occurrences, each comparison adding 0 or 1. A phrase
    // used for two kinds of report would show up here as 2.
    for (const std::string& line : lines) shown += line.find(phrase) != std::string::npos;
    bool left_out = kNotInBrokenExample.count(phrase) != 0;
    // "has no choice line:" also matches nothing else, "stem" every short stem line.
    EXPECT_EQ(shown, left_out ? 0 : 1);
  }
  // And nothing that none of the phrases names.
  for (const std::string& line : lines) {
    SCOPED_TRACE(line);
    EXPECT_TRUE(std::regex_search(line, std::regex("^examples/broken\\.txt:[0-9]+:[0-9]+: (error|warning|note): ")));
    // Fails when the program gives the example a report that the list has no phrase for. Adding a
    // kind of report therefore means adding its phrase, and a place in the example that sets it
    // off.
    bool named = false;
    for (const char* phrase : kEveryReport) named = named || line.find(phrase) != std::string::npos;
    EXPECT_TRUE(named);
  }
}

// The tour is the example of a document in good order, so an ordinary run over it must be silent.
// Editing the tour can break this test without any change to the program.
TEST(Check, TourHasNoReports) {
  ProcessResult r = run_check({"examples/tour.txt"}, kSource);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.status, 0);
  // Its long block is there on purpose; asked for, it is the one note.
  std::ifstream tour(kSource + "/examples/tour.txt", std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(tour)), std::istreambuf_iterator<char>());
  std::size_t line = 1 + std::count(text.begin(), text.begin() + text.find("\n.atopd") + 1, '\n');
  ProcessResult pages = run_check({"--pages", "examples/tour.txt"}, kSource);
  EXPECT_EQ(pages.err, "examples/tour.txt:" + std::to_string(line) +
                           ":1: note: the text of block \"atopd\" fills 3 pages: dotmenu shows it a page at a time, "
                           "with \"type return to continue\" between\n0 errors, 0 warnings, 1 note\n");
  // A note alone does not change the exit status.
  EXPECT_EQ(pages.status, 0);
}

// The files of a run, standard input among them: a file that cannot be read
// is named with the system's reason, the others are checked all the same,
// and one line counts the reports of all of them.
TEST(Check, FilesThatCannotBeRead) {
  // Unlike Case above, `want` here holds all of standard error, the count line included, because
  // messages about unreadable files and reports can stand side by side.
  struct FileCase {
    std::vector<std::string> args;
    std::string input;  // standard input
    std::string want;
    int status;
    const char* why;
  };
  // Starts at the colon after the file name, so that each case can put before it the name it
  // expects: the name given, or "<stdin>".
  const std::string no_top =
      ":1:1: error: no top block \"aaaaa\": dotmenu shows \"COULDN'T FIND CODE\" and ends with \"cant find code\"\n";
  // Two rules show in the numbers. Status 2, for a file that could not be read, wins over 1, for
  // an error in a document. And the count covers reports only: with missing.txt and bad.txt
  // together it says "1 error", though two lines contain the word error, and with missing.txt
  // alone there is no count line.
  const FileCase cases[] = {
      {{"missing.txt"},
       "",
       "dotmenu-check: error: cannot open missing.txt: No such file or directory\n",
       2,
       "no such file"},
      {{"subdir"}, "", "dotmenu-check: error: cannot read subdir: Is a directory\n", 2, "a directory"},
      {{"good.txt", "missing.txt", "bad.txt"},
       "",
       "dotmenu-check: error: cannot open missing.txt: No such file or directory\nbad.txt" + no_top +
           "1 error, 0 warnings, 0 notes\n",
       2,
       "the other files are still checked, and 2 wins over 1"},
      {{"good.txt", "bad.txt"}, "", "bad.txt" + no_top + "1 error, 0 warnings, 0 notes\n", 1, "one file with an error"},
      {{"good.txt", "good.txt"}, "", "", 0, "no file with an error, and no count"},
      {{"bad.txt", "warned.txt", "bad.txt"},
       "",
       "bad.txt" + no_top +
           "warned.txt:11:11: warning: mixed line ends: this line ends with a bare line feed, line 1 with carriage "
           "return and line feed\nbad.txt" +
           no_top + "2 errors, 1 warning, 0 notes\n",
       1,
       "the count is of every file"},
      {{"-"}, "no block here\n", "<stdin>" + no_top + "1 error, 0 warnings, 0 notes\n", 1, "- reads standard input"},
      {{"good.txt", "-", "bad.txt"},
       worked_example(),
       "bad.txt" + no_top + "1 error, 0 warnings, 0 notes\n",
       1,
       "standard input among files"},
      {{"--", "-"},
       "",
       "<stdin>" + no_top + "1 error, 0 warnings, 0 notes\n",
       1,
       "- after --: still standard input, here empty"},
      {{"./-"}, "", "./-" + no_top + "1 error, 0 warnings, 0 notes\n", 1, "a file named -"},
      {{"-"},
       std::string(kDocumentSpace, 'x'),
       "<stdin>:1:1: error: file too big: a document must be shorter than 64000 bytes; dotmenu stops with \"file too "
       "big\"\n1 error, 0 warnings, 0 notes\n",
       1,
       "standard input is held to the same size"},
      {{"/dev/zero"},
       "",
       "/dev/zero:1:1: error: file too big: a document must be shorter than 64000 bytes; dotmenu stops with \"file too "
       "big\"\n1 error, 0 warnings, 0 notes\n",
       1,
       "an endless file is refused after 64,000 bytes"},
  };
  // One directory serves all the cases, since the program only reads from it.
  TempDir dir;
  mkdir((dir.path() / "subdir").c_str(), 0755);
  dir.write("good.txt", worked_example());
  dir.write("bad.txt", "no block here\n");
  // A real file with the name "-". A program that opened it for the bare argument "-" would report
  // it under that name, and the case after "--" would then not show "<stdin>". As "./-" it must be
  // read as a file.
  dir.write("-", "no block here\n");
  dir.write("warned.txt", crlf(kTop + kA) + kB);
  for (const FileCase& c : cases) {
    SCOPED_TRACE(c.why);
    ProcessResult r = run_check(c.args, dir.path(), c.input);
    EXPECT_EQ(r.err, c.want);
    EXPECT_EQ(r.status, c.status);
    // Matters most for /dev/zero, which has no end: a reader that waited for the end of the file
    // before checking the size would not come back.
    EXPECT_FALSE(r.timed_out);
  }
}

TEST(Check, HugeFileIsRefusedAsTooBig) {
  TempDir dir;
  // The file begins with a well-formed top block, so its size is the only thing to object to. The
  // wanted text has that one report and nothing about the long line of x after the block.
  dir.write("huge.txt", "\n.aaaaa Top\n.ytop\n.zzz\n" + std::string(5'000'000, 'x'));
  ProcessResult r = run_check({"huge.txt"}, dir.path());
  EXPECT_EQ(r.err,
            "huge.txt:1:1: error: file too big: a document must be shorter than 64000 bytes; dotmenu stops with \"file "
            "too big\"\n1 error, 0 warnings, 0 notes\n");
  EXPECT_EQ(r.status, 1);
}

TEST(Check, CommandLine) {
  struct ArgCase {
    std::vector<std::string> args;
    // Only the beginning of standard output is compared, which keeps the help text and the outline
    // free to go on. An empty string means more than "any beginning": the loop then requires that
    // nothing was written.
    std::string out_start;
    std::string err;
    int status;
    const char* why;
  };
  // The same line is printed in two places: on standard error after a message when the command
  // line is wrong, with status 2, and as the start of standard output when help was asked for,
  // with status 0.
  const std::string usage = "usage: dotmenu-check [--pages] [--tree | --dot] FILE...\n";
  // The expected version is pasted in from the release header at compile time, so a new release
  // does not touch this table. The case with --tree given twice shows that repeating a flag is no
  // misuse, unlike giving --tree with --dot.
  const ArgCase cases[] = {
      {{}, "", "dotmenu-check: no file to check\n" + usage, 2, "no file"},
      {{"--tree", "--dot", "good.txt"},
       "",
       "dotmenu-check: --tree and --dot cannot be used together\n" + usage,
       2,
       "both pictures"},
      {{"--frobnicate", "good.txt"},
       "",
       "dotmenu-check: unknown option --frobnicate\n" + usage,
       2,
       "an unknown option"},
      {{"--help"}, usage, "", 0, "help"},
      {{"-h"}, usage, "", 0, "help, short"},
      {{"-x", "good.txt"}, "", "dotmenu-check: unknown option -x\n" + usage, 2, "a short option that is not -h"},
      {{"--version"}, "dotmenu-check version " DOTMENU_RELEASE_VERSION "\n", "", 0, "version"},
      {{"--", "-odd.txt"}, "", "", 0, "after --, a name that begins with a dash"},
      {{"--tree", "--tree", "good.txt"}, "aaaaa Top of the tree\n", "", 0, "a flag twice"},
  };
  TempDir dir;
  dir.write("good.txt", worked_example());
  // Without "--" this name would be read as options. The case that uses it expects silence, which
  // shows that the file was found and read.
  dir.write("-odd.txt", worked_example());
  for (const ArgCase& c : cases) {
    SCOPED_TRACE(c.why);
    ProcessResult r = run_check(c.args, dir.path());
    EXPECT_EQ(r.out.substr(0, c.out_start.size()), c.out_start);
    // Every text begins with the empty string, so the comparison above passes for these cases
    // whatever was written. This is the check that counts for them.
    if (c.out_start.empty()) {
      EXPECT_EQ(r.out, "");
    }
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.status, c.status);
  }
}

// Every option word that the manual page lists, "-" and "--" among them, is
// in the help text too.
TEST(Check, HelpNamesEveryOptionOfTheManualPage) {
  // Reads the page in the source tree, not the configured one in the build directory that the
  // rendering test uses.
  std::ifstream page_file(kSource + "/man/dotmenu-check.1", std::ios::binary);
  std::string page((std::istreambuf_iterator<char>(page_file)), std::istreambuf_iterator<char>());
  std::size_t from = page.find("\n.SH OPTIONS\n");
  // Stops the test here, since substr below would throw if the section were not found.
  ASSERT_NE(from, std::string::npos);
  // The search for the next section starts one byte further on, or it would find this same heading
  // again. If OPTIONS were the last section, the length would be larger than what is left and
  // substr would stop at the end of the page.
  std::string options = page.substr(from, page.find("\n.SH ", from + 1) - from);
  std::string help = run_check({"--help"}).out;
  std::set<std::string> words;
  // In roff source a hyphen of an option is written as a backslash and a hyphen. The pattern
  // starts at such a pair and runs on over lower-case letters, hyphens and backslashes, so
  // "\-\-tree" is taken as one word and a following comma or blank ends it.
  const std::regex word("\\\\-[\\\\a-z-]*");
  for (const std::string& line : lines_of(options)) {
    // Only lines in the bold macros are read, the form in which the page lists its options. An
    // option mentioned in running text is not collected.
    if (line.rfind(".B ", 0) != 0 && line.rfind(".BR ", 0) != 0) continue;
    for (auto m = std::sregex_iterator(line.begin(), line.end(), word); m != std::sregex_iterator(); ++m) {
      words.insert(std::regex_replace(m->str(), std::regex("\\\\-"), "-"));
    }
  }
  // Equal in both directions: an option dropped from the page fails here, and so does a new one
  // until it is added to this set. It also catches a pattern that stopped matching, which would
  // leave `words` empty and the loop below with nothing to check.
  EXPECT_EQ(words, (std::set<std::string>{"--pages", "--tree", "--dot", "-h", "--help", "--version", "--"}));
  for (const std::string& w : words) {
    SCOPED_TRACE(w);
    // The word must stand by itself between blanks, commas or line ends, so "--" is not found
    // inside "--tree", nor "-h" inside "--help". The brackets of the usage line do not count as
    // such neighbours, so "[--pages]" there is not enough and the option needs its own mention.
    // The multiline flag lets ^ and $ match at each line of the help.
    std::regex alone("(^|[ ,])" + std::regex_replace(w, std::regex("-"), "\\-") + "([ ,]|$)", std::regex::multiline);
    EXPECT_TRUE(std::regex_search(help, alone));
  }
}

TEST(Check, TreeOutline) {
  struct TreeCase {
    std::string doc;
    std::string want;
    const char* why;
  };
  // Each line below the top one is two blanks per level, the key, the code and the title. The key
  // is "z" where only an up line leads to the block. A block is written out with its children
  // once; a second place gets "(above)", and with more than one further parent a count at the
  // first place stands for them all. Indentation ends at level 8: in the chain, Block 7 is at
  // level 8 with 16 blanks, and Block 8 begins with "[9]".
  const TreeCase cases[] = {
      {worked_example(), "aaaaa Top of the tree\n  a atopa The first child\n  b atopb The second child\n",
       "no title on the header lines: the first line of text"},
      {crlf(kTop + ".atop? Asked twice\n.ytpq\n.zaaaaa\n" + kA +
            ".atopb Two\n.yone\n.zaextr\n.aextr Only up from atopb\n.yxtr\n.zaaaaa\n"),
       "aaaaa Top\n  ?? atop? Asked twice\n  a atopa One\n  b atopb Two\n    z aextr Only up from atopb\n",
       "a ? child typed twice; a shared stem; a block only z reaches"},
      {crlf(kTop + ".atopa One\n.yone\n.zaaaaa\n.atopb Two\n.yone\n.zaaaaa\n.aonex Shared\n.yshr\n.zatopa\n"),
       "aaaaa Top\n  a atopa One\n    x aonex Shared\n  b atopb Two\n    x aonex Shared (above)\n",
       "a block two parents lead to is written out once"},
      {crlf(kTop + ".atopa \x1b[2J\x07"
                   "Bell\n.yone\n.zaaaaa\n.atopb Caf\xc3\xa9\n.ytwo\n.zaaaaa\n"),
       "aaaaa Top\n  a atopa \xe2\x86\x90[2J\xe2\x80\xa2"
       "Bell\n  b atopb Caf\xc3\xa9\n",
       "control bytes as their glyphs, UTF-8 as it stands"},
      {crlf("\n.abcde\n.yabc\n.zzz\n"), "", "no top block: no tree"},
      {crlf(kTop + ".atopa One\n.yone\n.zaaaaa\n.atopb Two\n.yone\n.zaaaaa\n.atopc Three\n.yone\n.zaaaaa\n"
                   ".aonex Shared\n.yshr\n.zatopa\n"),
       "aaaaa Top\n  a atopa One\n    x aonex Shared (2 other reaches)\n  b atopb Two\n  c atopc Three\n",
       "a block three parents lead to is listed once, with the count of the other two"},
      {crlf(kTop + ".atopa One\n.yone\n.zaslfx\n.aslfx Its own child\n.yslf\n.zaaaaa\n"),
       "aaaaa Top\n  a atopa One\n    z aslfx Its own child\n      x aslfx Its own child (above)\n",
       "a block only z reaches, whose own key selects it, under the block that leads up to it"},
      {crlf(kTop + ".atopa One\n.yone\n.zacycc\n.acycc Ring\n.ycyd\n.zaaaaa\n.acydc Other\n.ycyc\n.zaaaaa\n"),
       "aaaaa Top\n  a atopa One\n    z acycc Ring\n      c acydc Other\n        c acycc Ring (above)\n",
       "two blocks that select each other and that only z reaches"},
      {chain(10),
       "aaaaa Top\n  x a000x Block 0\n    x a001x Block 1\n      x a002x Block 2\n        x a003x Block 3\n"
       "          x a004x Block 4\n            x a005x Block 5\n              x a006x Block 6\n"
       "                x a007x Block 7\n[9] x a008x Block 8\n[10] x a009x Block 9\n",
       "past eight levels, the depth as a number"},
  };
  for (const TreeCase& c : cases) {
    SCOPED_TRACE(c.why);
    ProcessResult r = check_doc(c.doc, {"--tree"});
    // Only the outline is compared. Several of these documents have faults as well, the one
    // without a top block for instance, and their reports are the business of the first test.
    EXPECT_EQ(r.out, c.want);
  }
}

// The two texts that the browser's output can end with while it waits for a key. The helpers below
// tell from them where a run stands, so they must match the browser's prompts byte for byte,
// blanks included.
const std::string kShortPrompt = "please type letter of choice, z is up . is quit   ?";
const std::string kContinue = " type return to continue ";

// The size is compared first because the subtraction is unsigned and would wrap around for a text
// shorter than the ending.
bool ends_with(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// `keys`, and a key for each continue prompt of the block they lead to.
std::string through_pages(const std::string& doc, std::string keys) {
  // Every turn runs the browser again from the start with one more key, and stops when the output
  // no longer ends in the continue prompt. The limit of ten keeps the loop finite if that prompt
  // were never left, and it is also the largest number of continue prompts this helper can get
  // past.
  for (int page = 0; page < 10 && ends_with(run_browser(doc, keys).output, kContinue); ++page) keys += ' ';
  return keys;
}

// The code of the block the browser shows after `keys`: a last "?" makes
// the prompt write ".", the code and the carried byte, then the short prompt.
std::string code_after(const std::string& doc, const std::string& keys) {
  std::string out = run_browser(doc, keys + "?").output;
  // An empty result means that no code could be read, for instance because the keys had already
  // ended the browser. The size test keeps the position computed below from wrapping around.
  if (!ends_with(out, "\n" + kShortPrompt) || out.size() < kShortPrompt.size() + 8) return "";
  // Before the closing prompt stand eight bytes: the dot, five of code, the carried byte and a
  // line feed. Going back by the prompt's length and 8 lands on the dot, and the + 1 moves on to
  // the first byte of the code.
  return out.substr(out.size() - kShortPrompt.size() - 8 + 1, 5);
}

// Explores the tour by typing keys into the browser itself and compares the blocks found with
// those in the outline. The outline is thus measured against the behaviour it describes, not
// against a second reading of the document format.
TEST(Check, TreeListsExactlyTheBlocksTheBrowserReaches) {
  std::ifstream in(kSource + "/examples/tour.txt", std::ios::binary);
  std::string doc((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Every code the browser shows after some keys, each key tried from every block reached.
  std::map<std::string, std::string> reached = {{"aaaaa", ""}};
  // Used as a stack, so blocks are taken latest first. The order makes no difference to the
  // result, since only the set of codes is compared.
  std::vector<std::string> queue = {"aaaaa"};
  while (!queue.empty()) {
    // The keys that led to this block are fetched before pop_back removes the code they are looked
    // up by. Every attempt replays them from the top block, because a run of the browser starts
    // there.
    std::string path = reached[queue.back()];
    queue.pop_back();
    for (int key = 1; key <= 0xFF; ++key) {
      if (key == 0x1B || key == '.' || key == '?') continue;  // they end the run or only show the code
      std::string keys = through_pages(doc, path + static_cast<char>(key));
      std::string code = code_after(doc, keys);
      // emplace adds a code only the first time it is seen, so each block is explored once. That
      // ends the search, although up lines and shared stems lead back to known blocks again and
      // again. A key without a block shows the present one again, whose code is already in the
      // map.
      if (!code.empty() && reached.emplace(code, keys).second) queue.push_back(code);
    }
    // A child whose key is "?" is selected by the second of two question marks, as the first only
    // shows the code. The loop above leaves out "?", so this is the only attempt at it.
    std::string twice = through_pages(doc, path + "??");
    std::string code = code_after(doc, twice);
    if (!code.empty() && reached.emplace(code, twice).second) queue.push_back(code);
  }
  ProcessResult r = run_check({"--tree", "examples/tour.txt"}, kSource);
  std::set<std::string> listed;
  for (const std::string& line : lines_of(r.out)) {
    std::istringstream words(line);
    std::string key, code;
    words >> key;
    // An indented line has the key before the code, and the top block's line starts with the code.
    // A line that begins with a depth in brackets, such as "[9] x a008x", would go to the other
    // branch and give "[9]", so this reading holds for a tour of at most eight levels.
    if (line[0] == ' ') {
      words >> code;
    } else {
      code = key;
    }
    listed.insert(code);
  }
  std::set<std::string> browsed;
  for (const auto& [code, keys] : reached) browsed.insert(code);
  // Fails both when the outline leaves out a block that keys can reach and when it lists one that
  // they cannot.
  EXPECT_EQ(listed, browsed);
  // The number of blocks in the tour, so that the comparison above cannot pass on two sets that
  // are equally too small. The Graphviz test counts the same blocks, and both change when the tour
  // gains or loses one.
  EXPECT_EQ(listed.size(), 17u);
}

// Documents under `size_limit` bytes whose blocks share stems, so that
// thousands of blocks are each reached from hundreds of parents: layers of
// `children_per_stem` blocks, each block a parent of the whole next layer,
// and with `ring` the last layer a parent of the first, so that a walk
// depth first goes thousands deep.
std::string shared_stems(std::size_t size_limit, std::size_t children_per_stem, bool ring = false) {
  const std::size_t block_size = 23;  // ".a", the stem, the key, " T\n.y", the next stem, "\n.zaaaaa\n"
  // How many whole layers fit; the 30 bytes make room for the top block, which takes 23. With
  // 64,000 bytes and 120 blocks a layer this is 63,970 / 2,760, or 23. The value is used only for
  // a ring, which needs a limit large enough for one layer, since the number is a divisor there.
  std::size_t layers = (size_limit - 30) / (children_per_stem * block_size);
  std::string doc = "\n.aaaaa Top\n.y" + stem_of(0) + "\n.zzz\n";
  for (std::size_t layer = 0;; ++layer) {
    // All blocks of a layer share one stem, and it is the one that the codes of the next layer are
    // built from, so each block leads to that whole layer. In a ring of 23 layers the one with
    // index 22 gets index 23 % 23 = 0 and so leads to the first layer again.
    std::string next = stem_of(ring ? (layer + 1) % layers : layer + 1);
    for (std::size_t k = 0; k < children_per_stem; ++k) {
      std::string key(1, static_cast<char>(k < 0x3A ? 0x30 + k : 0x80 + k));
      std::string block = ".a" + stem_of(layer) + key + " T\n.y" + next + "\n.zaaaaa\n";
      // The only way out of the outer loop. It leaves before the block that would reach the limit,
      // so the document is shorter than `size_limit`, as it must be to load when that limit is the
      // whole document space.
      if (doc.size() + block.size() >= size_limit) return doc;
      doc += block;
    }
  }
}

// An outline that repeated children under each parent would grow with every layer, as each path
// through the layers would be written out. Shared stems test that blocks are written once, and the
// deep chain and the ring test a walk that goes thousands of levels down.
TEST(Check, TreeOfAHostileDocumentStaysSmallAndQuick) {
  struct HostileCase {
    std::string doc;
    const char* why;
  };
  const HostileCase cases[] = {
      {shared_stems(kDocumentSpace, 120), "layers of 120 blocks, each block a parent of the whole next layer"},
      {shared_stems(kDocumentSpace, 200), "layers of 200"},
      {shared_stems(4833, 200), "200 blocks of one stem, each parent of them all"},
      {shared_stems(kDocumentSpace, 120, true), "a ring of layers: each block met first ever deeper in the walk"},
      {chain(1900), "a chain 1,900 blocks deep"},
  };
  // Processor time, not time on the clock, so that the tests running beside
  // this one cannot stretch it; the sanitizers slow every step.
  const double limit_seconds = kAddressSanitizer ? 15 : 1;
  for (const HostileCase& c : cases) {
    SCOPED_TRACE(c.why);
    // A larger document would be refused for its size, and the time and output limits would then
    // say nothing about the tree.
    ASSERT_LT(c.doc.size(), kDocumentSpace);
    ProcessResult r = check_doc(c.doc, {"--tree"});
    EXPECT_LT(r.cpu_seconds, limit_seconds);
    EXPECT_FALSE(r.timed_out);
    // Bounds the outline by the size of the document. Plain indentation would break this for the
    // chain: two blanks per level over 1,900 levels add up to about 3.6 million bytes, against
    // some 190,000 allowed. The numbers in brackets past level eight are what keeps it small.
    EXPECT_LE(r.out.size(), 3 * c.doc.size());
    // The limits above would also hold for a program that wrote nothing, so a minimum of real
    // output is asked for.
    EXPECT_GT(lines_of(r.out).size(), 100u);
  }
}

// Output that is lost must not look like success. Each case makes one stream fail and expects
// status 2, which wins over the 1 that bad.txt would give by itself.
TEST(Check, FailedWritesEndWithStatusTwoAndTheReason) {
  struct WriteCase {
    std::string command;
    std::string err;  // what standard error ends with
    const char* why;
  };
  const std::string full = "dotmenu-check: error: cannot write standard output: No space left on device\n";
  // In single quotes, because it becomes part of a command line for the shell and the path is not
  // known here.
  const std::string check = std::string("'") + DOTMENU_CHECK_BINARY + "'";
  // On /dev/full every write fails for want of space. Small output stays in a buffer, so its
  // failure shows only at the last flush, while large output fails midway; both must end alike.
  // The `ulimit -f 1` case reaches the same message through a real file: going past the limit
  // raises SIGXFSZ, which by default kills the process before it can report anything.
  const WriteCase cases[] = {
      {check + " --tree good.txt >/dev/full", full, "a small outline, which only the last flush writes"},
      {check + " --tree big.txt >/dev/full", full, "an outline larger than any buffer"},
      {check + " --dot good.txt >/dev/full", full, "a small digraph"},
      {check + " --dot big.txt >/dev/full", full, "a large digraph"},
      {check + " --version >/dev/full", full, "the version"},
      {check + " -h >/dev/full", full, "the help"},
      {"ulimit -f 1; " + check + " --tree big.txt >out", "dotmenu-check: error: cannot write standard output: File too large\n",
       "past the file size limit: EFBIG, not death by SIGXFSZ"},
      {check + " bad.txt 2>/dev/full", "", "reports that cannot be written"},
      {check + " --tree bad.txt good.txt 2>/dev/full", "", "reports that cannot be written beside an outline"},
  };
  TempDir dir;
  dir.write("good.txt", worked_example());
  dir.write("big.txt", shared_stems(kDocumentSpace, 120));
  dir.write("bad.txt", "no block here\n");
  for (const WriteCase& c : cases) {
    SCOPED_TRACE(c.why);
    ProcessResult r = shell("cd '" + dir.path().string() + "' && " + c.command);
    EXPECT_EQ(r.status, 2);
    // In these cases standard error itself is what cannot be written, and the command has
    // redirected it, so nothing arrives here and the status is the only sign of the failure.
    if (c.err.empty()) {
      EXPECT_EQ(r.err, "");
    } else {
      // Only the end is compared, since reports about the document may stand before the message.
      EXPECT_TRUE(ends_with(r.err, c.err)) << r.err;
      // The first place where the message occurs must also be the last possible one. A message
      // printed for each failed write would be found earlier and fail here.
      EXPECT_EQ(r.err.find(c.err), r.err.size() - c.err.size());  // said once
    }
  }
}

// File names come from outside and can hold bytes that a terminal obeys. Each name is sent through
// the five places where the program prints one: a report, a failure to open, the heading of an
// outline, the title of a digraph and the message about an unknown option.
TEST(Check, NamesAreShownWithTheirControlsEscaped) {
  struct NameCase {
    std::string name;
    std::string shown;
    const char* why;
  };
  // Well-formed UTF-8 passes through, except for control characters written in it: 0xC2 0x9B is
  // valid as an encoding and is still escaped, byte by byte. The literals of that case are split
  // because a hexadecimal escape takes in every digit that follows, so the 2 of "2J" would become
  // part of it.
  const NameCase cases[] = {
      {"plain.txt", "plain.txt", "printable ASCII as it stands"},
      {"caf\xc3\xa9 \xe2\x82\xac.txt", "caf\xc3\xa9 \xe2\x82\xac.txt", "well-formed UTF-8 as it stands"},
      {"\x1b]2;owned\x07\x1b[2J.txt", "\\x1b]2;owned\\x07\\x1b[2J.txt", "C0 controls, as a retitling sequence"},
      {"del\x7f.txt", "del\\x7f.txt", "DEL"},
      {"csi\xc2\x9b" "2J.txt", "csi\\xc2\\x9b" "2J.txt", "a C1 control written as UTF-8"},
      {"raw\x9b\xff\xc3.txt", "raw\\x9b\\xff\\xc3.txt", "bytes that are not UTF-8"},
      {"tab\tline\nend", "tab\\x09line\\x0aend", "tab and line feed"},
  };
  const std::string bad = "no block here\n";
  for (const NameCase& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write(c.name, bad);
    dir.write("good.txt", worked_example());
    ProcessResult reports = run_check({c.name}, dir.path());
    EXPECT_EQ(reports.err, c.shown + ":1:1: error: no top block \"aaaaa\": dotmenu shows \"COULDN'T FIND CODE\" and "
                                     "ends with \"cant find code\"\n1 error, 0 warnings, 0 notes\n");
    // The prefix makes a name that does not exist in the directory, so the same odd bytes appear
    // in the message of a failed open.
    ProcessResult missing = run_check({"missing-" + c.name}, dir.path());
    EXPECT_EQ(missing.err, "dotmenu-check: error: cannot open missing-" + c.shown + ": No such file or directory\n");
    // With two files each outline gets a heading with its file's name. The second file has no top
    // block and so no outline, which leaves its heading as the last line of the output.
    ProcessResult tree = run_check({"--tree", "good.txt", c.name}, dir.path());
    EXPECT_TRUE(ends_with(tree.out, "\n" + c.shown + ":\n")) << tree.out;
    ProcessResult dot = run_check({"--dot", c.name}, dir.path());
    std::string in_dot;  // DOT writes a backslash twice in a string
    // The escapes that the program adds contain backslashes, and inside a DOT string each of them
    // must be doubled: "\x07" as shown elsewhere becomes "\\x07" here.
    for (char ch : c.shown) in_dot += ch == '\\' ? std::string("\\\\") : std::string(1, ch);
    // Compares the first line only. For the name with a line feed this also shows that the line
    // feed was escaped, as the title would otherwise break off there.
    EXPECT_EQ(dot.out.substr(0, dot.out.find('\n')), "digraph \"" + in_dot + "\" {") << dot.out;
    ProcessResult option = run_check({"--" + c.name}, dir.path());
    // The usage text follows the message, so only the first line is compared. at() fails the test
    // with an exception if there was no output at all.
    EXPECT_EQ(lines_of(option.err).at(0), "dotmenu-check: unknown option --" + c.shown + "\n");
  }
}

TEST(Check, DotDigraph) {
  // One document with the three things that need care in DOT: quotation marks in a title, an up
  // line to a block that does not exist, and a top block whose ".zzz" leads nowhere.
  std::string doc = crlf(kTop + ".atopa One \"quoted\"\n.yone\n.zatopx\n" + kB);
  ProcessResult r = check_doc(doc, {"--dot"});
  // Blocks are named b0, b1, b2 in the order of the document and missing ones m0 and on, so
  // document text appears only inside quoted labels. Solid edges are keys and carry the key,
  // dashed ones are up lines. The top block has no dashed edge of its own. The "\\n" is a
  // backslash and an n in the output, which DOT reads as a line break in the label.
  EXPECT_EQ(r.out,
            "digraph \"doc.txt\" {\n"
            "  node [shape=box];\n"
            "  b0 [label=\"aaaaa\\nTop\"];\n"
            "  b1 [label=\"atopa\\nOne \\\"quoted\\\"\"];\n"
            "  b2 [label=\"atopb\\nTwo\"];\n"
            "  b0 -> b1 [label=\"a\"];\n"
            "  b0 -> b2 [label=\"b\"];\n"
            "  m0 [label=\"atopx\\n(missing)\", style=dashed, color=red, fontcolor=red];\n"
            "  b1 -> m0 [style=dashed];\n"
            "  b2 -> b0 [style=dashed];\n"
            "}\n");
  EXPECT_EQ(r.status, 1);  // the up line to atopx
}

TEST(Check, DotOfTourRendersWithGraphviz) {
  if (!have_program("dot")) GTEST_SKIP() << "Graphviz's dot is not installed (Debian package graphviz)";
  ProcessResult check = run_check({"--dot", "examples/tour.txt"}, kSource);
  ASSERT_EQ(check.status, 0);
  // The plain format writes one line for each node and each edge, beginning with that word, which
  // makes the drawing countable without looking at it.
  ProcessResult dot = shell("dot -Tplain", check.out);
  EXPECT_EQ(dot.status, 0);
  EXPECT_EQ(dot.err, "");
  // One node for each of the 17 blocks, 16 key edges and 16 up edges.
  std::vector<std::string> lines = lines_of(dot.out);
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("node ", 0) == 0; }),
            17);
  // Every block but the top one has one key edge into it and one up edge out of it: 16 + 16. A
  // stem shared by two blocks of the tour would add edges and change this sum.
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("edge ", 0) == 0; }),
            32);
}

// The pages as the build configures them: headed with the release's version and day.
TEST(Check, ManualPagesRenderWithoutWarnings) {
  if (!have_program("groff")) GTEST_SKIP() << "groff is not installed (Debian package groff-base)";
  // The build directory is taken to be the one that holds the program, and the configured pages
  // are expected in its "man" directory.
  std::string build = std::filesystem::path(DOTMENU_CHECK_BINARY).parent_path().string();
  for (const char* page : {"dotmenu.1", "dotmenu-check.1", "dotmenu.5"}) {
    SCOPED_TRACE(page);
    std::ifstream file(build + "/man/" + page, std::ios::binary);
    std::string heading;
    std::getline(file, heading);
    // The blanks and quotation marks around the date and version are part of the search, so a
    // longer version that merely begins with the right one does not pass.
    EXPECT_NE(heading.find(std::string(" ") + dotmenu::kReleaseDate + " \"dotmenu " + dotmenu::kReleaseVersion + "\" "),
              std::string::npos)
        << heading;
    // With -ww groff gives all its warnings and with -z it writes no formatted page. Warnings
    // leave the status at 0, so the empty standard error below is what shows that there were none.
    ProcessResult r = shell("groff -ww -man -Tutf8 -z " + build + "/man/" + page);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
  }
}

TEST(Check, InstallPutsTheProgramsPagesAndExamples) {
  if (!have_program("cmake") || !have_program("gzip")) GTEST_SKIP() << "cmake or gzip is not on the PATH";
  TempDir dir;
  std::string build = std::filesystem::path(DOTMENU_CHECK_BINARY).parent_path().string();
  // Installs from the existing build into a temporary prefix, so nothing on the system is touched.
  // The list of installed files on standard output is dropped, and standard error is kept for the
  // message of the assertion.
  ProcessResult r = shell("cmake --install '" + build + "' --prefix '" + dir.path().string() + "' >/dev/null");
  ASSERT_EQ(r.status, 0) << r.err;
  for (const char* file : {"bin/dotmenu", "bin/dotmenu-check"}) {
    SCOPED_TRACE(file);
    EXPECT_EQ(access((dir.path() / file).c_str(), X_OK), 0);
  }
  // Each page compressed, and the same page as the configured one once uncompressed.
  for (const char* page : {"man1/dotmenu.1", "man1/dotmenu-check.1", "man5/dotmenu.5"}) {
    SCOPED_TRACE(page);
    std::string installed = (dir.path() / "share/man" / page).string() + ".gz";
    std::string source = build + "/man/" + std::filesystem::path(page).filename().string();
    // The status is that of cmp, the last command of the pipe. If gzip fails because the page is
    // missing, cmp gets an empty input, finds it different from the configured page and the check
    // still fails.
    EXPECT_EQ(shell("gzip -dc '" + installed + "' | cmp -s - '" + source + "'").status, 0);
  }
  for (const char* example : {"tour.txt", "broken.txt"}) {
    SCOPED_TRACE(example);
    std::string installed = (dir.path() / "share/doc/dotmenu/examples" / example).string();
    EXPECT_EQ(shell("cmp -s '" + installed + "' '" + kSource + "/examples/" + example + "'").status, 0);
  }
  // Only the presence of these two is checked, not their content.
  for (const char* file : {"copyright", "changelog.gz"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(dir.path() / "share/doc/dotmenu" / file)) << file;
  }
}

TEST(Check, AnyBytesGiveReportsNeverACrash) {
  // A fixed seed, so the same 60 documents come up in every run and a failure can be repeated by
  // its round number. The generator's sequence is laid down by the C++ standard, and taking
  // remainders of it directly keeps library-dependent distributions out.
  std::mt19937 random(6);
  // Fragments the scans react to: line ends, the marks of choice and up lines, parts of codes, the
  // end-of-file byte and Escape. Single random bytes would seldom line up into these, so the odd
  // rounds build documents from them and get deeper into the program.
  const std::string pieces[] = {"\n",   "\r\n", ".", ".y", ".z",   ".zz",  "aaaaa",
                                "atop", "a",    "z", "?",  "\x1a", "\x1b", "x"};
  // After the severity no control character may occur before the closing line feed, whatever the
  // document held. The line feed itself is among the excluded ones, so a report that broke into
  // two lines would fail as well.
  const std::regex report("^doc\\.txt:[0-9]+:[0-9]+: (error|warning|note): [^\\x00-\\x1f\\x7f]*\n$");
  const std::regex summary("^[0-9]+ errors?, [0-9]+ warnings?, [0-9]+ notes?\n$");
  for (int round = 0; round < 60; ++round) {
    SCOPED_TRACE(round);
    std::string doc;
    std::size_t length = random() % 3000;
    if (round % 2 == 0) {
      for (std::size_t i = 0; i < length; ++i) doc += static_cast<char>(random() & 0xFF);
    } else {
      while (doc.size() < length) doc += pieces[random() % std::size(pieces)];
    }
    // Alternating by three while the documents alternate by two brings every pairing within six
    // rounds: round 0 is bytes with --tree, 1 fragments with --dot, 2 bytes with --dot and 3
    // fragments with --tree.
    ProcessResult r = check_doc(doc, {round % 3 == 0 ? "--tree" : "--dot"});
    EXPECT_FALSE(r.timed_out);
    // Any content is either in order or faulty. Status 2 is for files that cannot be read and
    // output that cannot be written, so it would be wrong here, as would whatever status a crash
    // leaves.
    EXPECT_TRUE(r.status == 0 || r.status == 1) << r.status;
    std::vector<std::string> lines = lines_of(r.err);
    for (std::size_t i = 0; i < lines.size(); ++i) {
      // The last line must be the count and all lines before it reports. A document without
      // reports gives no lines, and the loop then has nothing to check.
      bool last = i + 1 == lines.size();
      EXPECT_TRUE(std::regex_match(lines[i], last ? summary : report)) << lines[i];
    }
    // Escape is among the bytes and fragments put into the documents, and the outline and the
    // digraph repeat titles and codes. It must come out as something else, or a document could
    // send commands to the terminal.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
  }
}

}  // namespace
}  // namespace dotmenu
