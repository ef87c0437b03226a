// Neovim's own language client, headless, against the built dotmenu-lsp:
// it opens a document, shows dotmenu-check's reports as its diagnostics,
// goes to a definition, renames a stem and writes the file, which then
// checks as before but for the codes.
#include <gtest/gtest.h>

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

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Where nvim is, or "".
std::string neovim() {
  ProcessResult r = run_program("/bin/sh", {"sh", "-c", "command -v nvim"}, "");
  std::string path = r.out.substr(0, r.out.find('\n'));
  return r.status == 0 ? path : "";
}

TEST(LspNeovim, OpensChecksGoesToADefinitionRenamesAStemAndWrites) {
  // make check installs Neovim; without it this test fails rather than skips.
  std::string nvim = neovim();
  ASSERT_FALSE(nvim.empty()) << "nvim is not installed (Debian package neovim)";
  // Line ends of CR LF, and one block (atopb) without an up line; a title
  // with a character of two UTF-16 units and one of two bytes, so that
  // positions count differently in bytes and in UTF-16 after it.
  const std::string doc =
      "\r\n.aaaaa Top \xf0\x9d\x84\x9e caf\xc3\xa9\r\na  one\r\nb  two\r\n.ytop\r\n.zzz\r\n"
      ".atopa One\r\ntext\r\n.yone\r\n.zaaaaa\r\n.atopb Two\r\ntext\r\n.ytwo\r\n";
  TempDir dir;
  dir.write("menu.txt", doc);
  std::string document = (dir.path() / "menu.txt").string();
  std::string result = (dir.path() / "result.txt").string();
  ProcessResult check = run_program(DOTMENU_CHECK_BINARY, {DOTMENU_CHECK_BINARY, "menu.txt"}, "", dir.path().string());
  std::string script = kSource + "/tests/lsp/neovim_session.lua";
  std::string command = "DOTMENU_LSP='" + std::string(lsp_binary()) + "' DOTMENU_DOCUMENT='" + document +
                        "' DOTMENU_RESULT='" + result +
                        "' DOTMENU_UP_LINE=10 DOTMENU_DEFINITION_LINE=2 DOTMENU_STEM_LINE=5 DOTMENU_NEW_STEM=tqp "
                        "HOME='" +
                        dir.path().string() + "' XDG_CONFIG_HOME='" + dir.path().string() + "' XDG_DATA_HOME='" +
                        dir.path().string() + "' XDG_STATE_HOME='" + dir.path().string() + "' '" + nvim +
                        "' --headless --clean -n -c 'luafile " + script + "' </dev/null";
  ProcessResult r = run_program("/bin/sh", {"sh", "-c", command}, "", "", 60000);
  std::string findings = read_file(result);
  ASSERT_EQ(r.status, 0) << findings << r.err << r.out;

  // The diagnostics are dotmenu-check's reports, at the same lines and columns.
  std::string want;
  static const std::regex kReport(R"(^menu\.txt:(\d+):(?:(\d+):)? (error|warning|note): (.*)$)");
  std::istringstream reports(check.err);
  for (std::string line; std::getline(reports, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, kReport)) continue;
    std::string severity = m[3] == "error" ? "1" : m[3] == "warning" ? "2" : "3";
    want += "diagnostic " + std::string(m[1]) + " " + (m[2].matched ? std::string(m[2]) : "1") + " " + severity + " " +
            std::string(m[4]) + "\n";
  }
  ASSERT_FALSE(want.empty());
  EXPECT_EQ(findings, want + "definition 2\nwritten\n");

  // The file as written: the stem and every child's code renamed, the reports the same but for the codes.
  std::string written = read_file(document);
  EXPECT_EQ(written, replaced(replaced(doc, ".ytop", ".ytqp"), ".atop", ".atqp"));
  ProcessResult after = run_program(DOTMENU_CHECK_BINARY, {DOTMENU_CHECK_BINARY, "menu.txt"}, "", dir.path().string());
  EXPECT_EQ(after.err, replaced(check.err, "\"atop", "\"atqp"));
}

}  // namespace
}  // namespace dotmenu
