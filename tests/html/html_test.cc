// dotmenu-html from outside: what it refuses and with which words, where it
// may write, the names and bytes of what it writes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "support/binary_run.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

namespace fs = std::filesystem;

// No working directory is passed on, so relative words such as menu.txt and site resolve in the
// current directory. The tests rely on that being their TempDir, so build the TempDir before
// calling this. The first element of argv is the program's own name, as exec expects.
ProcessResult run_html(const std::vector<std::string>& words) {
  std::vector<std::string> argv = {DOTMENU_HTML_BINARY};
  argv.insert(argv.end(), words.begin(), words.end());
  return run_program(DOTMENU_HTML_BINARY, argv, "");
}

// Every file of a site, by name.
std::map<std::string, std::string> site_files(const fs::path& dir) {
  // Being an ordered map, it lets two sites be compared with == whatever order the directory
  // iterator gives, which is unspecified. Such a comparison covers both the names and the bytes.
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path());
  return files;
}

// The names in `dir`, to see that nothing was left behind.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  // Sorted, since directory order is unspecified. Expected lists must therefore stand in byte
  // order: a leading dot comes before capitals, and capitals before small letters. Hidden names
  // are included, so a build folder left behind shows up here.
  std::sort(names.begin(), names.end());
  return names;
}

// Two blocks. The child's code is "a", the stem "top" from the .ytop line, then the key: typing a
// at the top looks for atopa. The line .zaaaaa leads back up. The text starts with a line end
// because a header line on the very first byte is never found.
const char kSmallMenu[] = "\r\n.aaaaa Top\r\na  one\r\n.ytop\r\n.zzz\r\n.atopa One\r\ntext\r\n.yone\r\n.zaaaaa\r\n";

TEST(HtmlRefuses, WhatDotmenuRefusesBeforeItsFirstKeyWait) {
  struct Case {
    std::string document;  // written to menu.txt unless empty and `words` names another
    std::vector<std::string> words;
    std::string want_err;
    const char* why;
  };
  // In the last case the directory can be opened but not read, hence "cannot read" and not "cannot
  // open". In the case with f, the directory holds only menu.txt, so polled.dat is missing.
  const Case cases[] = {
      {"", {"missing.txt", "site"}, "error: cannot open missing.txt\n", "no such document"},
      {"", {"menu.txt", "site"}, "error: cant find code \n.aaaaa\n", "an empty document has no top block"},
      {"\r\n.atopa One\r\n.yone\r\n.zaaaaa\r\n",
       {"menu.txt", "site"},
       "error: cant find code \n.aaaaa\n",
       "no top block"},
      {".aaaaa Top\r\n.ytop\r\n.zzz\r\n",
       {"menu.txt", "site"},
       "error: cant find code \n.aaaaa\n",
       "a header line on the very first byte is never found"},
      {std::string(64000, 'x'), {"menu.txt", "site"}, "error: file too big \n", "64,000 bytes"},
      {kSmallMenu, {"menu.txt", "site", "f"}, "error: cannot open polled.dat\n", "option f without its file"},
      {kSmallMenu, {".", "site"}, "error: cannot read .\n", "a directory as the document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    // Written for each case, even with empty text, so the directory holds exactly this one name
    // before the run and the closing check can expect it alone.
    dir.write("menu.txt", c.document);
    ProcessResult r = run_html(c.words);
    EXPECT_EQ(r.status, 2);
    // dotmenu's words come last, after what dotmenu-check reports.
    EXPECT_TRUE(r.err.ends_with(c.want_err)) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"menu.txt"}) << "no site, and nothing beside it";
  }
}

// The option word is dotmenu's: "c" starts with the code line on, "f" takes
// the seventh character of the name from polled.dat.
TEST(HtmlOption, IsReadAsDotmenuReadsIt) {
  struct Case {
    std::vector<std::string> words;
    const char* in_first_page;
    const char* not_in_first_page;
    const char* why;
  };
  // In MENU001.TXT the seventh character is the 1, and the 7 in polled.dat turns the name into
  // MENU007.TXT. The word cx acts as c does, so its first letter is enough. An unknown word such
  // as C is not refused: the status is still 0 and the page is that of no option.
  const Case cases[] = {
      {{"MENU001.TXT", "site"}, "One of one", "the code for this text", "no option"},
      {{"MENU001.TXT", "site", "f"}, "Seven of seven", "One of one", "f: MENU007.TXT"},
      {{"MENU001.TXT", "site", "cx"}, "the code for this text is  .aaaaaa", "Seven", "c: the code line from the start"},
      {{"MENU001.TXT", "site", "C"}, "One of one", "the code for this text", "upper case selects nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("MENU001.TXT", "\r\n.aaaaa One of one\r\n.yone\r\n.zzz\r\n");
    dir.write("MENU007.TXT", "\r\n.aaaaa Seven of seven\r\n.ysev\r\n.zzz\r\n");
    dir.write("polled.dat", "7");
    ProcessResult r = run_html(c.words);
    ASSERT_EQ(r.status, 0) << r.err;
    // index.html is the top block's first screen, so its text shows which of the two documents was
    // opened and whether the code line was on.
    std::string first = read_file(dir.path() / "site" / "index.html");
    EXPECT_NE(first.find(c.in_first_page), std::string::npos) << first;
    EXPECT_EQ(first.find(c.not_in_first_page), std::string::npos) << first;
  }
}

TEST(HtmlRefuses, AWrongCommandLineWithItsUsage) {
  struct Case {
    std::vector<std::string> words;
    std::string want_first_line;
    const char* why;
  };
  // The expected text for the control bytes has doubled backslashes: the message must hold the
  // four visible characters \x1b, not the escape byte itself.
  const Case cases[] = {
      {{"menu.txt"}, "dotmenu-html: no directory", "no directory"},
      {{}, "dotmenu-html: no document and no directory", "no words"},
      {{"--max-pages", "0", "menu.txt", "site"}, "dotmenu-html: --max-pages needs a number of pages, 1 or more", "0"},
      {{"--max-pages", "x", "menu.txt", "site"}, "dotmenu-html: --max-pages needs a number of pages, 1 or more", "x"},
      {{"--max-pages"}, "dotmenu-html: --max-pages needs a number of pages, 1 or more", "no number"},
      {{"--lang", "e n", "menu.txt", "site"}, "dotmenu-html: --lang needs a language tag, such as en, fr or pt-BR",
       "a blank in the tag"},
      {{"--lang", "\"><x", "menu.txt", "site"}, "dotmenu-html: --lang needs a language tag, such as en, fr or pt-BR",
       "markup in the tag"},
      {{"--lang", "12", "menu.txt", "site"}, "dotmenu-html: --lang needs a language tag, such as en, fr or pt-BR",
       "digits first"},
      {{"--lang"}, "dotmenu-html: --lang needs a language tag, such as en, fr or pt-BR", "no tag"},
      {{"--pages", "menu.txt", "site"}, "dotmenu-html: unknown option --pages", "an option it does not know"},
      {{"-\x1b]0;T\x07", "menu.txt", "site"}, "dotmenu-html: unknown option -\\x1b]0;T\\x07", "shown safely"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("menu.txt", kSmallMenu);
    ProcessResult r = run_html(c.words);
    EXPECT_EQ(r.status, 2);
    // Only the first line is compared here. If the message had no line end, find would give npos
    // and the whole text would be compared. The usage line is looked for with a line end before
    // it, so it has to start a line of its own.
    EXPECT_EQ(r.err.substr(0, r.err.find('\n')), c.want_first_line);
    EXPECT_NE(r.err.find("\nusage: dotmenu-html [--max-pages N] [--lang TAG] [--replace] [--live] [--] DOCUMENT DIR [OPTION]\n"),
              std::string::npos)
        << r.err;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"menu.txt"});
  }
  // The TempDirs of the loop are gone by now, so menu.txt need not exist: the empty name has to be
  // refused before the document is opened. This message must also stand alone, without the usage
  // line.
  ProcessResult r = run_html({"menu.txt", ""});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "dotmenu-html: the directory name is empty\n");
}

// "--" ends the options: a document whose name begins with "-" is published.
TEST(HtmlOption, DoubleDashEndsTheOptions) {
  TempDir dir;
  dir.write("-menu.txt", kSmallMenu);
  // The words before the double dash still act as options. --replace is accepted although no site
  // exists yet, and a limit of 50 leaves ample room for this small menu.
  ProcessResult r = run_html({"--replace", "--max-pages", "50", "--", "-menu.txt", "site"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path() / "site" / "index.html"));
}

TEST(HtmlTarget, OnlyANewOrEmptyDirectoryReceivesTheSite) {
  struct Case {
    // A plain function pointer, so the lambdas in the table cannot capture anything. Whatever a
    // case needs must come from the path it is given, once its TempDir exists.
    void (*prepare)(const fs::path& site);
    int want_status;
    const char* want_err;  // after "dotmenu-html: site: "
    const char* why;
  };
  // The symbolic link points to a real directory and is refused all the same, with the words used
  // for a plain file: the name itself is judged, not what it leads to.
  const Case cases[] = {
      {[](const fs::path&) {}, 0, "", "a new directory"},
      {[](const fs::path& s) { fs::create_directory(s); }, 0, "", "an empty directory"},
      {[](const fs::path& s) {
         fs::create_directory(s);
         std::ofstream(s / "keep.txt") << "mine";
       },
       2, "exists and is not an empty directory (a site made by dotmenu-html? --replace rebuilds it)",
       "a directory that holds a file"},
      {[](const fs::path& s) { std::ofstream(s) << "mine"; }, 2, "exists and is not a directory", "a file of that name"},
      {[](const fs::path& s) { fs::create_directory_symlink(s.parent_path(), s); }, 2, "exists and is not a directory",
       "a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("menu.txt", kSmallMenu);
    fs::path site = dir.path() / "site";
    c.prepare(site);
    // Taken after the case is prepared, so it includes whatever prepare made. A refused run must
    // leave exactly these names.
    std::vector<std::string> before = names_in(dir.path());
    ProcessResult r = run_html({"menu.txt", "site"});
    EXPECT_EQ(r.status, c.want_status) << r.err;
    if (c.want_status == 0) {
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(fs::exists(site / "index.html"));
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"menu.txt", "site"})) << "nothing left beside it";
    } else {
      EXPECT_EQ(r.err, std::string("dotmenu-html: site: ") + c.want_err + "\n");
      EXPECT_EQ(names_in(dir.path()), before) << "nothing changed";
      // is_directory follows symbolic links, so the link case has to be ruled out separately.
      // Otherwise the check would look for index.html in the parent directory that the link points
      // to.
      if (fs::is_directory(site) && !fs::is_symlink(site)) {
        EXPECT_FALSE(fs::exists(site / "index.html"));
      }
    }
  }
}

TEST(HtmlTarget, AParentThatIsMissingIsReported) {
  TempDir dir;
  dir.write("menu.txt", kSmallMenu);
  ProcessResult r = run_html({"menu.txt", "no/such/site"});
  EXPECT_EQ(r.status, 2);
  // The message names the directory just as it was typed, followed by the system's own text for
  // the error.
  EXPECT_EQ(r.err, "dotmenu-html: no/such/site: No such file or directory\n");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"menu.txt"});
}

TEST(HtmlTarget, AWritePastTheFileSizeLimitIsReported) {
  // A page of 20 full lines is more than the one kilobyte the limit allows.
  std::string text;
  // Each line is 70 characters and two line-end bytes, so the 20 lines come to 1,440 bytes before
  // any of the page's frame is added.
  for (int i = 0; i < 20; ++i) text += std::string(70, 'x') + "\r\n";
  TempDir dir;
  dir.write("menu.txt", "\r\n.aaaaa Top\r\n" + text + ".ytop\r\n.zzz\r\n");
  // With sh -c, the first word after the script becomes $0, so the path of the program needs no
  // quoting of its own. The exec puts the program in the shell's place: it inherits the file size
  // limit, and the status seen is its own.
  ProcessResult r = run_program("/bin/sh", {"sh", "-c", "ulimit -f 1; exec \"$0\" menu.txt site", DOTMENU_HTML_BINARY}, "");
  // By default the signal SIGXFSZ ends a process that writes past its limit. Only when it is
  // ignored or handled does the write return the error "File too large", which the program can
  // then report and clean up after.
  EXPECT_EQ(r.status, 2) << "not killed by SIGXFSZ";
  EXPECT_NE(r.err.find("File too large\n"), std::string::npos) << r.err;
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"menu.txt"}) << "nothing left behind";
}

// Markup in the text, the title and the codes stays text, and no file name
// holds a byte of the document but "a" to "z" and "0" to "9".
TEST(HtmlPages, DocumentBytesNeverReachAPageOrANameUnescaped) {
  TempDir dir;
  // The stem of the top block is <&\", so the codes themselves carry markup. The two children
  // differ only in the case of their last letter, a and A. Their own .y lines hold a path, /..,
  // and an escape byte, to show that neither gets into a file name or a page.
  dir.write("menu.txt",
            "\r\n.aaaaa </title><script>alert(1)</script>\r\n</pre><script>x()</script> & <!--\r\n"
            ".y<&\"\r\n.zzz\r\n"
            ".a<&\"a </pre>\r\n.y/..\r\n.zaaaaa\r\n"
            ".a<&\"A Upper\r\n.y\x1b[2\r\n.zaaaaa\r\n");
  ProcessResult r = run_html({"menu.txt", "site"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> files = site_files(dir.path() / "site");
  ASSERT_GT(files.size(), 2u);
  const std::regex kName("[a-z0-9_]+\\.html");
  // Maps each name in small letters to the name itself. emplace reports false when the key is
  // already there, that is when two names would be one file on a file system that ignores case.
  std::map<std::string, std::string> folded;
  for (const auto& [name, html] : files) {
    SCOPED_TRACE(name);
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(folded.emplace(lower, name).second) << "two names differ only in case";
    // Checked before the skip below, so it also covers the style sheet, the script and the marker.
    EXPECT_EQ(html.find('\x1b'), std::string::npos) << "an escape byte reached the file";
    // The counts of tags below hold for pages that show a screen. Files without one have a frame
    // of their own and are passed over.
    if (html.find("<pre id=\"screen\">") == std::string::npos) continue;
    EXPECT_TRUE(std::regex_match(name, kName));
    // Each of these belongs to the page's frame exactly once. If the document's own </title> or
    // <script> came through as markup, the count would be 2.
    for (const char* tag : {"<script", "</script>", "<pre", "</pre>", "<title>", "</title>"}) {
      std::size_t n = 0;
      for (std::size_t at = html.find(tag); at != std::string::npos; at = html.find(tag, at + 1)) ++n;
      EXPECT_EQ(n, 1u) << tag;
    }
    EXPECT_EQ(html.find("<!--"), std::string::npos);
  }
  // In a name, a byte other than a small letter or a digit becomes an underscore and two hex
  // digits: < is _3c, & is _26, the double quote is _22 and A is _41. That keeps the two children
  // apart even where case is ignored.
  EXPECT_TRUE(files.count("a_3c_26_22a__0a_p0_c0_prompt.html"));
  EXPECT_TRUE(files.count("a_3c_26_22_41__0a_p0_c0_prompt.html")) << "upper case is escaped";
  EXPECT_TRUE(files.count("block_a_3c_26_22_41.html")) << "the block's address";
}

// The links of a page stand as a reader meets them: the choices in the order
// of their rows, a menu of two columns row by row and each named by its own
// column, then the commands in words, then the contents; each page has the
// document's language and a title of the document's and the block's.
TEST(HtmlPages, LinksStandInTheOrderOfTheScreenNamedInWords) {
  TempDir dir;
  // In the first row b stands to the left of a, so reading order and alphabetical order differ.
  // The two choices share one line, so each label has to be cut at its own column.
  dir.write("menu.txt",
            "\r\n.aaaaa Deux colonnes\r\n  b  deux           a  un\r\n  c  trois\r\n.ytop\r\n.zzz\r\n"
            ".atopa Un\r\n.yun\r\n.zaaaaa\r\n.atopb Deux\r\n.ydeu\r\n.zaaaaa\r\n"
            ".atopc Trois\r\n.ytro\r\n.zaaaaa\r\n");
  ProcessResult r = run_html({"--lang", "fr", "menu.txt", "site"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> files = site_files(dir.path() / "site");
  // A missing page gives an empty string here, so the searches fail with a message instead of
  // crashing. Lookups that add further entries leave this reference valid, as std::map does not
  // move its elements.
  const std::string& index = files["index.html"];
  std::vector<std::string> names;
  // The site's own words are English, and marked so on a French page.
  const std::regex kLink("<a data-key=\"[0-9a-f]{2}\"( lang=\"en\")? href=\"[a-z0-9_.]+\">([^<]*)</a>");
  // Group 1 matches only when the link carries lang="en", which adds the "en: " prefix; group 2 is
  // the label. So the list checks the order, the words and the language mark of each link at once.
  for (auto it = std::sregex_iterator(index.begin(), index.end(), kLink); it != std::sregex_iterator(); ++it) {
    names.push_back(std::string((*it)[1].matched ? "en: " : "") + std::string((*it)[2]));
  }
  // At the top z has nowhere to go up to, so it is labelled End, as Escape and the full stop are.
  // The choices carry no language mark because they are in the document's own French.
  EXPECT_EQ(names, (std::vector<std::string>{"b  deux", "a  un", "c  trois", "en: End (z)", "en: Help (\\)",
                                              "en: Show the code (?)", "en: End (Escape)", "en: End (.)"}));
  // This link has no data-key, so the pattern above does not collect it. The closing nav tag in
  // the search text proves that it stands last.
  EXPECT_NE(index.find("<a lang=\"en\" href=\"contents.html\">Contents</a></nav>"), std::string::npos);
  EXPECT_NE(index.find("<title>Deux colonnes</title>"), std::string::npos);
  EXPECT_NE(index.find("<h1 class=\"vh\">Deux colonnes</h1>"), std::string::npos);
  const std::string& child = files["atopa__0a_p0_c0_prompt.html"];
  EXPECT_NE(child.find("<title>Deux colonnes: Un</title>"), std::string::npos) << child;
  EXPECT_NE(child.find(">Up (z)</a>"), std::string::npos) << "z goes up below the top";
  // After the help screen the key typed goes up, as z does, or ends at the top.
  EXPECT_NE(files["atopa__0a_p0_c0_help.html"].find(">Up (any key)</a>"), std::string::npos);
  EXPECT_NE(files["aaaaa_a_p0_c0_help.html"].find(">End (any key)</a>"), std::string::npos);
  EXPECT_NE(files["contents.html"].find("<title>Deux colonnes: contents</title>"), std::string::npos);
  EXPECT_NE(files["end.html"].find("The document ends here."), std::string::npos);
  // The headings' English words are marked so after the document's French title.
  EXPECT_NE(files["contents.html"].find("<h1>Deux colonnes: <span lang=\"en\">contents</span></h1>"),
            std::string::npos);
  EXPECT_NE(files["end.html"].find("<h1>Deux colonnes: <span lang=\"en\">the end</span></h1>"), std::string::npos);
  // Takes in the screens, the contents, the end page, 404.html and the block addresses alike. Had
  // a lookup above added an empty entry for a missing page, it would fail here too.
  for (const auto& [name, html] : files) {
    if (!name.ends_with(".html")) continue;
    SCOPED_TRACE(name);
    EXPECT_NE(html.find("<html lang=\"fr\">"), std::string::npos);
    EXPECT_NE(html.find("<link rel=\"icon\" href=\"data:,\">"), std::string::npos);
    EXPECT_EQ(html.find("%"), std::string::npos) << "no name needs URL escaping";
  }
  EXPECT_TRUE(files.count("404.html"));
  EXPECT_TRUE(files.count("block_atopb.html"));
}

// An up line that names a block the document does not hold: dotmenu shows
// the notice of the missing code there, reads a key and goes up again from
// where it stood, to the top; z and the key after the help screen lead so,
// while a key that selects no child still has no link.
TEST(HtmlPages, GoingUpToAMissingBlockLeadsWhereDotmenuGoesAfterTheNotice) {
  TempDir dir;
  // Lost's up line .zanone names the block anone, which is not in the document. Its stem is los,
  // and no block has a code that starts with alos, so typing a there selects nothing.
  dir.write("lost.txt",
            "\r\n.aaaaa Top\r\n  a  lost\r\n.ytop\r\n.zzz\r\n"
            ".atopa Lost\r\nIts up line names a block that is not here.\r\n.ylos\r\n.zanone\r\n");
  ProcessResult r = run_html({"lost.txt", "site"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> files = site_files(dir.path() / "site");
  const std::string& lost = files["atopa__0a_p0_c0_prompt.html"];
  // data-key holds the byte of the key as two hex digits: 7a is z and 61 is a. On the help page
  // 0d, the byte of Enter, stands for any key.
  EXPECT_NE(lost.find("<a data-key=\"7a\" href=\"index.html\">Up (z)</a>"), std::string::npos) << lost;
  EXPECT_EQ(lost.find("data-key=\"61\""), std::string::npos) << "a selects no child of Lost";
  const std::string& help = files["atopa__0a_p0_c0_help.html"];
  EXPECT_NE(help.find("<a data-key=\"0d\" href=\"index.html\">Up (any key)</a>"), std::string::npos) << help;
}

TEST(HtmlPages, TheSameDocumentGivesTheSameSite) {
  TempDir dir;
  fs::copy_file(fs::path(DOTMENU_SOURCE_DIR) / "examples/tour.txt", dir.path() / "tour.txt");
  ASSERT_EQ(run_html({"tour.txt", "one"}).status, 0);
  ASSERT_EQ(run_html({"tour.txt", "two"}).status, 0);
  // The two directories have different names, so the comparison also shows that the name of DIR
  // gets into no file, the marker included.
  EXPECT_EQ(site_files(dir.path() / "one"), site_files(dir.path() / "two"));
}

// Beyond the screen's text and its links a page carries only its frame: the
// style sheet and the script are files of their own.
TEST(HtmlPages, APageWeighsLittleBeyondItsText) {
  TempDir dir;
  fs::copy_file(fs::path(DOTMENU_SOURCE_DIR) / "examples/tour.txt", dir.path() / "tour.txt");
  ASSERT_EQ(run_html({"tour.txt", "site"}).status, 0);
  for (const auto& [name, html] : site_files(dir.path() / "site")) {
    std::size_t text_from = html.find("<pre id=\"screen\">");
    if (text_from == std::string::npos) continue;
    std::size_t text_to = html.find("</nav>");
    ASSERT_NE(text_to, std::string::npos) << name;
    // The title stands twice: in the head and as the heading.
    std::size_t title_from = html.find("<title>") + 7;
    std::size_t title = html.find("</title>") - title_from;
    // What is left is the frame alone. A page of 2,000 bytes with 1,500 between the start of the
    // screen and the closing nav tag, and a title of 20, leaves 2000 - 1500 - 40 = 460 and would
    // fail.
    EXPECT_LE(html.size() - (text_to - text_from) - 2 * title, 400u) << name;
    EXPECT_EQ(html.find("<style"), std::string::npos) << name;
    EXPECT_NE(html.find("<link rel=\"stylesheet\" href=\"style.css\">"), std::string::npos) << name;
    EXPECT_NE(html.find("<script src=\"keys.js\"></script>"), std::string::npos) << name;
  }
}

}  // namespace
}  // namespace dotmenu

namespace dotmenu {
namespace {

// A document of one level of shared stems, each child reached with many
// carried bytes: about 190,000 pages, each written as it is made.
std::string many_pages_document(int children) {
  std::string doc = "\r\n.aaaaa Top\r\ntop text\r\n.ys00\r\n.zzz\r\n";
  std::string keys;
  for (int k = 0x21; k < 0x7F; ++k) {
    // The characters z, full stop, backslash and question mark are commands, so they cannot choose
    // a child. That leaves 90 printable keys, and the bytes from 0x80 up add 128, which makes 218.
    if (std::string("z.\\?").find(static_cast<char>(k)) == std::string::npos) keys += static_cast<char>(k);
  }
  for (int k = 0x80; k <= 0xFF; ++k) keys += static_cast<char>(k);
  for (int i = 0; i < children; ++i) {
    char key = keys[i % keys.size()];
    // Since 7 and 218 share no factor, the first 218 children each get a different byte here. From
    // child 218 on, key and byte both repeat: child 218 has the same header and stem line as child
    // 0.
    char carried = keys[(i * 7) % keys.size()];
    // The children hang under the stem s00 and all point to the one stem s01. They differ in the
    // last byte of the .y line, so the same leaves are reached in many different states, and pages
    // multiply far faster than blocks.
    doc += std::string("\r\n.as00") + key + " child\r\n.ys01x" + carried + "\r\n.zaaaaa\r\n";
  }
  for (int i = 0; i < children; ++i) doc += std::string("\r\n.as01") + keys[i % keys.size()] + " leaf\r\n.yeee\r\n.zaaaaa\r\n";
  return doc;
}

// Entries of `dir` whose names begin with `prefix`.
int entries_starting(const fs::path& dir, const std::string& prefix) {
  // rfind with position 0 can match only at the very start, so the comparison is a test for a
  // prefix. Its result counts as 0 or 1.
  int n = 0;
  for (const auto& e : fs::directory_iterator(dir)) n += e.path().filename().string().rfind(prefix, 0) == 0;
  return n;
}

TEST(HtmlBounds, MorePagesThanTheLimitLeaveNothing) {
  struct Case {
    std::vector<std::string> words;
    bool empty_dir_before;
    int want_status;
    const char* why;
  };
  // The pair 128 and 127 fixes the edge: a site of exactly the limit is allowed, and one page more
  // is not.
  const Case cases[] = {
      {{"--max-pages", "128", "tour.txt", "site"}, false, 0, "exactly the tour's 128 pages"},
      {{"--max-pages", "127", "tour.txt", "site"}, false, 2, "one page fewer"},
      {{"--max-pages", "127", "tour.txt", "site"}, true, 2, "into an empty directory"},
      {{"--max-pages", "5000", "many.txt", "site"}, false, 2, "a document of shared stems"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    fs::copy_file(fs::path(DOTMENU_SOURCE_DIR) / "examples/tour.txt", dir.path() / "tour.txt");
    dir.write("many.txt", many_pages_document(400));
    if (c.empty_dir_before) fs::create_directory(dir.path() / "site");
    std::vector<std::string> before = names_in(dir.path());
    ProcessResult r = run_html(c.words);
    EXPECT_EQ(r.status, c.want_status) << r.err;
    if (c.want_status == 0) {
      // The limit counts the pages of screens the site holds: 140 key waits
      // are made, and 12 of them share another's page.
      std::vector<std::string> names = names_in(dir.path() / "site");
      // The pages of screens are index.html, those with _p in their name, and those whose name
      // starts with error. Since an escaped byte is an underscore and hex digits, _p cannot come
      // from a block's code.
      std::size_t screens = std::count_if(names.begin(), names.end(), [](const std::string& n) {
        return n.find("_p") != std::string::npos || n.starts_with("error") || n == "index.html";
      });
      std::size_t addresses =
          std::count_if(names.begin(), names.end(), [](const std::string& n) { return n.starts_with("block_"); });
      EXPECT_EQ(screens, 128u);
      EXPECT_EQ(addresses, 17u) << "one address for each block of the tour";
      EXPECT_EQ(names.size(), 128u + 17u + 6u) << "end, contents, 404, style, script, marker";
      continue;
    }
    std::string limit = c.words[0] == "--max-pages" ? c.words[1] : "100000";
    // Compared at the end only, because reports of the checker may come before it.
    EXPECT_TRUE(r.err.ends_with("dotmenu-html: too many pages: the site would hold more than " + limit +
                                " (--max-pages raises the limit)\n"))
        << r.err;
    EXPECT_EQ(names_in(dir.path()), before) << "DIR as it was, and no folder beside it";
    if (c.empty_dir_before) {
      EXPECT_TRUE(fs::is_empty(dir.path() / "site"));
    }
  }
}

TEST(HtmlFaults, ASignalDuringTheBuildRemovesTheFolderAndEndsByIt) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    TempDir dir;
    dir.write("many.txt", many_pages_document(100));
    pid_t pid = fork();
    if (pid == 0) {
      // The child does no more than open, dup2, exec and _exit. Its error output is thrown away,
      // so it does not mix with the test's own.
      int null = open("/dev/null", O_WRONLY);
      dup2(null, 2);
      // Started directly and not through a shell, so that pid is the build itself and the signal
      // goes to it.
      execl(DOTMENU_HTML_BINARY, DOTMENU_HTML_BINARY, "many.txt", "site", static_cast<char*>(nullptr));
      // Reached only if exec fails. _exit ends the child without running the exit handlers it
      // copied from the test program. The status 127 then fails the check that the child died by
      // the signal.
      _exit(127);
    }
    // This has to stop the test: a failed fork gives -1, and kill with -1 would signal every
    // process the user may signal.
    ASSERT_GT(pid, 0);
    // Once the folder holds some hundreds of pages, the build is well under way.
    bool under_way = false;
    // Waits at least ten seconds in the worst case, 2,000 rounds of 5 milliseconds, and stops as
    // soon as the build is far enough along.
    for (int i = 0; i < 2000 && !under_way; ++i) {
      usleep(5000);
      for (const auto& e : fs::directory_iterator(dir.path())) {
        // The folder's name is not known beforehand, so any directory here with more than 300
        // entries counts as the build's.
        if (e.is_directory() && std::distance(fs::directory_iterator(e.path()), fs::directory_iterator()) > 300) {
          under_way = true;
        }
      }
    }
    // Not an ASSERT: the test has to go on to the kill and waitpid below even when this fails, or
    // the child would be left running.
    EXPECT_TRUE(under_way);
    kill(pid, signal);
    int status = 0;
    waitpid(pid, &status, 0);
    // The program must die by the signal itself, not exit with a status of its own, so that
    // whoever started it can tell it was interrupted. WTERMSIG has a meaning only when WIFSIGNALED
    // is true, hence the order.
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << status;
    EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"many.txt"}) << "the folder is removed";
  }
}

TEST(HtmlFaults, FailedWritesOfHelpAndVersion) {
  for (const char* word : {"--help", "--version", "-h"}) {
    SCOPED_TRACE(word);
    // Writes to /dev/full fail for lack of space, and with a buffered stream that may show only
    // when it is flushed. Only the standard output is redirected, so the message can still be read
    // from the error output.
    ProcessResult r = run_program("/bin/sh", {"sh", "-c", "exec \"$0\" \"$1\" > /dev/full", DOTMENU_HTML_BINARY, word}, "");
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "dotmenu-html: write error: No space left on device\n");
  }
}

// The folder beside DIR is made before the first page, with a name of its
// own length, so that a DIR the parent cannot hold fails at once, naming DIR,
// and any name the system takes for DIR works.
TEST(HtmlTarget, TheFolderIsMadeFirstAndAnyNameWorks) {
  TempDir dir;
  fs::copy_file(fs::path(DOTMENU_SOURCE_DIR) / "examples/broken.txt", dir.path() / "broken.txt");
  dir.write("file", "not a directory");
  // The parent here is a plain file. The checker has reports to make on broken.txt, so their
  // absence from the exact text below proves that the folder is tried before the document is
  // checked.
  ProcessResult r = run_html({"broken.txt", "file/site"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "dotmenu-html: file/site: Not a directory\n") << "no warning: the build never began";
  // File names are commonly limited to 255 bytes. A folder named .dotmenu-html- plus all of DIR
  // would come to at least 264, so the folder's name cannot be built from this one.
  std::string long_name(250, 'x');
  r = run_html({"broken.txt", long_name});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(fs::exists(dir.path() / long_name / "index.html"));
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"broken.txt", "file", long_name}));
}

TEST(HtmlTarget, AnEmptyDirectoryKeepsItsPermissionBits) {
  TempDir dir;
  dir.write("menu.txt", kSmallMenu);
  fs::create_directory(dir.path() / "site");
  // fs::permissions sets the bits exactly, without the umask: read, write and search for the
  // owner, read and search for the group, nothing for others, which is 0750. The finished site
  // must have these same bits.
  fs::permissions(dir.path() / "site", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ASSERT_EQ(run_html({"menu.txt", "site"}).status, 0);
  EXPECT_EQ(fs::status(dir.path() / "site").permissions() & fs::perms::mask,
            fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// Names from the command line never reach the terminal as controls.
TEST(HtmlRefuses, NamesAreShownSafely) {
  TempDir dir;
  dir.write("menu.txt", kSmallMenu);
  ProcessResult r = run_html({"nofile\x1b]0;PWN\x07", "site"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "error: cannot open nofile\\x1b]0;PWN\\x07\n");
  r = run_html({"menu.txt", "no/si\x1b]0;PWN\x07te"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "dotmenu-html: no/si\\x1b]0;PWN\\x07te: No such file or directory\n");
  // Neither valid UTF-8 nor printable, yet a legal name, since only the slash and the zero byte
  // are barred. Escaping is for messages and must not change the name used on disk.
  r = run_html({"menu.txt", "\xff\x7f"});
  EXPECT_EQ(r.status, 0) << "a name the system takes works";
}

// The folder a killed build leaves beside DIR is named by the next build
// and left in place; a folder that a running build holds is not named.
TEST(HtmlTarget, AFolderLeftByAKilledBuildIsReportedNotRemoved) {
  TempDir dir;
  dir.write("menu.txt", kSmallMenu);
  // Built by hand to look like the remains of an earlier build. The file inside lets the test see
  // that the contents are left alone too.
  fs::create_directory(dir.path() / ".dotmenu-html-AbC123");
  dir.write(".dotmenu-html-AbC123/index.html", "half a site");
  ProcessResult r = run_html({"menu.txt", "site"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err,
            "dotmenu-html: ./.dotmenu-html-AbC123: left by a build that did not finish; remove it once no build runs\n");
  EXPECT_TRUE(fs::exists(dir.path() / ".dotmenu-html-AbC123" / "index.html"));
  EXPECT_TRUE(fs::exists(dir.path() / "site" / "index.html"));
  // A build that is killed leaves its folder; the next one names it.
  std::string many = "\r\n.aaaaa Top\r\n.ys00\r\n.zzz\r\n";
  for (int k = 0x21; k < 0x7F; ++k) many += std::string("\r\n.as00") + static_cast<char>(k) + " x\r\n.ys01" +
                                            static_cast<char>(k) + "\r\n.zaaaaa\r\n";
  dir.write("many.txt", many);
  pid_t pid = fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_WRONLY);
    dup2(null, 2);
    execl(DOTMENU_HTML_BINARY, DOTMENU_HTML_BINARY, "many.txt", "big", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Waits until a second such folder appears; the first is the one made by hand above. The rounds
  // are limited, so a build that finishes quickly does not hang the test.
  for (int i = 0; i < 500 && entries_starting(dir.path(), ".dotmenu-html-") < 2; ++i) usleep(1000);
  // SIGKILL cannot be caught, so the build gets no chance to remove its folder. If it has already
  // ended, the call changes nothing, as its status is kept until waitpid collects it.
  kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  r = run_html({"menu.txt", "other"});
  EXPECT_EQ(r.status, 0);
  std::size_t named = 0;
  for (std::size_t at = r.err.find("left by a build"); at != std::string::npos; at = r.err.find("left by a build", at + 1)) {
    ++named;
  }
  // If the build was killed, its folder and the handmade one are both named, which makes 2. If it
  // finished before the kill, its folder is gone and only the handmade one is named.
  EXPECT_EQ(named, WIFSIGNALED(status) ? 2u : 1u) << r.err;
}

// What dotmenu-check reports comes first, in its own words; the site is
// built all the same.
TEST(HtmlWarnings, TheCheckersReportsComeFirst) {
  TempDir dir;
  fs::copy_file(fs::path(DOTMENU_SOURCE_DIR) / "examples/broken.txt", dir.path() / "broken.txt");
  ProcessResult check = run_program(DOTMENU_CHECK_BINARY, {DOTMENU_CHECK_BINARY, "broken.txt"}, "");
  ASSERT_FALSE(check.err.empty());
  ProcessResult r = run_html({"broken.txt", "site"});
  EXPECT_EQ(r.status, 0);
  // Equality, not a search: the build must add nothing of its own to the checker's words, and the
  // reports do not change the status.
  EXPECT_EQ(r.err, check.err);
  EXPECT_TRUE(fs::exists(dir.path() / "site" / "index.html"));
  dir.write("menu.txt", kSmallMenu);
  r = run_html({"menu.txt", "clean"});
  EXPECT_EQ(r.err, run_program(DOTMENU_CHECK_BINARY, {DOTMENU_CHECK_BINARY, "menu.txt"}, "").err);
}

// --replace removes exactly the files the old site's marker lists, and acts
// only on a directory that holds nothing else.
TEST(HtmlReplace, OnlyASiteOfThisProgramIsReplaced) {
  struct Case {
    void (*prepare)(const fs::path& dir);
    bool replace;
    int want_status;
    const char* want_err;  // after "dotmenu-html: site: "
    const char* why;
  };
  const char* kStrangers = "holds what the site did not write: ";
  const char* kMove = " (--replace removes only the site's files; move these out first)\n";
  const std::string kNoSite =
      "holds no site that dotmenu-html made (no .dotmenu-site that it wrote): --replace rebuilds only such a site\n";
  // The files CNAME and notes.txt are created in the other order, so the message must list them
  // sorted. The link case points to a real site and is refused all the same, and neither that site
  // nor the link may change.
  const Case cases[] = {
      {[](const fs::path&) { run_html({"tour.txt", "site"}); }, true, 0, "", "a site of the tour"},
      {[](const fs::path&) { run_html({"tour.txt", "site"}); }, false, 2,
       "exists and is not an empty directory (a site made by dotmenu-html? --replace rebuilds it)\n",
       "a site, without --replace"},
      {[](const fs::path& d) {
         run_html({"tour.txt", "site"});
         std::ofstream(d / "site" / "notes.txt") << "mine";
         std::ofstream(d / "site" / "CNAME") << "example.org";
       },
       true, 2, "CNAME, notes.txt", "a site with files a host added, each named"},
      {[](const fs::path& d) {
         run_html({"tour.txt", "old"});
         fs::create_directory_symlink("old", d / "site");
       },
       true, 2, "exists and is not a directory\n", "a symbolic link to a site"},
      {[](const fs::path& d) {
         run_html({"tour.txt", "site"});
         // The first line and the other entries are still right. One name that leads out of the
         // directory is enough for the whole marker to be refused, so nothing at all is deleted on
         // its word.
         std::ofstream(d / "site" / ".dotmenu-site", std::ios::app) << "../menu.txt\n";
       },
       true, 2, "no site", "a marker that names a file outside"},
      {[](const fs::path& d) {
         run_html({"tour.txt", "site"});
         // The name stays in the marker, but a directory now stands there. It is reported as
         // something the site did not write, and the other listed files must stay as well.
         fs::remove(d / "site" / "end.html");
         fs::create_directory(d / "site" / "end.html");
       },
       true, 2, "end.html", "a listed name that is a directory"},
      {[](const fs::path& d) {
         fs::create_directory(d / "site");
         // The first line is the right one, so this does count as a marker, but it lists no files.
         // That is why index.html is named as a stranger and the message is not the one for a
         // missing site.
         std::ofstream(d / "site" / ".dotmenu-site") << "dotmenu-html site; the files it wrote:\n";
         std::ofstream(d / "site" / "index.html") << "unlisted";
       },
       true, 2, "index.html", "a file the marker does not list"},
      {[](const fs::path& d) {
         fs::create_directory(d / "site");
         std::ofstream(d / "site" / "index.html") << "by hand";
       },
       true, 2, "no site", "a folder without a marker"},
      {[](const fs::path& d) { fs::create_directory(d / "site"); }, true, 0, "", "an empty directory"},
      {[](const fs::path&) {}, true, 0, "", "no directory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    fs::copy_file(fs::path(DOTMENU_SOURCE_DIR) / "examples/tour.txt", dir.path() / "tour.txt");
    dir.write("menu.txt", kSmallMenu);
    c.prepare(dir.path());
    std::map<std::string, std::string> before;
    if (fs::is_directory(dir.path() / "site")) before = site_files(dir.path() / "site");
    std::vector<std::string> names_before = names_in(dir.path());
    std::vector<std::string> words = {"menu.txt", "site"};
    // Options have to stand before the document, so the word goes in at the front.
    if (c.replace) words.insert(words.begin(), "--replace");
    ProcessResult r = run_html(words);
    EXPECT_EQ(r.status, c.want_status) << r.err;
    if (c.want_status == 0) {
      EXPECT_EQ(r.err, "");
      // A build into a new directory serves as the model. As the comparison includes the marker
      // and all names, a file left over from the larger tour would show.
      run_html({"menu.txt", "fresh"});
      EXPECT_EQ(site_files(dir.path() / "site"), site_files(dir.path() / "fresh")) << "the new site, nothing of the old";
      EXPECT_EQ(entries_starting(dir.path(), ".dotmenu-html-"), 0) << "no folder left beside it";
      continue;
    }
    std::string want = c.want_err;
    // The table uses short forms. "no site" stands for the full text of kNoSite, a text that ends
    // in a line end is taken as it is, and anything else is a list of names: "index.html" is set
    // between kStrangers and kMove.
    if (want == "no site") {
      want = kNoSite;
    } else if (!want.ends_with("\n")) {
      want = kStrangers + want + kMove;
    }
    EXPECT_EQ(r.err, "dotmenu-html: site: " + want);
    EXPECT_EQ(names_in(dir.path()), names_before);
    // Reading through the link would show the site it points to, not something at this name, so
    // that case is left to the comparison of names above. An empty map means there were no files
    // to compare.
    if (!before.empty() && !fs::is_symlink(dir.path() / "site")) {
      EXPECT_EQ(site_files(dir.path() / "site"), before) << "the old site as it was";
    }
  }
}

// The marker lists every file the build wrote, and nothing else is there.
TEST(HtmlReplace, TheMarkerListsEveryFileWritten) {
  TempDir dir;
  dir.write("menu.txt", kSmallMenu);
  ASSERT_EQ(run_html({"menu.txt", "site"}).status, 0);
  std::istringstream marker(read_file(dir.path() / "site" / ".dotmenu-site"));
  std::string line;
  std::getline(marker, line);
  EXPECT_EQ(line, "dotmenu-html site; the files it wrote:");
  // The marker does not list itself, so its own name is put in here. If it did list itself, the
  // name would stand twice and the comparison would fail.
  std::vector<std::string> listed = {".dotmenu-site"};
  while (std::getline(marker, line)) listed.push_back(line);
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, names_in(dir.path() / "site"));
}

// The contents leads to each block with the code line as the start has it,
// though the ? typed at the top, tried before the letters, reaches the child
// with the code line the other way first.
TEST(HtmlContents, ABlockIsLinkedWithTheCodeLineOfTheStart) {
  TempDir dir;
  dir.write("menu.txt", kSmallMenu);
  const struct {
    std::vector<std::string> option;
    const char* link;
  } cases[] = {
      {{}, "url=atopa__0a_p0_c0_prompt.html\""},
      {{"c"}, "url=atopa__0a_p0_c1_prompt.html\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.option.empty() ? "no option" : c.option[0]);
    // Both rounds share one TempDir, and without --replace a directory that holds a site is
    // refused. In the first round there is nothing to remove, which remove_all does not treat as
    // an error.
    fs::remove_all(dir.path() / "site");
    std::vector<std::string> words = {"menu.txt", "site"};
    words.insert(words.end(), c.option.begin(), c.option.end());
    ASSERT_EQ(run_html(words).status, 0);
    std::string contents = read_file(dir.path() / "site" / "contents.html");
    EXPECT_NE(contents.find("<li><a href=\"block_atopa.html\"><code>atopa</code> One</a></li>"), std::string::npos)
        << contents;
    // The contents link to the block's address page, and that page in turn holds the name of the
    // screen to go to. In that name c0 or c1 tells whether the code line is off or on, so it must
    // agree with the option the build was given.
    std::string address = read_file(dir.path() / "site" / "block_atopa.html");
    EXPECT_NE(address.find(c.link), std::string::npos) << address;
  }
}

}  // namespace
}  // namespace dotmenu
