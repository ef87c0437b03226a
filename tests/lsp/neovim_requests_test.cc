// Neovim 0.7.2's own language client, headless, against the built
// dotmenu-lsp, for the requests it has commands for: references from an up
// line, the highlights of the code a row offers, the blocks of the
// workspace (an open document and one on disk), and a rename of a block's
// key that rewrites the row offering it.
#include <gtest/gtest.h>

#include <string>

#include "lsp/lsp_client.h"
#include "support/binary_run.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

const std::string kSource = DOTMENU_SOURCE_DIR;

TEST(LspNeovim, FindsReferencesHighlightsWorkspaceSymbolsAndRenamesAKeyWithItsRow) {
  ProcessResult which = run_program("/bin/sh", {"sh", "-c", "command -v nvim"}, "");
  std::string nvim = which.out.substr(0, which.out.find('\n'));
  // make check installs Neovim; without it this test fails rather than skips.
  ASSERT_EQ(which.status, 0) << "nvim is not installed (Debian package neovim)";
  TempDir dir;
  // Lines from 1: 2 .aaaaa, 3 and 4 its rows, 5 .ytop, 7 .atopa, 10 its up
  // line, 11 .atopb, 14 its up line.
  dir.write("menu.txt",
            "\n.aaaaa Top\n  a  One\n  b  Two\n.ytop\n.zzz\n.atopa One\ntext\n.yone\n.zaaaaa\n.atopb Two\ntext\n"
            ".ytwo\n.zaaaaa\n");
  dir.write("other.txt", "dotmenu document\n.aaaaa Elsewhere top\n.yels\n.zzz\n");
  dir.write("notes.txt", "\n.aaaaa A top that no mark makes a document\n.ynot\n.zzz\n");
  std::string home = dir.path().string();
  std::string command = "DOTMENU_LSP='" + std::string(lsp_binary()) + "' DOTMENU_DOCUMENT='" + home +
                        "/menu.txt' DOTMENU_RESULT='" + home + "/result.txt' HOME='" + home + "' XDG_CONFIG_HOME='" +
                        home + "' XDG_DATA_HOME='" + home + "' XDG_STATE_HOME='" + home + "' '" + nvim +
                        "' --headless --clean -n -c 'luafile " + kSource + "/tests/lsp/neovim_requests.lua' </dev/null";
  ProcessResult r = run_program("/bin/sh", {"sh", "-c", command}, "", home, 60000);
  std::string findings = read_file(dir.path() / "result.txt");
  ASSERT_EQ(r.status, 0) << findings << r.err << r.out;
  EXPECT_EQ(findings,
            "reference 2 1\nreference 10 1\nreference 14 1\n"
            "highlight 4 3 4\nhighlight 5 3 6\nhighlight 11 2 7\n"
            "symbol menu.txt 2 [Module] aaaaa\nsymbol menu.txt 7 [Module] atopa\nsymbol menu.txt 11 [Module] atopb\n"
            "symbol other.txt 2 [Module] aaaaa\n"
            "row   x  Two\nheader .atopx Two\n");
}

}  // namespace
}  // namespace dotmenu
