// Bad input through the built binary: broken, hostile and odd documents,
// names and selector files, each with the exact bytes the terminal gets and
// the exit status. None may crash, hang, or put a raw control on the screen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "browser/document.h"
#include "browser/startup.h"
#include "text/render.h"
#include "support/binary_run.h"
#include "support/documents.h"
#include "support/run_browser.h"
#include "support/screen_check.h"
#include "support/temp_dir.h"
#include "support/utf8.h"

namespace dotmenu {
namespace {

// Attributes reset, screen erased, then the cursor put at row 2, column 2 as the terminal counts
// from 1; the recording console names that same place `<AT 1,1>`, counting from 0.
const std::string kClear = "\x1b[0m\x1b[2J\x1b[2;2H";
const std::string kPrompt = "\r\nplease type letter of choice, z is up \\ is help  esc is quit ?";
const std::string kCodeLabel = "\r\nthe code for this text is  ";
const std::string kNoTop = "error: cant find code \r\n.aaaaa";
const std::string kNoUpLine = "error: cant find code \r\n.zzz";
const std::string kNoChoiceLine = "error: cant find .y code ";
const std::string kContinue = "\r\n type return to continue ";
// Glyphs of code page 437 in UTF-8.
const std::string kLeftArrow = "\xe2\x86\x90";   // 0x1B
const std::string kRightArrow = "\xe2\x86\x92";  // 0x1A
const std::string kCent = "\xc2\xa2";            // 0x9B
const std::string kHouse = "\xe2\x8c\x82";       // 0x7F
const std::string kSmiley = "\xe2\x98\xba";      // 0x01
const std::string kNbsp = "\xc2\xa0";            // 0xFF
const std::string kReplacement = "\xef\xbf\xbd";

// A pass that shows a block: its opening line end, the cleared screen, the page.
std::string shown(const std::string& page) { return "\r\n" + kClear + page; }

// A pass that finds no block with `code`, up to the key wait.
std::string recovery(const std::string& code) {
  return "\r\n\r\nCOULDN'T FIND CODE, WILL RETURN TO LAST TEXT BLOCK\r\nthe code being looked for was\r\n." + code +
         "\r\ntype return to continue";
}

// The top block of the worked example as the screen shows it, with its prompt.
const std::string kWorkedTop =
    shown("\r\r\nTop of the tree\r\r\na  the first child\r\r\nb  the second child\r") + kPrompt;

void expect_clean_run(const ProcessResult& r) {
  EXPECT_FALSE(r.timed_out);
  EXPECT_EQ(r.err, "");  // a sanitizer report would be here
  std::size_t at = find_raw_control(r.out);
  EXPECT_EQ(at, kScreenSafe) << "raw control at byte " << at;
}

// A zero before numbers below 10 keeps each line at seven characters. `end` follows the last line
// too, which is why the callers add the final line of a page by hand.
std::string numbered_lines(int first, int last, const std::string& end) {
  std::string out;
  for (int i = first; i <= last; ++i) out += (i < 10 ? "line 0" : "line ") + std::to_string(i) + end;
  return out;
}

// Each case compares the whole output, so a missing or extra byte anywhere fails. After a bad
// choice the cases expect the browser to follow the up line of the block the choice was made in:
// from "why block" that leads to the top block, and from the top block, whose up line is `.zzz`,
// to the end with status 0. An up line that itself names a missing block leads to the top block,
// and when there is no top block the run ends with an error and status 2.
TEST(BadInput, Documents) {
  struct Case {
    std::string doc;
    std::vector<std::string> option;
    std::string keys;
    std::string want;
    int status;
    const char* why;
  };
  // The frame around the text takes 25 bytes: 10 up to the end of the header line and 15 from the
  // line end after the text. The file is then `kDocumentSpace` - 1 bytes long, the largest that
  // loads; one byte more is tried in `FatalStartupMessages`.
  const std::string max_text(kDocumentSpace - 1 - 25, 'x');
  const std::string long_block = "\r\n.aaaaa\r\n" + numbered_lines(1, 30, "\r\n") + ".ytop\r\n.zzz\r\n";
  const std::string long_first_page = shown("\r\r\n" + numbered_lines(1, 22, "\r\r\n") + "line 23") + kContinue;
  // The literals are split where a hex escape would swallow the next characters: "\x9b" followed
  // by 31 in one literal would read as a single, longer escape. The zero bytes are added as
  // separate strings because a C string ends at its first NUL. The choice stem and the child's
  // code share the bytes 0x1B, 0x9B and 0, so the key Q has to find a code with controls in it.
  const std::string hostile =
      "\r\n.aaaaa \x1b]0;title\x07\r\nA\x1b[2Jb\x9b"
      "31mc" + std::string(1, '\0') + "d\x07" "e\x08" "f\x7fg\x01h\x1bi\r\n"
      ".y\x1b\x9b" + std::string(1, '\0') + "\r\n.zzz\r\n"
      ".a\x1b\x9b" + std::string(1, '\0') + "Q\r\nchild\r\n.yccc\r\n.zaaaaa\r\n";
  const std::string hostile_top = " " + kLeftArrow + "]0;title\a\r\r\nA" + kLeftArrow + "[2Jb" + kCent +
                                  "31mc d\ae\bf" + kHouse + "g" + kSmiley + "h" + kLeftArrow + "i\r";
  // The up line `.zyabcd` names the code `yabcd`, and `.zzabcd` names `zabcd`: a code may begin
  // with y or z without its header being taken for a choice or up line. A code that begins zz is
  // another matter, as the case with `.zzzabc` shows.
  const std::string yz_codes = crlf(
      "\n.aaaaa\ntop\n.ytop\n.zzz\n"
      ".atopa\nchild\n.yone\n.zyabcd\n"
      ".atopb\nother\n.ytwo\n.zzabcd\n"
      ".yabcd\nwhy block\n.ywhy\n.zaaaaa\n"
      ".zabcd\nzed block\n.yzed\n.zaaaaa\n");
  // A line feed is written as CR LF, so a CR LF in the file comes out as CR CR LF. The first line
  // end is the rest of the header line; of the line end before the choice line, just the CR is
  // shown.
  auto crlf_block = [](const std::string& text) { return shown("\r\r\n" + text + "\r") + kPrompt; };
  auto lf_block = [](const std::string& text) { return shown("\r\n" + text) + kPrompt; };
  // With no choice or up line behind it, the last block's text runs to the end of the file, so its
  // final line end is shown whole, unlike in `crlf_block`.
  const std::string open_end = crlf("\n.aaaaa\ntop\n.ytop\n.zzz\n.atopa\nlast block text\n");
  const std::string open_end_shown = crlf_block("top") + "a" + shown("\r\r\nlast block text\r\r\n") + kPrompt;
  const std::string missing_up = "\n.aaaaa\ntop\n.ytop\n.zzz\n.atopa\nchild\n.yone\n.zqqqqq\n";
  // A choice builds its code from a, the stem and the key, whereas an up line names the code
  // outright, so the recovery here reports `qqqqq` as written.
  const std::string missing_up_walk = lf_block("top") + "a" + lf_block("child") + "z" + recovery("qqqqq");

  const Case cases[] = {
      {"", {}, "", recovery("aaaaa") + kNoTop, 2, "an empty file has no top block"},
      {"", {}, "x", recovery("aaaaa") + "x" + kNoTop, 2, "the recovery key is echoed before the error"},
      {"\x1a", {}, "x", recovery("aaaaa") + "x" + kNoTop, 2, "a file of one 0x1A byte is empty"},
      {"\x1a" + worked_example(), {}, "", recovery("aaaaa") + kNoTop, 2, "nothing behind a leading 0x1A is found"},
      {"\r\n.aaaaa\r\n" + max_text + "\r\n.ytop\r\n.zzz\r\n", {}, "z",
       shown("\r\r\n" + max_text + "\r") + kPrompt + "z", 0, "63,999 bytes load"},
      {hostile, {"c"}, "Qzz",
       shown(hostile_top) + kCodeLabel + ".aaaaaa" + kPrompt + "Q" +                          //
           shown("\r\r\nchild\r") + kCodeLabel + ".a" + kLeftArrow + kCent + " Q\r\n" + kPrompt + "z" +  //
           shown(hostile_top) + kCodeLabel + ".aaaaa\r" + kPrompt + "z",
       0, "ESC, 0x9B, NUL, DEL and other controls in text and codes show as glyphs"},
      {"\n.aaaaa Gr\xc3\xbc\xc3\x9f" "e\n\xc3\xa9 \xc2\x9b[31m ok\n.yutf\n.zzz\n.autfa\nchild\n.yone\n.zaaaaa\n", {}, "azz",
       shown(" Gr\xc3\xbc\xc3\x9f" "e\r\n\xc3\xa9 " + kReplacement + "[31m ok") + kPrompt + "a" + lf_block("child") + "z" +
           shown(" Gr\xc3\xbc\xc3\x9f" "e\r\n\xc3\xa9 " + kReplacement + "[31m ok") + kPrompt + "z",
       0, "a UTF-8 document passes as UTF-8, but U+009B becomes U+FFFD"},
      {worked_example(), {}, std::string("\x1a") + "x", kWorkedTop + kRightArrow + recovery("atop" + kRightArrow) + "x", 0,
       "Ctrl+Z typed as a choice names no block, even behind the end marker"},
      {worked_example(), {}, std::string(1, '\0') + "x", kWorkedTop + kNbsp + recovery("atop" + kNbsp) + "x", 0,
       "NUL typed is an extended key, 0xFF"},
      {"\n.aaaaa\ntop\n.yt", {}, "bx", lf_block("top") + "b" + recovery("at" + kRightArrow + kRightArrow + "b") + "x" + kNoUpLine,
       2, "a choice line at the very end: its stem runs into the end marker"},
      {"\n.aaaaa\ntop\n.ytop\n.zzz\n\x1a\n.atopa\nhidden\n.yhid\n.zaaaaa\n", {}, "ax",
       lf_block("top") + "a" + recovery("atopa") + "x", 0, "a block behind a 0x1A is never found"},
      {"\n.bbbbb\ntext\n.ytop\n.zzz\n", {}, "x", recovery("aaaaa") + "x" + kNoTop, 2, "no top block"},
      {".aaaaa\ntext\n.ytop\n.zzz\n", {}, "", recovery("aaaaa") + kNoTop, 2,
       "a header line at byte 0 has no line feed before it"},
      {missing_up, {}, "azxz", missing_up_walk + "x" + lf_block("top") + "z", 0,
       "an up line naming a missing block leads back to the top block"},
      {missing_up, {}, "az", missing_up_walk + lf_block("top"), 0, "keys that run out at the recovery"},
      {yz_codes, {}, "azqxbzzz",
       crlf_block("top") + "a" + crlf_block("child") + "z" + crlf_block("why block") + "q" + recovery("awhyq") + "x" +
           crlf_block("top") + "b" + crlf_block("other") + "z" + crlf_block("zed block") + "z" + crlf_block("top") + "z",
       0, "codes beginning with y or z are found as any code"},
      {"\n.aaaaa\ntop\n.ytop\n.zzz\n.atopa\nchild\n.yone\n.zzzabc\n", {}, "az",
       lf_block("top") + "a" + lf_block("child") + "z", 0, "an up line naming a code that begins zz is the top marker"},
      {open_end, {}, "ab", open_end_shown + "b" + kNoChoiceLine, 2, "the last block has no choice line: a letter"},
      {open_end, {}, "az", open_end_shown + "z" + kNoUpLine, 2, "the last block has no up line: z"},
      {long_block, {}, "", long_first_page, 0, "keys that run out in the middle of a page"},
      {long_block, {}, "\x1b", long_first_page, 0, "Escape in the middle of a page"},
      {long_block, {}, "x", long_first_page + kClear + "\r\n" + numbered_lines(8, 29, "\r\r\n") + "line 30\r" + kPrompt, 0,
       "the last page of 30 lines shows lines 8 to 30"},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    dir.write("doc.txt", c.doc);
    std::vector<std::string> args = {"doc.txt"};
    args.insert(args.end(), c.option.begin(), c.option.end());
    ProcessResult r = run_dotmenu(args, c.keys, dir.path());
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.status, c.status);
    expect_clean_run(r);
  }
}

TEST(BadInput, NamesAndSelectorFiles) {
  struct Case {
    std::vector<std::string> args;
    std::function<void(const TempDir&)> setup;
    std::string want;
    int status;
    const char* why;
    bool posix_only = false;  // devices, and names Windows cannot be given
  };
  auto nothing = [](const TempDir&) {};
  // The inner lambda copies `bytes`, since it runs after this call's parameter is gone. Selector 7
  // turns `MENU001.TXT` into `MENU007.TXT` by replacing its seventh character, and a zero there
  // cuts the name to `MENU00`. `MENU001.TXT` itself is not written, so a run that ignored the
  // selector would fail.
  auto selector = [](std::string bytes) {
    return [bytes](const TempDir& d) {
      d.write("polled.dat", bytes);
      d.write("MENU007.TXT", worked_example());
      d.write("MENU00", worked_example());
    };
  };
  // 300 characters through directories, so that the file can exist.
  std::string long_path;
  while (long_path.size() < 280) long_path += "abcdefghij/";
  // The loop stops at 26 parts of 11 characters, 286 in all, so 14 letters make the file's name
  // and the path comes to 300. No single part is long, unlike `long_name` in the next test, which
  // cannot be opened.
  long_path += std::string(300 - long_path.size(), 'm');
  const Case cases[] = {
      {{"/dev/null"}, nothing, recovery("aaaaa") + "z" + kNoTop, 2, "/dev/null is an empty document", true},
      {{long_path},
       [&](const TempDir& d) {
         std::filesystem::create_directories(d.path() / std::filesystem::path(long_path).parent_path());
         d.write(long_path, worked_example());
       },
       kWorkedTop + "z", 0, "a path of 300 characters loads"},
      {{"MENU001.TXT", "f"}, selector("7" + std::string(39, 'x')), kWorkedTop + "z", 0,
       "a polled.dat of 40 bytes: only the first counts"},
      {{"MENU001.TXT", "f"}, selector(std::string(1, '\0') + "7"), kWorkedTop + "z", 0,
       "a zero selector byte ends the name: MENU00"},
      {{"men\xc3\xba \xe2\x86\x92 \xf0\x9f\x93\x9c.txt"},
       [](const TempDir& d) { d.write("men\xc3\xba \xe2\x86\x92 \xf0\x9f\x93\x9c.txt", worked_example()); }, kWorkedTop + "z", 0,
       "a name in UTF-8, with a character beyond the 16-bit plane, loads"},
  };
  for (const Case& c : cases) {
    if (kWindowsProgram && c.posix_only) continue;
    SCOPED_TRACE(c.why);
    TempDir dir;
    c.setup(dir);
    ProcessResult r = run_dotmenu(c.args, "z", dir.path());
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.status, c.status);
    expect_clean_run(r);
  }
}

// Every fatal message of start-up and loading, each alone on the screen: a
// bad command line, selector file or document file ends the program before
// anything else is written.
TEST(BadInput, FatalStartupMessages) {
  struct Case {
    std::vector<std::string> args;
    std::optional<std::string> selector;  // the bytes of polled.dat; none: no polled.dat
    std::string want;
    const char* why;
    bool selector_is_dir = false;  // polled.dat is a directory
    bool posix_only = false;       // devices, and names Windows cannot be given
  };
  const std::string long_name(300, 'n');
  // `{}` as selector means no `polled.dat`, while `""` writes an empty one; the two end in
  // different messages. Option f needs seven characters, since the selector replaces the seventh:
  // `MENU01` is too short, `MENU001` becomes `MENU005`.
  const Case cases[] = {
      {{}, {}, "error: no filename ", "no argument"},
      {{"missing.txt"}, {}, "error: cannot open missing.txt", "a missing file"},
      {{""}, {}, "error: cannot open ", "an empty name"},
      {{long_name}, {}, "error: cannot open " + long_name, "a name of 300 characters, longer than a file name may be"},
      {{"subdir"}, {}, "error: cannot read subdir", "a directory opens but cannot be read"},
      {{"limit.txt"}, {}, "error: file too big ", "64,000 bytes are too many"},
      {{"past.txt"}, {}, "error: file too big ", "64,001 bytes"},
      {{"huge.txt"}, {}, "error: file too big ", "far too many bytes"},
      {{"/dev/zero"}, {}, "error: file too big ", "a device that never ends fills the space", false, true},
      {{"MENU001.TXT", "f"}, {}, "error: cannot open polled.dat", "option f without polled.dat"},
      {{"MENU001.TXT", "f"}, "", "error: cannot read polled.dat", "an empty polled.dat gives no byte"},
      {{"MENU001.TXT", "f"}, {}, "error: cannot read polled.dat", "polled.dat is a directory", true},
      {{"MENU0", "f"}, "7", "error: name too short MENU0", "option f with five characters"},
      {{"MENU01", "f"}, "7", "error: name too short MENU01", "option f with six characters"},
      {{"", "f"}, "7", "error: name too short ", "option f with an empty name"},
      {{"MENU001", "f"}, "5", "error: cannot open MENU005", "option f with seven characters"},
      {{"MENU001.TXT", "f"}, "9", "error: cannot open MENU009.TXT", "the changed name is reported"},
      {{"MENU001.TXT", "f"}, std::string(1, '\0'), "error: cannot open MENU00", "a zero selector byte ends the name"},
      {{"MENU001.TXT", "f"}, "\x1b", "error: cannot open MENU00" + kLeftArrow + ".TXT",
       "a selector byte ESC shows as its glyph in the message"},
      {{"a\x1b[2Jb\x9b\xc2\x9b\x01\xc3\xa9"}, {},
       "error: cannot open a" + kLeftArrow + "[2Jb" + kCent + kReplacement + kSmiley + "\xc3\xa9",
       "controls in a name never reach the terminal; UTF-8 passes", false, true},
      {{"men\xc3\xba.txt"}, {}, "error: cannot open men\xc3\xba.txt", "a UTF-8 name is shown as it was given"},
  };
  TempDir dir;
  std::filesystem::create_directory(dir.path() / "subdir");
  dir.write("limit.txt", std::string(kDocumentSpace, 'x'));
  dir.write("past.txt", std::string(kDocumentSpace + 1, 'x'));
  dir.write("huge.txt", std::string(1000000, '\n'));
  const std::filesystem::path selector = dir.path() / kSelectorFile;
  for (const Case& c : cases) {
    if (kWindowsProgram && c.posix_only) continue;
    SCOPED_TRACE(c.why);
    // The directory is shared by the cases, so a selector left by the last one would change this
    // one. `remove_all` also takes a directory of that name and does not fail when there is
    // nothing.
    std::filesystem::remove_all(selector);
    if (c.selector_is_dir) std::filesystem::create_directory(selector);
    if (c.selector) dir.write(kSelectorFile, *c.selector);
    // The key z is offered but its echo is in no expected output: the program has to end before it
    // takes a key.
    ProcessResult r = run_dotmenu(c.args, "z", dir.path());
    EXPECT_EQ(r.out, c.want);
    EXPECT_EQ(r.status, 2);
    expect_clean_run(r);
  }
}

// FIFOs are POSIX's alone: the Windows build is not tried with one.
#ifndef DOTMENU_WINDOWS_PROGRAM
// Opens the FIFO `path` for writing once a reader has it open, then writes
// `doc` in `pieces` parts with a pause between them. Gives up after two seconds
// without a reader, so that a failed run cannot hang the test.
void write_slowly(const std::string& path, const std::string& doc, std::size_t pieces) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  int fd = -1;
  // Opening a FIFO for writing with `O_NONBLOCK` fails while no reader has it open, instead of
  // waiting, which is what makes the deadline work.
  while ((fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0) {
    if (std::chrono::steady_clock::now() > deadline) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // Writes are to block from here on, so that a full pipe makes the writer wait instead of cutting
  // a piece short, which the loop below takes for a failure.
  fcntl(fd, F_SETFL, 0);
  // The added 1 keeps the step above zero, without which a document shorter than `pieces` would
  // loop for ever. 11 bytes in 5 pieces give a step of 3 and parts of 3, 3, 3 and 2, so there can
  // be fewer parts than asked but not more.
  std::size_t step = doc.size() / pieces + 1;
  for (std::size_t at = 0; at < doc.size(); at += step) {
    std::string piece = doc.substr(at, step);
    if (write(fd, piece.data(), piece.size()) != static_cast<ssize_t>(piece.size())) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  close(fd);
}

TEST(BadInput, FifoThatDeliversTheDocumentInSlowPieces) {
  TempDir dir;
  std::string fifo = (dir.path() / "menu.fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::thread writer(write_slowly, fifo, worked_example(), 5);
  ProcessResult r = run_dotmenu({"menu.fifo"}, "bzz", dir.path());
  // A `std::thread` destroyed while still joinable ends the whole test program, so the join may
  // not be skipped.
  writer.join();
  EXPECT_EQ(r.out, kWorkedTop + "b" + shown("\r\r\nThe second child\r") + kPrompt + "z" + kWorkedTop + "z");
  EXPECT_EQ(r.status, 0);
  expect_clean_run(r);
}
#endif

// Random bytes of a fixed seed; mt19937 gives the same on every platform.
std::string random_bytes(std::uint32_t seed, std::size_t n, const std::function<bool(unsigned char)>& allowed) {
  // The low byte of each draw is used directly because the standard library's distributions may
  // differ between platforms. Bytes that `allowed` turns down are drawn again, so it must accept
  // some or the loop never ends.
  std::mt19937 gen(seed);
  std::string out;
  while (out.size() < n) {
    auto b = static_cast<unsigned char>(gen() & 0xFF);
    if (allowed(b)) out += static_cast<char>(b);
  }
  return out;
}

// The code points of well-formed UTF-8 `s`; empty when it is not well-formed.
std::u32string code_points(const std::string& s) {
  std::u32string out;
  for (std::size_t at = 0; at < s.size();) {
    char32_t cp = 0;
    std::size_t len = utf8_sequence_length(std::string_view(s).substr(at), cp);
    if (len == 0) return {};
    out += cp;
    at += len;
  }
  return out;
}

TEST(BadInput, RandomBinaryDocuments) {
  TempDir dir;
  // A whole file of random bytes holds no top block: always the same end.
  std::string binary = random_bytes(1, 4096, [](unsigned char) { return true; });
  // Guards the choice of seed: the expected end holds only if no top header lies before the first
  // 0x1A, where the document stops. Without a 0x1A, `substr` takes everything.
  ASSERT_EQ(binary.substr(0, binary.find('\x1a')).find("\n.aaaaa"), std::string::npos);
  dir.write("binary.bin", binary);
  ProcessResult whole = run_dotmenu({"binary.bin"}, "x", dir.path());
  EXPECT_EQ(whole.out, recovery("aaaaa") + "x" + kNoTop);
  EXPECT_EQ(whole.status, 2);
  expect_clean_run(whole);

  // Random bytes as the text of the top block: one character on the screen
  // for each byte, the text's own controls as themselves or as glyphs.
  std::string text = "\xff" + random_bytes(2, 2000, [](unsigned char b) { return b != '\n' && b != 0x1A; });
  // The leading 0xFF occurs nowhere in UTF-8, so the document is shown as glyphs, one for each
  // byte, whatever follows. Line feeds are left out so that the text cannot begin a header, choice
  // or up line of its own, and 0x1A because it would end the document.
  dir.write("text.bin", "\r\n.aaaaa\r\n" + text + "\r\n.ytop\r\n.zzz\r\n");
  ProcessResult r = run_dotmenu({"text.bin"}, "z", dir.path());
  EXPECT_EQ(r.status, 0);
  expect_clean_run(r);
  const std::string head = shown("\r\r\n");
  const std::string tail = "\r" + kPrompt + "z";
  ASSERT_GT(r.out.size(), head.size() + tail.size());
  EXPECT_EQ(r.out.substr(0, head.size()), head);
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  std::u32string shown_text = code_points(r.out.substr(head.size(), r.out.size() - head.size() - tail.size()));
  // Must hold before the loop, which indexes both strings alike. It also fails when the output was
  // not well-formed, as `code_points` then returns nothing.
  ASSERT_EQ(shown_text.size(), text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto b = static_cast<unsigned char>(text[i]);
    bool as_itself = (b >= 0x20 && b < 0x7F) || b == '\r' || b == '\b' || b == '\a' || b == '\t';
    if (as_itself) {
      EXPECT_EQ(shown_text[i], b) << "byte " << i;
    } else {
      // 0xA0 is the first code point past the second range of controls, so a byte outside the list
      // above may come out neither as ASCII nor as a control; zero alone may be a blank.
      EXPECT_TRUE(shown_text[i] >= 0xA0 || (b == 0 && shown_text[i] == ' ')) << "byte " << i;
    }
  }
}

// What the terminal console must write for what the browser wrote to a
// recording console: its clears and cursor moves as escape sequences, every
// other byte through the renderer.
std::string as_terminal_output(const std::string& recorded, bool utf8) {
  const std::string clear = RecordingConsole::kClear;
  const std::string at = "<AT 1,1>";
  Renderer renderer;
  renderer.set_utf8(utf8);
  std::string out;
  for (std::size_t i = 0; i < recorded.size();) {
    // Near the end of the string `compare` looks at what is left, which is then shorter than the
    // marker and so unequal; no bounds check is needed. A cursor move to any other place is not
    // matched and would go out as text.
    const std::string* marker = recorded.compare(i, clear.size(), clear) == 0 ? &clear
                                : recorded.compare(i, at.size(), at) == 0  ? &at
                                                                           : nullptr;
    if (marker == nullptr) {
      renderer.feed(static_cast<unsigned char>(recorded[i++]), out);
      continue;
    }
    // Bytes the renderer still holds belong before the escape sequence; let go later, they would
    // land on the new screen or be joined with what follows.
    renderer.flush(out);
    out += marker == &clear ? "\x1b[0m\x1b[2J" : "\x1b[2;2H";
    i += marker->size();
  }
  renderer.flush(out);
  return out;
}

// A random document of header, choice, up and text lines over a few codes,
// with either line end and random bytes in its text (but no "<", which the
// recording console uses for its markers).
std::string random_document(std::mt19937& gen) {
  // The lists are made to meet: stem `top` with key a gives `atopa`, `one` with a gives `aonea`,
  // and `aaaaa` is the top block. No choice can build `qqqqq`, as a choice's code begins with a,
  // and `zz` behind `.z` forms the marker of the top.
  const char* codes[] = {"aaaaa", "atopa", "atopb", "aonea", "qqqqq", "zz"};
  const char* stems[] = {"top", "one", "xyz"};
  std::string doc = gen() % 8 == 0 ? "" : "\n";
  std::string eol = gen() % 2 == 0 ? "\n" : "\r\n";
  int lines = static_cast<int>(gen() % 60);
  for (int i = 0; i < lines; ++i) {
    // On average half the lines are text and a sixth each are header, choice and up lines. Text
    // bytes may themselves be a line feed or 0x1A, so a line can break in two or the document can
    // end early.
    switch (gen() % 6) {
      case 0: doc += std::string(".") + codes[gen() % 6]; break;
      case 1: doc += std::string(".y") + stems[gen() % 3]; break;
      case 2: doc += std::string(".z") + codes[gen() % 6]; break;
      default:
        for (int n = static_cast<int>(gen() % 40); n > 0; --n) {
          auto b = static_cast<char>(gen() & 0xFF);
          doc += b == '<' ? '>' : b;
        }
    }
    doc += eol;
  }
  return doc;
}

TEST(BadInput, RandomDocumentsAndKeysMatchTheBrowserOverARecordingConsole) {
  // Keys that a pipe delivers as themselves, one byte a key.
  const std::string key_bytes = "abcqxz?\\.\r1";
  std::mt19937 gen(4);
  TempDir dir;
  for (int run = 0; run < 150; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    std::string doc = random_document(gen);
    std::string keys;
    for (int n = static_cast<int>(gen() % 12); n > 0; --n) keys += key_bytes[gen() % key_bytes.size()];
    dir.write("doc.txt", doc);
    ProcessResult r = run_dotmenu({"doc.txt"}, keys, dir.path());
    // The same document and keys go through the browser over the recording console, and that run
    // is the model for both the output and the status.
    BrowserRun want = run_browser(doc, keys);
    DocumentBytes loaded = make_document(doc);
    // The test has to look at the loaded bytes within the document's length, as `doc` may hold
    // more than is ever shown, such as bytes behind a 0x1A.
    bool utf8 = is_utf8_document(loaded.data(), document_length(loaded));
    EXPECT_EQ(r.out, as_terminal_output(want.output, utf8));
    EXPECT_EQ(r.status, want.status);
    EXPECT_TRUE(r.status == 0 || r.status == 2);
    expect_clean_run(r);
    // Stops at the first failing run. The generator's seed is fixed, so the run number in the
    // trace leads back to the same document and keys.
    if (HasFailure()) break;
  }
}

}  // namespace
}  // namespace dotmenu
