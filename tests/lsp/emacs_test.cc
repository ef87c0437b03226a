// Emacs 28 and eglot in batch mode with the README's Emacs recipe as it is
// printed there: a file of mixed line ends keeps every CR where the author
// typed beside it, the server's lines are the editor's, and the CR LF fix,
// an edit for a client that keeps carriage returns, writes CR LF and no more.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lsp/lsp_client.h"
#include "support/binary_run.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

const std::string kSource = DOTMENU_SOURCE_DIR;

// Emacs with the recipe and `scenario` on `doc` (written as doc.txt in
// `dir`) and `more_env`: its findings, one a line.
std::string run_emacs(const TempDir& dir, const std::string& scenario, const std::string& doc,
                      const std::string& more_env = "") {
  ProcessResult which = run_program("/bin/sh", {"sh", "-c", "command -v emacs"}, "");
  EXPECT_EQ(which.status, 0) << "emacs is not installed (Debian package elpa-eglot brings it with eglot)";
  std::string home = dir.path().string();
  dir.write("doc.txt", doc);
  std::ofstream(home + "/recipe.el") << readme_recipe("Emacs", "elisp");
  std::string bin = std::filesystem::path(lsp_binary()).parent_path().string();
  std::string result = home + "/result.txt";
  std::string command = "cd '" + home + "' && PATH='" + bin + ":/usr/bin:/bin' HOME='" + home +
                        "' DOTMENU_SCENARIO='" + scenario + "' DOTMENU_RESULT='" + result + "' DOTMENU_DOCUMENT='" +
                        home + "/doc.txt' " + more_env + " emacs --batch -l '" + home + "/recipe.el' -l '" + kSource +
                        "/tests/lsp/emacs_session.el' </dev/null";
  ProcessResult r = run_program("/bin/sh", {"sh", "-c", command}, "", "", 60000);
  std::string findings = read_file(result);
  EXPECT_EQ(r.status, 0) << findings << r.err << r.out;
  return findings;
}

const std::string kMixed =
    "dotmenu document\r\n.aaaaa Top\r\n  a  One\r\n  b  Two\r\n.ytop\r\n.zzz\r\n.atopa One\ntext\rTEXT\n.yone\n"
    ".zaaaaa\n.atopb Two\n.ytwo\n.zaaaaa\n";

TEST(LspEmacs, TextTypedBesideACarriageReturnLandsWhereTheAuthorPutIt) {
  struct Case {
    std::string doc, type_at, want;
    const char* why;
  };
  const Case cases[] = {
      {kMixed, "2,8",
       "dotmenu document\r\n.aaaaa Top\rX\n  a  One\r\n  b  Two\r\n.ytop\r\n.zzz\r\n.atopa One\ntext\rTEXTX\n.yone\n"
       ".zaaaaa\n.atopb Two\n.ytwo\n.zaaaaa\n",
       "mixed line ends: after the CR that ends line 2, and after an overstrike"},
      {"dotmenu document\r\n.aaaaa Top\r\n  a  One\r\n  b  Two\r\n.ytop\r\n.zzz\r\n.atopa One\r\ntext\rTEXT\r\n.yone\r\n"
       ".zaaaaa\r\n.atopb Two\r\n.ytwo\r\n.zaaaaa\r\n",
       "8",
       "dotmenu document\r\n.aaaaa Top\r\n  a  One\r\n  b  Two\r\n.ytop\r\n.zzz\r\n.atopa One\r\ntext\rTEXT\rX\n.yone\r\n.zaaaaa\r\n"
       ".atopb Two\r\n.ytwo\r\n.zaaaaa\r\n",
       "every line CR LF: read with its CRs all the same"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    TempDir dir;
    std::string findings = run_emacs(dir, "lines", c.doc, "DOTMENU_TYPE_AT=" + c.type_at + " DOTMENU_HEADER_LINE=11");
    EXPECT_EQ(findings.rfind("coding undecided-unix mode dotmenu-mode\n", 0), 0u) << findings;
    // The hover on line 11 is that of its header line, after the overstrike.
    std::size_t hover = findings.find("hover 11 ```text\n");
    EXPECT_NE(hover, std::string::npos) << findings;
    EXPECT_NE(findings.find("  Two\n", hover), std::string::npos) << findings;
    EXPECT_EQ(read_file((dir.path() / "doc.txt").string()), c.want);
  }
}

TEST(LspEmacs, TheCrLfFixWritesOneCarriageReturnBeforeEveryLineFeed) {
  TempDir dir;
  std::string findings = run_emacs(dir, "crlf", kMixed);
  EXPECT_NE(findings.find("saved\n"), std::string::npos) << findings;
  EXPECT_EQ(read_file((dir.path() / "doc.txt").string()),
            "dotmenu document\r\n.aaaaa Top\r\n  a  One\r\n  b  Two\r\n.ytop\r\n.zzz\r\n.atopa One\r\ntext\rTEXT\r\n"
            ".yone\r\n.zaaaaa\r\n.atopb Two\r\n.ytwo\r\n.zaaaaa\r\n");
}

}  // namespace
}  // namespace dotmenu
