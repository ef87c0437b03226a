// Neovim 0.7.2 headless with the README's Neovim recipe as its init.lua, as
// it is printed there, on documents written here: which files it attaches
// to, what it says without the server, dotmenu-check's reports as its
// diagnostics, a definition and a rename, and what an author's edits do to
// the bytes of the file (the CR LF fix, text typed beside a CR, a paste too
// big to send, a code page 437 file).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/lsp_client.h"
#include "support/binary_run.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

const std::string kSource = DOTMENU_SOURCE_DIR;

std::string neovim() {
  ProcessResult r = run_program("/bin/sh", {"sh", "-c", "command -v nvim"}, "");
  return r.status == 0 ? r.out.substr(0, r.out.find('\n')) : "";
}

struct NeovimRun {
  std::string scenario;
  std::vector<std::string> files;  // names in the run's folder
  std::string more_env;            // NAME='value' words
  bool server_on_path = true;
};

// Neovim with the recipe on `run`'s files in `dir`: its findings, one a line.
std::string run_neovim(const TempDir& dir, const NeovimRun& run) {
  std::string nvim = neovim();
  EXPECT_FALSE(nvim.empty()) << "nvim is not installed (Debian package neovim)";
  std::string init = readme_recipe("Neovim", "lua");
  EXPECT_NE(init.find("dotmenu-lsp"), std::string::npos) << "no Neovim recipe in the README";
  std::string home = dir.path().string();
  std::ofstream(home + "/init.lua") << init;
  std::string files;
  for (const std::string& f : run.files) files += home + "/" + f + "\n";
  std::string bin = std::filesystem::path(lsp_binary()).parent_path().string();
  std::string path = (run.server_on_path ? bin + ":" : "") + "/usr/bin:/bin";
  std::string result = home + "/result.txt";
  std::string command = "cd '" + home + "' && PATH='" + path + "' HOME='" + home + "' XDG_CONFIG_HOME='" + home +
                        "' XDG_DATA_HOME='" + home + "' XDG_STATE_HOME='" + home + "' DOTMENU_SCENARIO='" +
                        run.scenario + "' DOTMENU_RESULT='" + result + "' DOTMENU_FILES='" + files + "' " +
                        run.more_env + " '" + nvim + "' --headless -n -i NONE --noplugin -u '" + home +
                        "/init.lua' -c 'luafile " + kSource + "/tests/lsp/neovim_recipe.lua' </dev/null";
  ProcessResult r = run_program("/bin/sh", {"sh", "-c", command}, "", "", 60000);
  std::string findings = read_file(result);
  EXPECT_EQ(r.status, 0) << findings << r.err << r.out;
  return findings;
}

// dotmenu-check's reports on `name` in `dir`, as the session writes diagnostics.
std::string checker_diagnostics(const TempDir& dir, const std::string& name) {
  ProcessResult check = run_program(DOTMENU_CHECK_BINARY, {DOTMENU_CHECK_BINARY, name}, "", dir.path().string());
  static const std::regex kReport(R"(^[^:]*:(\d+):(?:(\d+):)? (error|warning|note): (.*)$)");
  std::string want;
  std::istringstream reports(check.err);
  for (std::string line; std::getline(reports, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, kReport)) continue;
    std::string severity = m[3] == "error" ? "1" : m[3] == "warning" ? "2" : "3";
    want += "diagnostic " + std::string(m[1]) + " " + (m[2].matched ? std::string(m[2]) : "1") + " " + severity + " " +
            std::string(m[4]) + "\n";
  }
  return want;
}

// The findings from the line after `marker` on.
std::string after(const std::string& findings, const std::string& marker) {
  std::size_t at = findings.find(marker + "\n");
  return at == std::string::npos ? "(no " + marker + ")" : findings.substr(at + marker.size() + 1);
}

// A document of mixed line ends: a CR LF ends its first lines, a bare line
// feed the rest, and a lone CR overstrikes inside one line.
const std::string kMixed =
    "dotmenu document\r\n.aaaaa Top\r\n  a  One\r\n  b  Two\r\n.ytop\r\n.zzz\r\n.atopa One\ntext\rTEXT\n.yone\n"
    ".zaaaaa\n.atopb Two\n.ytwo\n.zaaaaa\n";

TEST(LspNeovimRecipe, AttachesToTheDocumentsTheReadmeMarksAndToNothingElse) {
  TempDir dir;
  dir.write("header.txt", ".aintr First\r\n.yint\r\n.zaaaaa\r\n\r\n.aaaaa Top\r\n.ytop\r\n.zzz\r\n");
  dir.write("mixed.txt", kMixed);
  dir.write("dos.txt", "dotmenu document\r\n.aaaaa Top\r\n.ytop\r\n.zzz\r\n");
  dir.write("unix.txt", "dotmenu document\n.aaaaa Top\n.ytop\n.zzz\n");
  dir.write("notes.txt", "shopping list\n.a little note\n");
  std::string findings = run_neovim(dir, {"attach", {"header.txt", "mixed.txt", "dos.txt", "unix.txt", "notes.txt"}, "", true});
  for (const char* doc : {"header.txt", "mixed.txt", "dos.txt", "unix.txt"}) {
    EXPECT_NE(findings.find(std::string("file ") + doc + " attached dotmenu v:lua.vim.lsp.omnifunc gd\n"),
              std::string::npos)
        << doc << "\n" << findings;
  }
  EXPECT_TRUE(std::regex_search(findings, std::regex("file notes.txt not-attached [a-z]* +-\n"))) << findings;
  EXPECT_NE(findings.find("clients 1\n"), std::string::npos) << "one server for all: " << findings;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

TEST(LspNeovimRecipe, ShowsTheReportsGoesToADefinitionRenamesAStemAndWrites) {
  // Line ends of CR LF, and one block (atopb) without an up line; a title
  // with a character of two UTF-16 units and one of two bytes, so that
  // positions count differently in bytes and in UTF-16 after it.
  const std::string doc =
      "dotmenu document\r\n.aaaaa Top \xf0\x9d\x84\x9e caf\xc3\xa9\r\na  one\r\nb  two\r\n.ytop\r\n.zzz\r\n"
      ".atopa One\r\ntext\r\n.yone\r\n.zaaaaa\r\n.atopb Two\r\ntext\r\n.ytwo\r\n";
  TempDir dir;
  dir.write("menu.txt", doc);
  std::string want = checker_diagnostics(dir, "menu.txt");
  ASSERT_FALSE(want.empty());
  std::string findings = run_neovim(dir, {"rename", {"menu.txt"},
                                          "DOTMENU_UP_LINE=10 DOTMENU_DEFINITION_LINE=2 DOTMENU_STEM_LINE=5 "
                                          "DOTMENU_NEW_STEM=tqp",
                                          true});
  // The diagnostics are dotmenu-check's reports, at the same lines and columns.
  EXPECT_EQ(findings, want + "definition 2\nwritten\n");
  // The file as written: the stem and every child's code renamed, the reports the same but for the codes.
  EXPECT_EQ(read_file((dir.path() / "menu.txt").string()), replaced(replaced(doc, ".ytop", ".ytqp"), ".atop", ".atqp"));
  EXPECT_EQ(checker_diagnostics(dir, "menu.txt"), replaced(want, "\"atop", "\"atqp"));
}

TEST(LspNeovimRecipe, SaysOnceThatTheServerIsNotOnPath) {
  TempDir dir;
  dir.write("one.txt", "dotmenu document\n.aaaaa Top\n.ytop\n.zzz\n");
  dir.write("two.txt", "dotmenu document\n.aaaaa Two\n.ytop\n.zzz\n");
  std::string findings = run_neovim(dir, {"missing", {"one.txt", "two.txt"}, "", false});
  EXPECT_NE(findings.find("notices 1 dotmenu-lsp is not on PATH"), std::string::npos) << findings;
  EXPECT_NE(findings.find("errmsg \n"), std::string::npos) << findings;
}

TEST(LspNeovimRecipe, TheCrLfFixKeepsEveryCarriageReturnAndShiftsNoLine) {
  TempDir dir;
  dir.write("doc.txt", kMixed);
  std::string findings = run_neovim(dir, {"crlf", {"doc.txt"}, "", true});
  EXPECT_NE(findings.find("fileformat unix\n"), std::string::npos) << findings;
  // Every line ends with CR LF; the overstrike keeps its CR.
  std::string written = read_file((dir.path() / "doc.txt").string());
  EXPECT_EQ(written,
            "dotmenu document\r\n.aaaaa Top\r\n  a  One\r\n  b  Two\r\n.ytop\r\n.zzz\r\n.atopa One\r\ntext\rTEXT\r\n"
            ".yone\r\n.zaaaaa\r\n.atopb Two\r\n.ytwo\r\n.zaaaaa\r\n");
  // The server has the text as written: its reports are the file's.
  EXPECT_EQ(after(findings, "fileformat unix"), checker_diagnostics(dir, "doc.txt"));
}

TEST(LspNeovimRecipe, TextTypedBesideACarriageReturnLandsWhereTheAuthorPutIt) {
  TempDir dir;
  dir.write("doc.txt", kMixed);
  // After the CR that ends line 2 (a character of the line, in a file of
  // mixed line ends) and at the end of the line that a CR overstrikes; then
  // a hover on the header line after that one.
  std::string findings =
      run_neovim(dir, {"lines", {"doc.txt"}, "DOTMENU_TYPE_AT=2,8 DOTMENU_HEADER_LINE=11 DOTMENU_TITLE=Two", true});
  std::string written = read_file((dir.path() / "doc.txt").string());
  EXPECT_EQ(written,
            "dotmenu document\r\n.aaaaa Top\rX\n  a  One\r\n  b  Two\r\n.ytop\r\n.zzz\r\n.atopa One\ntext\rTEXTX\n"
            ".yone\n.zaaaaa\n.atopb Two\n.ytwo\n.zaaaaa\n");
  EXPECT_NE(findings.find("hover 11 titled\n"), std::string::npos) << findings;
  EXPECT_EQ(after(findings, "hover 11 titled"), checker_diagnostics(dir, "doc.txt"));
}

TEST(LspNeovimRecipe, APasteTooLongToSendIsSaidAndWritingMendsIt) {
  TempDir dir;
  dir.write("doc.txt", "dotmenu document\n.aaaaa Top\n  a  One\n.ytop\n.zzz\n.atopa One\n.yone\n");
  std::string findings = run_neovim(dir, {"dropped", {"doc.txt"}, "", true});
  std::string before = findings.substr(0, findings.find("written\n"));
  EXPECT_TRUE(std::regex_search(before, std::regex("^diagnostic 1 1 1 dotmenu-lsp lost a change to this document")))
      << findings;
  EXPECT_NE(before.find("hover 0\n"), std::string::npos) << "no answer from the stale copy: " << findings;
  EXPECT_EQ(after(findings, "written"), checker_diagnostics(dir, "doc.txt"));
}

TEST(LspNeovimRecipe, ACodePage437FileReadAsLatin1IsWarned) {
  TempDir dir;
  dir.write("doc.txt", "dotmenu document\n.aaaaa Top\n\xda\xc4\xc4\xbf caf\x82\n.ytop\n.zzz\n");
  std::string findings = run_neovim(dir, {"cp437", {"doc.txt"}, "", true});
  EXPECT_NE(findings.find("fileencoding latin1\n"), std::string::npos) << findings;
  EXPECT_NE(findings.find("diagnostic 3 1 2 the text holds \xc3\x9a\xc3\x84 where code page 437 shows "
                          "\xe2\x94\x8c\xe2\x94\x80: the editor read the file as Latin-1; open it as code page 437 "
                          "(in Vim and Neovim :e ++enc=cp437"),
            std::string::npos)
      << findings;
}

}  // namespace
}  // namespace dotmenu
