// The requests that colour and annotate a document and that find blocks
// across documents: semantic tokens, inlay hints and workspace symbols,
// through pipes against the built server, and their words against what
// dotmenu-check --tree and dotmenu show.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "lsp/lsp_client.h"
#include "support/binary_run.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

const std::string kUri = "file:///tmp/requests.txt";

// Lines from 0: 0 text before the first header, 1 .aaaaa, 2 and 3 rows,
// 4 .ytop, 5 a line between the choice line and the up line, 6 .zzz, 7 a
// line between an up line and the next header, 8 .atopa, 9 its text, 10
// .yone, 11 .zaaaaa, 12 .atopb with no title on its header line, 13 its
// text, 14 .ytwo, 15 .zmissi, 16 the end marker and what follows it.
const std::string kDoc =
    "junk before\n.aaaaa Top\na  one\nb  two\n.ytop\nhidden\n.zzz\nafter\n.atopa One\nsome text\n.yone\n"
    ".zaaaaa\n.atopb\nText of b\n.ytwo\n.zmissi\n\x1anever shown\n";

struct Session {
  explicit Session(const std::string& doc) {
    legend = client.start(true)["result"]["capabilities"]["semanticTokensProvider"]["legend"];
    client.open(kUri, doc);
  }
  LspClient client;
  Json legend;
};

// Each token as "LINE:TEXT TYPE", the modifiers' bits after a "+" when there are any.
std::vector<std::string> decoded(const Json& data, const Json& legend, const std::string& text) {
  std::vector<std::string> lines;
  for (std::size_t from = 0; from <= text.size();) {
    std::size_t feed = std::min(text.find('\n', from), text.size());
    lines.push_back(text.substr(from, feed - from));
    from = feed + 1;
  }
  std::vector<std::string> out;
  std::size_t line = 0, start = 0;
  for (std::size_t i = 0; i + 4 < data.size(); i += 5) {
    std::size_t delta_line = data[i], delta_start = data[i + 1], length = data[i + 2];
    start = delta_line == 0 ? start + delta_start : delta_start;
    line += delta_line;
    std::string token = std::to_string(line) + ":" + lines[line].substr(start, length) + " " +
                        legend["tokenTypes"][data[i + 3].get<int>()].get<std::string>();
    if (data[i + 4] != 0) token += "+" + std::to_string(data[i + 4].get<int>());
    out.push_back(token);
  }
  return out;
}

TEST(LspSemanticTokens, MarkEveryDotLineRowKeyAndTheTextNeverShown) {
  Session s(kDoc);
  EXPECT_EQ(s.legend["tokenModifiers"], Json::array({"declaration"}));
  Json full = s.client.call("textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}});
  const std::vector<std::string> want = {
      "0:junk before comment", "1:. keyword",       "1:aaaaa class+1",  "1:Top string",
      "2:a enumMember",        "3:b enumMember",    "4:.y keyword",     "4:top namespace",
      "5:hidden comment",      "6:.z keyword",      "6:zz keyword",     "7:after comment",
      "8:. keyword",           "8:atopa class+1",   "8:One string",     "10:.y keyword",
      "10:one namespace",      "11:.z keyword",     "11:aaaaa class",   "12:. keyword",
      "12:atopb class+1",      "14:.y keyword",     "14:two namespace", "15:.z keyword",
      "15:missi class",        "16:\x1anever shown comment",
  };
  EXPECT_EQ(decoded(full["result"]["data"], s.legend, kDoc), want);
  // A range gives the tokens of the lines it touches, counted from its first.
  Json range = s.client.call("textDocument/semanticTokens/range",
                             {{"textDocument", {{"uri", kUri}}},
                              {"range", {{"start", {{"line", 4}, {"character", 0}}}, {"end", {{"line", 6}, {"character", 0}}}}}});
  std::vector<std::string> got = decoded(range["result"]["data"], s.legend, kDoc);
  ASSERT_EQ(got.size(), 5u) << range.dump();
  // The first token's line counts from 0, so a range's tokens decode as if
  // they began the text: compare the words and types alone.
  EXPECT_EQ(got.front(), "4:.y keyword");
  EXPECT_EQ(got.back(), "6:zz keyword");
}

TEST(LspSemanticTokens, TheFadedLinesAreTheOnesDotmenuNeverShows) {
  // Every screen of the document: each block's, through its rows' keys.
  TempDir dir;
  dir.write("doc.txt", kDoc);
  std::string screens = run_dotmenu({"doc.txt"}, "azbzz", dir.path().string()).out;
  Session s(kDoc);
  Json full = s.client.call("textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}});
  for (const std::string& token : decoded(full["result"]["data"], s.legend, kDoc)) {
    std::size_t colon = token.find(':'), blank = token.rfind(' ');
    std::string words = token.substr(colon + 1, blank - colon - 1);
    if (token.substr(blank + 1) != "comment") continue;
    EXPECT_EQ(screens.find(words), std::string::npos) << words << " is shown";
  }
  for (const char* shown : {"some text", "Text of b"}) EXPECT_NE(screens.find(shown), std::string::npos);
}

TEST(LspInlayHints, SayWhereEachRowAndUpLineLeads) {
  Session s(kDoc);
  Json all = s.client.call("textDocument/inlayHint",
                           {{"textDocument", {{"uri", kUri}}},
                            {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 99}, {"character", 0}}}}}});
  std::vector<std::string> got;
  for (const Json& h : all["result"]) {
    got.push_back(std::to_string(h["position"]["line"].get<int>()) + ":" +
                  std::to_string(h["position"]["character"].get<int>()) + " " + h["label"].get<std::string>());
  }
  // atopb's title is its first shown line, as --tree gives it.
  const std::vector<std::string> want = {
      "2:6 \xE2\x86\x92 atopa One", "3:6 \xE2\x86\x92 atopb Text of b", "6:4 \xE2\x86\x92 ends dotmenu",
      "11:7 \xE2\x86\x92 aaaaa Top", "15:7 \xE2\x86\x92 missi (not in the document)",
  };
  EXPECT_EQ(got, want);
  TempDir dir;
  dir.write("doc.txt", kDoc);
  ProcessResult tree = run_program(DOTMENU_CHECK_BINARY, {DOTMENU_CHECK_BINARY, "--tree", "doc.txt"}, "", dir.path().string());
  EXPECT_NE(tree.out.find("b atopb Text of b\n"), std::string::npos) << tree.out;
  // Only the hints of the lines asked for.
  Json some = s.client.call("textDocument/inlayHint",
                            {{"textDocument", {{"uri", kUri}}},
                             {"range", {{"start", {{"line", 3}, {"character", 0}}}, {"end", {{"line", 6}, {"character", 9}}}}}});
  EXPECT_EQ(some["result"].size(), 2u) << some.dump();
}

TEST(LspSemanticTokens, AndInlayHintsTakeEachColumnOfARow) {
  const std::string doc =
      "\n.aaaaa Top\n  a  A          b  B\n.ytop\n.zzz\n.atopa A\n.yone\n.zaaaaa\n.atopb B\n.ytwo\n.zaaaaa\n";
  Session s(doc);
  Json full = s.client.call("textDocument/semanticTokens/full", {{"textDocument", {{"uri", kUri}}}});
  std::vector<std::string> got = decoded(full["result"]["data"], s.legend, doc);
  std::vector<std::string> row(got.begin(), got.begin() + std::min<std::size_t>(got.size(), 6));
  EXPECT_EQ(row, (std::vector<std::string>{"1:. keyword", "1:aaaaa class+1", "1:Top string", "2:a enumMember",
                                           "2:b enumMember", "3:.y keyword"}));
  Json hints = s.client.call("textDocument/inlayHint",
                             {{"textDocument", {{"uri", kUri}}},
                              {"range", {{"start", {{"line", 2}, {"character", 0}}}, {"end", {{"line", 2}, {"character", 99}}}}}});
  std::vector<std::string> labels;
  for (const Json& h : hints["result"]) labels.push_back(h["label"]);
  EXPECT_EQ(labels, (std::vector<std::string>{"\xE2\x86\x92 atopa A", "\xE2\x86\x92 atopb B"}));
}

TEST(LspWorkspaceSymbols, BlocksOfOpenDocumentsAndOfTheFolderByCodeOrTitle) {
  TempDir dir;
  std::filesystem::path root = std::filesystem::canonical(dir.path());
  std::filesystem::create_directories(root / "menus");
  std::filesystem::create_directories(root / ".hidden");
  dir.write("menus/first.txt", "\n.aaaaa First top\n.yfir\n.zzz\n.afira Fish\n.yfsh\n.zaaaaa\n");
  dir.write("second.txt", "dotmenu document\r\n.aaaaa Second top\r\n.ysec\r\n.zzz\r\n");
  dir.write("header.txt", ".ahead The first line, never shown\r\n.aaaaa Header first\r\n.yhea\r\n.zzz\r\n");
  dir.write("notes.txt", "\n.aaaaa Not marked\n.ynot\n.zzz\n");
  dir.write(".hidden/third.txt", "dotmenu document\n.aaaaa Hidden\n.yhid\n.zzz\n");
  dir.write("open.txt", "dotmenu document\n.aaaaa On disk\n.ydsk\n.zzz\n");
  LspClient client;
  std::string root_uri = "file://" + root.string();
  client.call("initialize", {{"processId", nullptr}, {"rootUri", root_uri}, {"capabilities", Json::object()}});
  client.notify("initialized", Json::object());
  std::string open_uri = root_uri + "/open.txt";
  client.open(open_uri, "dotmenu document\n.aaaaa In the editor\n.yedt\n.zzz\n.aedta Fishing\n.yfis\n.zaaaaa\n");
  auto names = [&](const std::string& query) {
    std::multiset<std::string> out;
    Json result = client.call("workspace/symbol", {{"query", query}})["result"];
    for (const Json& s : result) {
      std::string uri = s["location"]["uri"];
      out.insert(uri.substr(uri.rfind('/') + 1) + " " + s["name"].get<std::string>() + " " +
                 s.value("containerName", ""));
    }
    return out;
  };
  EXPECT_EQ(names(""), (std::multiset<std::string>{"open.txt aaaaa In the editor", "open.txt aedta Fishing",
                                                   "first.txt aaaaa First top", "first.txt afira Fish",
                                                   "second.txt aaaaa Second top", "header.txt aaaaa Header first"}));
  EXPECT_EQ(names("FISH"), (std::multiset<std::string>{"open.txt aedta Fishing", "first.txt afira Fish"}))
      << "by title, letters of either case alike";
  EXPECT_EQ(names("afir"), (std::multiset<std::string>{"first.txt afira Fish"})) << "by code";
  // A file that changes on disk is read again.
  dir.write("second.txt", "dotmenu document\n.aaaaa Second top\n.ysec\n.zzz\n.aseca Fishy\n.ysca\n.zaaaaa\n");
  std::filesystem::last_write_time(root / "second.txt",
                                   std::filesystem::last_write_time(root / "second.txt") + std::chrono::seconds(5));
  EXPECT_EQ(names("fish").count("second.txt aseca Fishy"), 1u);
  Json one = client.call("workspace/symbol", {{"query", "afir"}})["result"][0];
  EXPECT_EQ(one["location"]["uri"], root_uri + "/menus/first.txt");
  EXPECT_EQ(one["location"]["range"]["start"], Json({{"line", 4}, {"character", 0}}));
  EXPECT_TRUE(client.call("workspace/symbol", Json::object()).contains("error")) << "a query is asked for";
}

}  // namespace
}  // namespace dotmenu
