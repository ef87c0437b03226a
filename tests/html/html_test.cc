// dotmenu-html from outside: what it refuses and with which words, where it
// may write, the names and bytes of what it writes.
#include <gtest/gtest.h>

#include <algorithm>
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

ProcessResult run_html(const std::vector<std::string>& words) {
  std::vector<std::string> argv = {DOTMENU_HTML_BINARY};
  argv.insert(argv.end(), words.begin(), words.end());
  return run_program(DOTMENU_HTML_BINARY, argv, "");
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Every file of a site, by name.
std::map<std::string, std::string> site_files(const fs::path& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : fs::directory_iterator(dir)) files[e.path().filename().string()] = read_file(e.path());
  return files;
}

// The names in `dir`, to see that nothing was left behind.
std::vector<std::string> names_in(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

const char kSmallMenu[] = "\r\n.aaaaa Top\r\na  one\r\n.ytop\r\n.zzz\r\n.atopa One\r\ntext\r\n.yone\r\n.zaaaaa\r\n";

TEST(HtmlRefuses, WhatDotmenuRefusesBeforeItsFirstKeyWait) {
  struct Case {
    std::string document;  // written to menu.txt unless empty and `words` names another
    std::vector<std::string> words;
    std::string want_err;
    const char* why;
  };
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
    dir.write("menu.txt", c.document);
    ProcessResult r = run_html(c.words);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, c.want_err);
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
    std::string first = read_file(dir.path() / "site" / "index.html");
    EXPECT_NE(first.find(c.in_first_page), std::string::npos) << first;
    EXPECT_EQ(first.find(c.not_in_first_page), std::string::npos) << first;
  }
}

TEST(HtmlRefuses, UsageWithoutADirectory) {
  ProcessResult r = run_html({"menu.txt"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err.rfind("usage: dotmenu-html DOCUMENT DIR [OPTION]\n", 0), 0u) << r.err;
  r = run_html({"menu.txt", ""});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "dotmenu-html: the directory name is empty\n");
}

TEST(HtmlTarget, OnlyANewOrEmptyDirectoryReceivesTheSite) {
  struct Case {
    void (*prepare)(const fs::path& site);
    int want_status;
    const char* why;
  };
  const Case cases[] = {
      {[](const fs::path&) {}, 0, "a new directory"},
      {[](const fs::path& s) { fs::create_directory(s); }, 0, "an empty directory"},
      {[](const fs::path& s) {
         fs::create_directory(s);
         std::ofstream(s / "keep.txt") << "mine";
       },
       2, "a directory that holds a file"},
      {[](const fs::path& s) { std::ofstream(s) << "mine"; }, 2, "a file of that name"},
      {[](const fs::path& s) { fs::create_directory_symlink(s.parent_path(), s); }, 2, "a symbolic link"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    dir.write("menu.txt", kSmallMenu);
    fs::path site = dir.path() / "site";
    c.prepare(site);
    std::vector<std::string> before = names_in(dir.path());
    ProcessResult r = run_html({"menu.txt", "site"});
    EXPECT_EQ(r.status, c.want_status) << r.err;
    if (c.want_status == 0) {
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(fs::exists(site / "index.html"));
      EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"menu.txt", "site"})) << "nothing left beside it";
    } else {
      EXPECT_EQ(r.err, "dotmenu-html: site: exists and is not an empty directory\n");
      EXPECT_EQ(names_in(dir.path()), before) << "nothing changed";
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
  EXPECT_EQ(r.err.rfind("dotmenu-html: no/such: ", 0), 0u) << r.err;
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"menu.txt"});
}

TEST(HtmlTarget, AWritePastTheFileSizeLimitIsReported) {
  // A page of 20 full lines is more than the one kilobyte the limit allows.
  std::string text;
  for (int i = 0; i < 20; ++i) text += std::string(70, 'x') + "\r\n";
  TempDir dir;
  dir.write("menu.txt", "\r\n.aaaaa Top\r\n" + text + ".ytop\r\n.zzz\r\n");
  ProcessResult r = run_program("/bin/sh", {"sh", "-c", "ulimit -f 1; exec \"$0\" menu.txt site", DOTMENU_HTML_BINARY}, "");
  EXPECT_EQ(r.status, 2) << "not killed by SIGXFSZ";
  EXPECT_NE(r.err.find("File too large\n"), std::string::npos) << r.err;
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"menu.txt"}) << "nothing left behind";
}

// Markup in the text, the title and the codes stays text, and no file name
// holds a byte of the document but "a" to "z" and "0" to "9".
TEST(HtmlPages, DocumentBytesNeverReachAPageOrANameUnescaped) {
  TempDir dir;
  dir.write("menu.txt",
            "\r\n.aaaaa </title><script>alert(1)</script>\r\n</pre><script>x()</script> & <!--\r\n"
            ".y<&\"\r\n.zzz\r\n"
            ".a<&\"a </pre>\r\n.y/..\r\n.zaaaaa\r\n"
            ".a<&\"A Upper\r\n.y\x1b[2\r\n.zaaaaa\r\n");
  ProcessResult r = run_html({"menu.txt", "site"});
  ASSERT_EQ(r.status, 0) << r.err;
  std::map<std::string, std::string> files = site_files(dir.path() / "site");
  ASSERT_GT(files.size(), 2u);
  const std::regex kName("([a-z0-9_]|%[0-9A-F]{2})+\\.html");
  std::map<std::string, std::string> folded;
  for (const auto& [name, html] : files) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::regex_match(name, kName));
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    EXPECT_TRUE(folded.emplace(lower, name).second) << "two names differ only in case";
    for (const char* tag : {"<script>", "</script>", "<pre", "</pre>", "<title>", "</title>"}) {
      std::size_t n = 0;
      for (std::size_t at = html.find(tag); at != std::string::npos; at = html.find(tag, at + 1)) ++n;
      EXPECT_EQ(n, 1u) << tag;
    }
    EXPECT_EQ(html.find("<!--"), std::string::npos);
    EXPECT_EQ(html.find('\x1b'), std::string::npos) << "an escape byte reached the page";
  }
  EXPECT_TRUE(files.count("a%3C%26%22a_%0A_p0_c0_prompt.html"));
  EXPECT_TRUE(files.count("a%3C%26%22%41_%0A_p0_c0_prompt.html")) << "upper case is escaped";
}

TEST(HtmlPages, TheSameDocumentGivesTheSameSite) {
  TempDir dir;
  fs::copy_file(fs::path(DOTMENU_SOURCE_DIR) / "examples/tour.txt", dir.path() / "tour.txt");
  ASSERT_EQ(run_html({"tour.txt", "one"}).status, 0);
  ASSERT_EQ(run_html({"tour.txt", "two"}).status, 0);
  EXPECT_EQ(site_files(dir.path() / "one"), site_files(dir.path() / "two"));
}

// Beyond the screen's text and its links a page carries only its frame, the
// styles and the script.
TEST(HtmlPages, APageWeighsLittleBeyondItsText) {
  TempDir dir;
  fs::copy_file(fs::path(DOTMENU_SOURCE_DIR) / "examples/tour.txt", dir.path() / "tour.txt");
  ASSERT_EQ(run_html({"tour.txt", "site"}).status, 0);
  for (const auto& [name, html] : site_files(dir.path() / "site")) {
    std::size_t text_from = html.find("<pre id=\"screen\">");
    std::size_t text_to = html.find("</nav>");
    ASSERT_NE(text_to, std::string::npos) << name;
    EXPECT_LE(html.size() - (text_to - text_from), 3000u) << name;
  }
}

}  // namespace
}  // namespace dotmenu
