// The server's diagnostics against the built dotmenu-check: for each
// document, the same reports at the same places with the same words.
#include <gtest/gtest.h>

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
const std::string kUri = "file:///tmp/doc.txt";

// One report, as both programs give it: line (by line feed, from 1),
// column (bytes, from 1), severity word and text.
struct Report {
  std::size_t line, column;
  std::string severity, text;
  bool operator==(const Report&) const = default;
};

std::ostream& operator<<(std::ostream& o, const Report& r) {
  return o << r.line << ":" << r.column << ": " << r.severity << ": " << r.text;
}

// dotmenu-check's reports on `doc`, read from its standard error.
std::vector<Report> checker_reports(const std::string& doc) {
  TempDir dir;
  dir.write("doc.txt", doc);
  ProcessResult r = run_program(DOTMENU_CHECK_BINARY, {DOTMENU_CHECK_BINARY, "doc.txt"}, "", dir.path().string());
  std::vector<Report> out;
  std::istringstream lines(r.err);
  static const std::regex kLine(R"(^doc\.txt:(\d+):(?:(\d+):)? (error|warning|note): (.*)$)");
  for (std::string line; std::getline(lines, line);) {
    std::smatch m;
    if (!std::regex_match(line, m, kLine)) continue;  // a summary line
    out.push_back({std::stoul(m[1]), m[2].matched ? std::stoul(m[2]) : 1, m[3], m[4]});
  }
  return out;
}

// The server's diagnostics on `doc`, in utf-8 positions, as reports.
std::vector<Report> server_reports(const std::string& doc, Json* raw = nullptr) {
  LspClient client;
  client.start(true);
  Json d = client.open(kUri, doc);
  if (raw) *raw = d;
  std::vector<Report> out;
  for (const Json& diag : d["diagnostics"]) {
    // The server counts lines by line feed, as the checker does, and characters by bytes here.
    std::size_t line = diag["range"]["start"]["line"], character = diag["range"]["start"]["character"];
    static const char* const kWords[] = {"", "error", "warning", "note"};
    EXPECT_EQ(diag["source"], "dotmenu");
    out.push_back({line + 1, character + 1, kWords[diag["severity"].get<int>()], diag["message"]});
  }
  client.call("shutdown", nullptr);
  client.notify("exit", nullptr);
  EXPECT_EQ(client.finish(), 0);
  return out;
}

// Documents with faults, written here so that they are not files of the repository.
std::vector<std::pair<std::string, std::string>> fault_documents() {
  const std::string top = "\n.aaaaa Top\na one\nb two\n.ytop\n.zzz\n";
  const std::string a = ".atopa One\ntext\n.yone\n.zaaaaa\n";
  const std::string b = ".atopb Two\ntext\n.ytwo\n.zaaaaa\n";
  std::string long_text = "\n.aaaaa Top\n";
  for (int i = 0; i < 30; ++i) long_text += "line " + std::to_string(i) + "\n";
  return {
      {"clean", top + a + b},
      {"no line before the header", ".aaaaa Top\n.ytop\n.zzz\n"},
      {"no top block", "\n.abcde X\n.yabc\n.zzz\n"},
      {"a duplicate code, with its first", top + a + b + ".atopa Again\n.yagn\n.zaaaaa\n"},
      {"no choice line, no up line", top + ".atopa One\ntext\n" + b},
      {"a short stem and a short up code", "\n.aaaaa Top\n.yto\n.zzz\n.ato\na Child\n.yabc\n.zaaa\n"},
      {"a text line taken for a choice line", top + ".atopa One\n.yes indeed\ntext\n.yone\n.zaaaaa\n" + b},
      {"mixed line ends", "\r\n.aaaaa Top\r\na one\n.ytop\r\n.zzz\r\n" + a},
      {"an unreachable block", top + a + b + ".aqqqq Lost\n.yqqq\n.zaaaaa\n"},
      {"a command key", top + a + b + ".atop? Question\n.yqqq\n.zaaaaa\n"},
      {"shared stems", top + a + b + ".aoneb Shared\n.yone\n.zatopa\n"},
      {"an end marker inside", top + a + "\x1a" + b},
      {"a wide line and a long text", long_text + std::string(90, 'w') + "\n.ytop\n.zzz\n" + a},
      {"a code beginning y and z", top + a + b + ".ytopq Y\n.yyyy\n.zaaaaa\n"},
      {"controls and UTF-8 in titles",
       "\n.aaaaa T\x01\x1b[31m\xc3\xa9\n.ytop\n.zzz\n.atopa \x7f\x9b\n.yone\n.zaaaaa\n"},
      {"lone carriage returns", "\n.aaaaa Top\ra one\r\n.ytop\n.zzz\n.atopa\rOne\n.yone\n.zaaaaa\n"},
      {"up line names a missing block", top + ".atopa One\n.yone\n.zqqqqq\n" + b},
      {"empty", ""},
  };
}

TEST(LspDiagnostics, AreExactlyTheCheckersReports) {
  auto docs = fault_documents();
  docs.push_back({"examples/broken.txt", read_file(kSource + "/examples/broken.txt")});
  docs.push_back({"examples/tour.txt", read_file(kSource + "/examples/tour.txt")});
  for (const auto& entry : std::filesystem::directory_iterator(kSource + "/fuzz/documents")) {
    docs.push_back({entry.path().filename().string(), read_file(entry.path().string())});
  }
  for (const auto& [why, doc] : docs) {
    SCOPED_TRACE(why);
    std::vector<Report> want = checker_reports(doc);
    // A text the editor could only read with U+FFFD in it is left to its own test.
    if (doc.find('\xef') != std::string::npos && doc.find("\xef\xbf\xbd") != std::string::npos) continue;
    // The JSON text must be UTF-8: a document that is not stands where an editor reads it as code page 437.
    bool utf8 = true;
    try {
      (void)Json(doc).dump();
    } catch (const Json::exception&) {
      utf8 = false;
    }
    if (!utf8) continue;
    EXPECT_EQ(server_reports(doc), want);
  }
}

TEST(LspDiagnostics, RelatedNotesAndSeverities) {
  const std::string doc =
      "\n.aaaaa Top\na one\n.ytop\n.zzz\n.atopa One\n.yone\n.zaaaaa\n.atopa Again\n.yagn\n.zaaaaa\n";
  Json raw;
  server_reports(doc, &raw);
  bool related = false;
  for (const Json& d : raw["diagnostics"]) {
    if (d["severity"] != 1 || !d.contains("relatedInformation")) continue;
    related = true;
    const Json& info = d["relatedInformation"][0];
    EXPECT_EQ(info["location"]["uri"], kUri);
    EXPECT_EQ(info["location"]["range"]["start"]["line"], 5);  // the first .atopa
    EXPECT_NE(info["message"].get<std::string>().find("first defined here"), std::string::npos);
  }
  EXPECT_TRUE(related) << raw.dump();
}

TEST(LspDiagnostics, TooBigGivesTheOneReport) {
  std::string big = "\n.aaaaa Top\n.ytop\n.zzz\n";
  big += std::string(64000 - big.size(), 'x');
  for (std::size_t size : {std::size_t{63999}, std::size_t{64000}}) {
    SCOPED_TRACE(size);
    std::string doc = big.substr(0, size);
    std::vector<Report> got = server_reports(doc);
    EXPECT_EQ(got, checker_reports(doc));
    bool too_big = !got.empty() && got[0].text.rfind("file too big", 0) == 0;
    EXPECT_EQ(too_big, size == 64000);
  }
}

TEST(LspDiagnostics, ReplacementCharacterGivesOneWarning) {
  // A code page 437 document opened as UTF-8: each high byte became U+FFFD.
  const std::string doc = "\n.aaaaa Caf\xef\xbf\xbd \xef\xbf\xbd\n.ytop\n.zzz\n";
  Json raw;
  std::vector<Report> got = server_reports(doc, &raw);
  std::vector<Report> want = checker_reports(doc);
  ASSERT_EQ(got.size(), want.size() + 1);
  int warnings = 0;
  for (const Json& d : raw["diagnostics"]) {
    if (d["message"].get<std::string>().find("U+FFFD") == std::string::npos) continue;
    ++warnings;
    EXPECT_EQ(d["severity"], 2);
    EXPECT_EQ(d["range"]["start"]["line"], 1);
    EXPECT_EQ(d["range"]["start"]["character"], 10);
  }
  EXPECT_EQ(warnings, 1);
}

}  // namespace
}  // namespace dotmenu
