// The bash completion of the four programs (package/bash-completion), run in
// a bash that sources it, as bash-completion does on a command's first use,
// over a folder of files and directories.
#include <gtest/gtest.h>
#include <stdio.h>
#include <sys/stat.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace dotmenu {
namespace {

const std::string kCompletion = std::string(DOTMENU_SOURCE_DIR) + "/package/bash-completion";

std::string shell_quoted(const std::string& word) {
  std::string q = "'";
  for (char c : word) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// What bash's standard output holds after `script`, run in `dir` once the
// completion is sourced.
std::string bash_output(const std::string& dir, const std::string& script) {
  std::string command = "cd " + shell_quoted(dir) + " && bash --norc --noprofile -c " +
                        shell_quoted("source " + shell_quoted(kCompletion) + " || exit 9\n" + script) + " 2>&1";
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return "popen failed";
  std::string out;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, p)) > 0;) out.append(buffer, n);
  pclose(p);
  return out;
}

// The completions bash offers for the last of `words`, one a line, sorted.
std::string completions(const std::string& dir, const std::vector<std::string>& words) {
  // dotmenu's function is _dotmenu, dotmenu-check's _dotmenu_check, and so on.
  std::string function = "_dotmenu";
  if (words[0] != "dotmenu") function.append("_").append(words[0].substr(8));
  std::string script = "COMP_WORDS=(";
  for (const std::string& w : words) script.append(" ").append(shell_quoted(w));
  script.append(")\nCOMP_CWORD=").append(std::to_string(words.size() - 1)).append("\n");
  script.append(function).append("\nprintf '%s\\n' \"${COMPREPLY[@]}\" | LC_ALL=C sort");
  return bash_output(dir, script);
}

TEST(Completion, OptionsFilesAndDirectories) {
  TempDir dir;
  dir.write("tour.txt", "");
  dir.write("my doc.txt", "");
  mkdir((dir.path() / "site").c_str(), 0755);
  mkdir((dir.path() / "sub dir").c_str(), 0755);
  const std::string everything = "my doc.txt\nsite\nsub dir\ntour.txt\n";
  const std::string folders = "site\nsub dir\n";
  struct Case {
    std::vector<std::string> words;
    std::string want;
    const char* why;
  };
  const Case cases[] = {
      {{"dotmenu", ""}, everything, "dotmenu's DOCUMENT: any file"},
      {{"dotmenu", "t"}, "tour.txt\n", "a file by its first letters"},
      {{"dotmenu", "my"}, "my doc.txt\n", "a name with a blank stays one word"},
      {{"dotmenu", "--"}, "--help\n--version\n", "dotmenu's options"},
      {{"dotmenu", "tour.txt", ""}, "c\nf\n", "dotmenu's OPTION word"},
      {{"dotmenu", "tour.txt", "c", ""}, "\n", "nothing after the OPTION"},
      {{"dotmenu-check", "--"}, "--\n--dot\n--help\n--pages\n--tree\n--version\n", "dotmenu-check's options"},
      {{"dotmenu-check", "--pages", "tour.txt", ""}, everything, "every FILE"},
      {{"dotmenu-check", "--", "-"}, "\n", "after --, only files"},
      {{"dotmenu-html", "--r"}, "--replace\n", "dotmenu-html's options"},
      {{"dotmenu-html", ""}, everything, "dotmenu-html's DOCUMENT"},
      {{"dotmenu-html", "tour.txt", ""}, folders, "its DIR: directories only"},
      {{"dotmenu-html", "--max-pages", ""}, "\n", "the number of --max-pages"},
      {{"dotmenu-html", "--max-pages", "9", "--replace", "tour.txt", "s"}, folders, "DIR after options"},
      {{"dotmenu-html", "--lang", "fr", "tour.txt", ""}, folders, "DIR after --lang and its tag"},
      {{"dotmenu-html", "--lang", ""}, "\n", "the tag of --lang"},
      {{"dotmenu-html", "--", "tour.txt", "site", ""}, "c\nf\n", "the OPTION after DOCUMENT and DIR"},
      {{"dotmenu-lsp", ""}, "--help\n--stdio\n--version\n-h\n", "dotmenu-lsp's options"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    EXPECT_EQ(completions(dir.path().string(), c.words), c.want);
  }
}

// Each program's options as its --help names them are the ones offered.
TEST(Completion, OffersTheOptionsEachProgramsHelpNames) {
  TempDir dir;
  const std::string folder = std::filesystem::path(DOTMENU_CHECK_BINARY).parent_path().string();
  for (const char* program : {"dotmenu-check", "dotmenu-html", "dotmenu-lsp"}) {
    SCOPED_TRACE(program);
    std::string binary = folder + "/" + program;
    if (!std::filesystem::exists(binary)) continue;  // not built here
    std::string help = bash_output(dir.path().string(), shell_quoted(binary) + " --help");
    // The words of the text, cut at blanks, brackets, bars and commas, that are options.
    std::set<std::string> named;
    std::string word;
    for (char c : help + " ") {
      if (std::string(" \n\t[]|,").find(c) == std::string::npos) {
        word += c;
        continue;
      }
      if (std::regex_match(word, std::regex("--?[a-z][a-z-]*|--"))) named.insert(word);
      word.clear();
    }
    named.insert("--help");  // every program takes these, though a usage line may not name them
    named.insert("--version");
    std::set<std::string> offered;
    std::istringstream lines(completions(dir.path().string(), {program, "-"}));
    for (std::string line; std::getline(lines, line);) offered.insert(line);
    EXPECT_EQ(offered, named) << help;
  }
}

TEST(Completion, SourcingItRegistersEveryProgram) {
  TempDir dir;
  EXPECT_EQ(bash_output(dir.path().string(), "complete -p dotmenu dotmenu-check dotmenu-html dotmenu-lsp"),
            "complete -o filenames -F _dotmenu dotmenu\n"
            "complete -o filenames -F _dotmenu_check dotmenu-check\n"
            "complete -o filenames -F _dotmenu_html dotmenu-html\n"
            "complete -F _dotmenu_lsp dotmenu-lsp\n");
}

}  // namespace
}  // namespace dotmenu
