// The release's version as every built program gives it: --version, and the
// language server's serverInfo, all from the one that CMake's project() holds.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "release/version.h"
#include "support/binary_run.h"

namespace dotmenu {
namespace {

const std::filesystem::path kBuild = std::filesystem::path(DOTMENU_CHECK_BINARY).parent_path();

TEST(Release, EveryProgramGivesTheOneVersion) {
  for (const char* program : {"dotmenu", "dotmenu-check", "dotmenu-html", "dotmenu-lsp"}) {
    SCOPED_TRACE(program);
    std::filesystem::path path = kBuild / program;
    if (!std::filesystem::exists(path)) continue;  // a program this tree leaves out says so when configured
    ProcessResult r = run_program(path.string(), {program, "--version"}, "");
    EXPECT_EQ(r.out, std::string(program) + " version " + kReleaseVersion + "\n");
    EXPECT_EQ(r.status, 0);
  }
}

TEST(Release, LanguageServerNamesTheVersionInItsServerInfo) {
  std::filesystem::path server = kBuild / "dotmenu-lsp";
  if (!std::filesystem::exists(server)) GTEST_SKIP() << "dotmenu-lsp is not built in this tree";
  const std::string initialize = R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"capabilities":{}}})";
  const std::string exit = R"({"jsonrpc":"2.0","method":"exit"})";
  auto framed = [](const std::string& body) { return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body; };
  ProcessResult r = run_program(server.string(), {"dotmenu-lsp"}, framed(initialize) + framed(exit));
  EXPECT_NE(r.out.find(std::string(R"("serverInfo":{"name":"dotmenu-lsp","version":")") + kReleaseVersion + "\"}"),
            std::string::npos)
      << r.out;
}

}  // namespace
}  // namespace dotmenu
