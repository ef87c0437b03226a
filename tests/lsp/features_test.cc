// The server's answers about a document against the programs they stand
// for: the outline against dotmenu-check --tree, hovers against the
// screens dotmenu shows, renames and quick fixes applied and then checked
// and browsed.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "screen/vterm_screen.h"
#include "text/shown.h"
#include "lsp/lsp_client.h"
#include "support/binary_run.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

const std::string kSource = DOTMENU_SOURCE_DIR;
const std::string kUri = "file:///tmp/menu.txt";

// dotmenu-check with `flags` on `doc`: standard output, then standard error.
std::pair<std::string, std::string> check(const std::string& doc, const std::vector<std::string>& flags = {}) {
  TempDir dir;
  dir.write("doc.txt", doc);
  std::vector<std::string> args = {DOTMENU_CHECK_BINARY};
  args.insert(args.end(), flags.begin(), flags.end());
  args.push_back("doc.txt");
  ProcessResult r = run_program(DOTMENU_CHECK_BINARY, args, "", dir.path().string());
  return {r.out, r.err};
}

// dotmenu over `doc` with `keys`: everything it writes.
std::string browse(const std::string& doc, const std::string& keys) {
  TempDir dir;
  dir.write("doc.txt", doc);
  return run_dotmenu({"doc.txt"}, keys, dir.path().string()).out;
}

// A server with `doc` open, utf-8 positions.
struct Session {
  explicit Session(const std::string& doc) : text(doc) {
    client.start(true);
    diagnostics = client.open(kUri, doc)["diagnostics"];
  }
  Json at(const std::string& method, std::size_t line, std::size_t character, Json more = Json::object()) {
    more["textDocument"] = {{"uri", kUri}};
    more["position"] = {{"line", line}, {"character", character}};
    return client.call(method, more);
  }
  LspClient client;
  std::string text;
  Json diagnostics;
};

// The lines of a tree, as --tree writes them, from the outline's symbols:
// past eight levels an entry stands at the ninth, its depth first in its
// detail as --tree's "[N]". --tree escapes a code; the outline names it.
void tree_lines(const Json& symbols, int depth, std::string& out) {
  if (symbols.empty()) return;
  ASSERT_LE(depth, 9) << "the outline nests no deeper than --tree indents";
  for (const Json& s : symbols) {
    std::string lead = std::string(2 * depth, ' ');
    std::string detail = s.value("detail", "");
    if (depth == 9) {
      std::size_t close = detail.find(']');
      ASSERT_TRUE(detail.rfind("[", 0) == 0 && close != std::string::npos) << detail;
      lead = detail.substr(0, close + 1) + " ";
      detail = close + 2 <= detail.size() ? detail.substr(close + 2) : "";
    }
    std::string key, tail = detail;
    if (detail.rfind("key ", 0) == 0) {
      std::string rest = detail.substr(4);
      std::size_t colon = rest.find(": ", 1);
      std::size_t mark = rest.find(" (", 1);
      std::size_t cut = colon != std::string::npos ? colon : mark;
      key = rest.substr(0, cut);
      tail = cut == std::string::npos ? "" : rest.substr(cut + (cut == colon ? 2 : 1));
    }
    out += lead + (key.empty() ? "" : key + " ") + escaped(s["name"].get<std::string>()) +
           (tail.empty() ? "" : " " + tail) + "\n";
    tree_lines(s["children"], depth + 1, out);
  }
}

const std::string kTop = "\n.aaaaa Top\na one\nb two\n.ytop\n.zzz\n";
const std::string kA = ".atopa One\nx  exit\n.yone\n.zaaaaa\n";
const std::string kB = ".atopb Two\ntext\n.ytwo\n.zaaaaa\n";

std::vector<std::pair<const char*, std::string>> outline_documents() {
  // Three blocks share the stem "sss", so its child is reached three times;
  // a block reached only by z from another; one no key reaches.
  std::string shared =
      "\n.aaaaa Top\na\nb\nc\n.ytop\n.zzz\n.atopa A\n.ysss\n.zaaaaa\n.atopb B\n.ysss\n.zaaaaa\n"
      ".atopc C\n.ysss\n.zaaaaa\n.asssx Shared\n.yxxx\n.zatopa\n";
  std::string up_only =
      kTop + ".atopa One\n.yone\n.zaqqqq\n" + kB + ".aqqqq Up only\n.yqqx\n.zaaaaa\n" + ".alost Lost\n.ylst\n.zaaaaa\n";
  // A chain of 40 levels, each block's only child one level down.
  std::string chain = "\n.aaaaa Top\na  down\n.y000\n.zzz\n";
  for (int i = 0; i < 40; ++i) {
    std::string code = "a" + std::string(3 - std::to_string(i).size(), '0') + std::to_string(i) + "a";
    std::string stem = std::string(3 - std::to_string(i + 1).size(), '0') + std::to_string(i + 1);
    chain += "." + code + " Level " + std::to_string(i + 1) + "\na  down\n.y" + stem + "\n.z" + "aaaaa\n";
  }
  return {
      {"tour", read_file(kSource + "/examples/tour.txt")},
      {"a chain deeper than eight levels", chain},
      {"codes that hold a quote and a backslash", "\n.aaaaa Top\n.yq\"\\\n.zzz\n.aq\"\\x Quoted\n.ynon\n.zaaaaa\n"},
      {"broken", read_file(kSource + "/examples/broken.txt")},
      {"shared stem", shared},
      {"up only and unreached", up_only},
      {"no top block", "\n.abcde X\n.yabc\n.zzz\n"},
      {"empty", ""},
  };
}

TEST(LspOutline, HasTheEntriesAndOrderOfTheTree) {
  for (const auto& [why, doc] : outline_documents()) {
    SCOPED_TRACE(why);
    Session s(doc);
    Json symbols = s.client.call("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}})["result"];
    ASSERT_TRUE(symbols.is_array());
    Json reached = Json::array();
    Json unreached;
    for (const Json& sym : symbols)
      (sym["name"] == "not reached by any key" ? unreached : reached.emplace_back()) = sym;
    std::string tree;
    tree_lines(reached, 0, tree);
    EXPECT_EQ(tree, check(doc, {"--tree"}).first);
    // The blocks no key reaches stand in the last group: each that a report names.
    std::set<std::string> group;
    if (!unreached.is_null()) {
      for (const Json& sym : unreached["children"]) group.insert(sym["name"]);
    }
    std::string reports = check(doc).second;
    static const std::regex kUnreached("block \"([^\"]*)\" is not reached by any path");
    for (std::sregex_iterator m(reports.begin(), reports.end(), kUnreached), end; m != end; ++m) {
      EXPECT_EQ(group.count((*m)[1]), 1u) << (*m)[1];
    }
    if (std::string(why) == "up only and unreached") {
      EXPECT_EQ(group, std::set<std::string>{"alost"});
    }
    if (std::string(why) == "no top block") {
      EXPECT_EQ(group, std::set<std::string>{"abcde"});
    }
  }
}

TEST(LspOutline, OneFoldPerBlock) {
  Session s(kTop + kA + ".atopb Two\ntext\n");  // the last block has no up line
  Json folds = s.client.call("textDocument/foldingRange", {{"textDocument", {{"uri", kUri}}}})["result"];
  std::vector<std::pair<int, int>> got;
  for (const Json& f : folds) got.emplace_back(f["startLine"], f["endLine"]);
  EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{1, 5}, {6, 9}, {10, 11}}));
}

// The line the first Location of a definition answer starts on, or -1 for none.
std::vector<int> lines_of(const Json& locations) {
  std::vector<int> out;
  for (const Json& l : locations) out.push_back(l["range"]["start"]["line"]);
  return out;
}

TEST(LspCodes, DefinitionAndReferences) {
  // Line numbers from 0: 1 .aaaaa, 2 "a one", 3 "b two", 4 .ytop, 5 .zzz,
  // 6 .atopa, 7 "x  exit", 8 .yone, 9 .zaaaaa, 10 .atopb ... 13 .zaaaaa,
  // 14 .aonex, 15 .yxxx, 16 .zatopa.
  Session s(kTop + kA + kB + ".aonex Exit\n.yxxx\n.zatopa\n");
  struct Case {
    std::string method;
    std::size_t line, character;
    std::vector<int> want;
    const char* why;
  };
  const Case cases[] = {
      {"textDocument/definition", 16, 3, {6}, "an up line leads to its block"},
      {"textDocument/definition", 5, 2, {}, "the top marker leads nowhere"},
      {"textDocument/definition", 4, 3, {6, 10}, "a stem leads to each child"},
      {"textDocument/definition", 2, 0, {6}, "a choice row leads to its child"},
      {"textDocument/definition", 7, 4, {14}, "so does one further down"},
      {"textDocument/definition", 10, 1, {10}, "a header is its own definition"},
      {"textDocument/definition", 11, 1, {}, "plain text leads nowhere"},
      {"textDocument/references", 6, 2, {6, 4, 2, 16}, "a header: itself, the stem, the row, the up line"},
      {"textDocument/references", 1, 2, {1, 9, 13}, "the top block: the up lines that name it"},
      {"textDocument/references", 2, 0, {6, 4, 2, 16}, "a row: the places of the code it leads to"},
      {"textDocument/references", 16, 3, {6, 4, 2, 16}, "an up line: the places of the code it names"},
      {"textDocument/references", 4, 3, {4}, "a stem: the choice lines that hold it"},
      {"textDocument/references", 5, 3, {}, "the top marker names no code"},
      {"textDocument/references", 11, 1, {}, "plain text names nothing"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Json r = s.at(c.method, c.line, c.character, {{"context", {{"includeDeclaration", true}}}});
    EXPECT_EQ(lines_of(r["result"]), c.want) << r.dump();
  }
}

TEST(LspCodes, EachColumnOfARowLeadsToTheChildItsKeySelects) {
  // Line 2 is the row of two columns, 5 .atopa, 8 .atopb; the key b stands at 16.
  Session s("\n.aaaaa Top\n  a  A          b  B\n.ytop\n.zzz\n.atopa A\n.yone\n.zaaaaa\n.atopb B\n.ytwo\n.zaaaaa\n");
  struct Case {
    std::string method;
    std::size_t character;
    std::vector<int> want;
    const char* why;
  };
  const Case cases[] = {
      {"textDocument/definition", 2, {5}, "the first column's key"},
      {"textDocument/definition", 8, {5}, "the first column's words"},
      {"textDocument/definition", 16, {8}, "the second column's key"},
      {"textDocument/definition", 19, {8}, "the second column's words"},
      {"textDocument/references", 16, {8, 3, 2}, "the second column: the places of its child"},
      {"textDocument/documentHighlight", 16, {8, 3, 2}, "highlights too"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Json r = s.at(c.method, 2, c.character, {{"context", {{"includeDeclaration", true}}}});
    EXPECT_EQ(lines_of(r["result"]), c.want) << r.dump();
  }
}

TEST(LspCodes, HighlightsEveryPlaceOfTheCodeOrStemAtThePosition) {
  Session s(kTop + kA + kB + ".aonex Exit\n.yxxx\n.zatopa\n" + ".atopq Same stem\n.yone\n.zatopa\n");
  // Each place as "line:from-to kind".
  auto highlights = [&](std::size_t line, std::size_t character) {
    std::vector<std::string> out;
    Json result = s.at("textDocument/documentHighlight", line, character)["result"];
    for (const Json& h : result) {
      out.push_back(std::to_string(h["range"]["start"]["line"].get<int>()) + ":" +
                    std::to_string(h["range"]["start"]["character"].get<int>()) + "-" +
                    std::to_string(h["range"]["end"]["character"].get<int>()) + " " +
                    std::to_string(h["kind"].get<int>()));
    }
    return out;
  };
  const std::vector<std::string> atopa = {"6:1-6 3", "4:2-5 2", "2:0-1 2", "16:2-7 2", "19:2-7 2"};
  EXPECT_EQ(highlights(6, 2), atopa) << "from the header";
  EXPECT_EQ(highlights(2, 0), atopa) << "from a row";
  EXPECT_EQ(highlights(16, 4), atopa) << "from an up line";
  EXPECT_EQ(highlights(8, 3), (std::vector<std::string>{"8:2-5 1", "18:2-5 1"})) << "a stem, on both its lines";
  EXPECT_TRUE(highlights(11, 1).empty()) << "plain text names nothing";
}

TEST(LspCodes, CompletionAfterAnUpLineOffersEveryCode) {
  Session s(kTop + kA + kB + ".z");
  Json items = s.at("textDocument/completion", 14, 2)["result"];
  std::vector<std::string> labels;
  for (const Json& i : items) labels.push_back(i["label"]);
  EXPECT_EQ(labels, (std::vector<std::string>{"aaaaa", "atopa", "atopb"}));
  EXPECT_EQ(items[1]["detail"], "One");
  for (const Json& i : items) EXPECT_EQ(i["kind"], 9) << "a block is a Module, as in the outline";
  EXPECT_TRUE(s.at("textDocument/completion", 2, 1)["result"].empty()) << "not after .z";
  // A block with no title on its header line is titled as --tree titles it.
  std::string tour = read_file(kSource + "/examples/tour.txt");
  Session t(tour + ".z");
  Json offered = t.at("textDocument/completion", std::count(tour.begin(), tour.end(), '\n'), 2)["result"];
  std::map<std::string, std::string> details;
  for (const Json& i : offered) details[i["label"]] = i["detail"];
  EXPECT_EQ(details["amov2"], "Practice room two");
  EXPECT_NE(check(tour, {"--tree"}).first.find("2 amov2 Practice room two\n"), std::string::npos);
}

// The rows of the screen dotmenu leaves after `keys`, trailing blank rows left out.
std::vector<std::string> screen_after(const std::string& doc, const std::string& keys) {
  VtermScreen screen;
  std::vector<std::string> rows = screen.rows_after(browse(doc, keys));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::vector<std::string> fenced_rows(const std::string& markdown) {
  std::size_t open = markdown.find("```text\n");
  std::size_t close = markdown.rfind("```");
  std::vector<std::string> rows;
  if (open == std::string::npos || close <= open) return rows;
  std::istringstream in(markdown.substr(open + 8, close - open - 8));
  for (std::string row; std::getline(in, row);) rows.push_back(row);
  return rows;
}

TEST(LspHover, ShowsTheScreensDotmenuShows) {
  std::string long_block = "\n.aaaaa Top\na long\n";
  for (int i = 0; i < 40; ++i) long_block += "line " + std::to_string(i) + "\n";
  long_block += ".ytop\n.zzz\n.atopa \x01 Controls \x1b[2J \xe9t\xe9\n.yone\n.zaaaaa\n";
  struct Case {
    std::string doc;
    std::size_t line;
    std::string keys;  // dotmenu's keys to the same screen
    const char* why;
  };
  const Case cases[] = {
      {kTop + kA + kB, 1, "", "the top block"},
      {kTop + kA + kB, 6, "a", "a child"},
      {kTop + kA + kB, 2, "a", "a choice row shows its child"},
      {long_block, 1, "", "a long block's first page"},
      {long_block, 45, " a", "controls and code page 437 bytes as their glyphs"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    std::string doc = c.doc;
    // The text the editor holds is UTF-8: a byte that is not stands for a code page 437 document read wrong.
    std::string sent;
    for (unsigned char ch : doc) {
      if (ch == 0xE9)
        sent += "\xef\xbf\xbd";
      else
        sent += static_cast<char>(ch);
    }
    Session s(sent);
    Json r = s.at("textDocument/hover", c.line, 1);
    ASSERT_TRUE(r["result"].is_object()) << r.dump();
    std::vector<std::string> want = screen_after(sent, c.keys);
    EXPECT_EQ(fenced_rows(r["result"]["contents"]["value"]), want);
  }
}

TEST(LspHover, ChoiceAndUpLinesSayWhereTheyLead) {
  Session s(kTop + kA + kB + ".atopc\n.yccc\n.zmissi\n");
  struct Case {
    std::size_t line;
    std::string want;
  };
  const Case cases[] = {
      // atopc has no text: --tree titles it with the first line its display meets.
      {4, "stem ` top `:\n\n- key ` a `: ` atopa ` One\n- key ` b `: ` atopb ` Two\n- key ` c `: ` atopc ` \\.yccc\n"},
      {5, "z ends dotmenu here"},
      {9, "z goes to ` aaaaa ` Top"},
      {16, "z looks for block ` missi `, which is not in the document"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(s.at("textDocument/hover", c.line, 1)["result"]["contents"]["value"], c.want);
  }
}

// Every code in `text` with `from` in it written as `to`.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

std::vector<std::string> sorted_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::sort(lines.begin(), lines.end());
  return lines;
}

TEST(LspRename, AStemOrAKeyRenamedChecksAndBrowsesAsBefore) {
  const std::string tour = read_file(kSource + "/examples/tour.txt");
  struct Case {
    std::string doc;
    std::size_t line, character;
    std::string new_name, from, to;  // the codes' bytes that change, for comparing the reports
    std::string keys_before, keys_after;
    std::string key_from, key_to;  // a key renamed: the key that selects it, before and after
    std::string row;               // and the words after that key in the parent's choice row
    const char* why;
  };
  // The tour: line 18 is ".ytop", line 20 ".atopa", line 38 ".amov1", line
  // 67 ".amov3"; the menu: line 10 ".atopb".
  const std::string menu = read_file(kSource + "/examples/menu.txt");
  // Two parents share the stem "sss": line 14 is ".asssx".
  const std::string shared =
      "\n.aaaaa Top\n  a  A\n  b  B\n.ytop\n.zzz\n.atopa A\n  x  Shared\n.ysss\n.zaaaaa\n.atopb B\n  x  Shared\n"
      ".ysss\n.zaaaaa\n.asssx Shared\n.yxxx\n.zatopa\n";
  // A menu of two columns: line 8 is ".atopb", offered by the second column.
  const std::string columns =
      "\n.aaaaa Top\n  a  A          b  B\n.ytop\n.zzz\n.atopa A\n.yone\n.zaaaaa\n.atopb B\n.ytwo\n.zaaaaa\n";
  const Case cases[] = {
      {columns, 8, 3, "atopx", "atopb", "atopx", "bzz", "xzz", "b", "x", "  B", "a key offered by a second column"},
      {tour, 18, 3, "tqp", "top", "tqp", "ab1zzz", "ab1zzz", "", "", "", "the top block's stem"},
      {tour, 38, 3, "amovq", "amov1", "amovq", "a1zzz", "aqzzz", "1", "q", "  Practice room one", "a child's key"},
      {tour, 67, 3, "amovX", "amov3", "amovX", "a3zzz", "aXzzz", "3", "X", "  The stairs", "the stairs' key"},
      {tour, 20, 3, "atopq", "atopa", "atopq", "a1z", "q1z", "a", "q", "  Moving around", "a key, from a header with children"},
      {menu, 10, 3, "atopx", "atopb", "atopx", "bzz", "xzz", "b", "x", "  The second subject", "the menu's second key"},
      {shared, 14, 3, "asssq", "asssx", "asssq", "axzzbxzzz", "aqzzbqzzz", "x", "q", "  Shared",
       "a key offered by the rows of two parents"},
      {kTop + kA + kB + ".alost Lost\n.ylst\n.zaaaaa\n", 14, 2, "bzzzz", "alost", "bzzzz", "b", "b", "", "", "",
       "a block no stem gives takes any free code"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    Session s(c.doc);
    Json prepared = s.at("textDocument/prepareRename", c.line, c.character);
    ASSERT_TRUE(prepared["result"].is_object()) << prepared.dump();
    Json r = s.at("textDocument/rename", c.line, c.character, {{"newName", c.new_name}});
    ASSERT_TRUE(r["result"].is_object()) << r.dump();
    std::string after = applied(c.doc, r["result"]["changes"][kUri]);
    auto [tree_before, reports_before] = check(c.doc, {"--tree"});
    auto [tree_after, reports_after] = check(after, {"--tree"});
    std::string want_reports = replaced(reports_before, c.from, c.to);
    if (!c.key_from.empty()) want_reports = replaced(want_reports, "(key " + c.key_from + ";", "(key " + c.key_to + ";");
    EXPECT_EQ(reports_after, want_reports);
    std::string want_tree = replaced(tree_before, c.from, c.to);
    std::string want_browse = browse(c.doc, c.keys_before);
    if (!c.key_from.empty()) {
      // The block's line in the tree names its new key, and moves among its
      // siblings to that key's place; the echo of the key typed changes, and
      // so does the parent's row that offers it.
      want_tree = replaced(want_tree, c.key_from + " " + c.to, c.key_to + " " + c.to);
      want_browse = replaced(want_browse, "quit ?" + c.key_from, "quit ?" + c.key_to);
      want_browse = replaced(want_browse, "  " + c.key_from + c.row, "  " + c.key_to + c.row);
      EXPECT_NE(want_browse.find("  " + c.key_to + c.row), std::string::npos) << "the row is on the screens";
      EXPECT_EQ(sorted_lines(tree_after), sorted_lines(want_tree));
    } else {
      EXPECT_EQ(tree_after, want_tree);
    }
    EXPECT_EQ(browse(after, c.keys_after), want_browse);
  }
}

TEST(LspRename, RefusesWhatWouldBreakTheDocument) {
  // Line 1 .aaaaa, 4 .ytop, 6 .atopa, 10 .atopb, 14 .alost (no stem gives
  // it), 17 .atop\xc3\xa9, whose code ends inside the character.
  Session s(kTop + kA + kB + ".alost Lost\n.ylst\n.zaaaaa\n" + ".atop\xc3\xa9 Cut\n.ycut\n.zaaaaa\n");
  struct Case {
    std::size_t line;
    std::string new_name, phrase;
  };
  const Case cases[] = {
      {4, "to", "exactly three bytes"},
      {4, "tops", "exactly three bytes"},
      {4, "one", "in use already"},
      {4, "t p", "blank"},
      {4, "los", "would give block \"alost\" a key"},
      {6, "atop", "exactly five bytes"},
      {6, "atopb", "in use already"},
      {6, "atopz", "command"},
      {6, "atop.", "command"},
      {6, "atop\\", "command"},
      {6, "atop\x1b", "control"},
      {6, "atop?", "command"},
      {6, "bcdef", "rename the stem"},
      {14, "yqqqq", "begin with \"y\""},
      {14, "zqqqq", "begin with \"y\" or \"z\""},
      {14, "aaaaa", "in use already"},
      {14, "atopz", "command"},
      {14, "atopa", "in use already"},
      {1, "bbbbb", "aaaaa"},
      {17, "atopq", "part of a character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.line) + " " + c.new_name);
    Json r = s.at("textDocument/rename", c.line, 2, {{"newName", c.new_name}});
    ASSERT_TRUE(r.contains("error")) << r.dump();
    EXPECT_EQ(r["error"]["code"], -32803);
    EXPECT_NE(r["error"]["message"].get<std::string>().find(c.phrase), std::string::npos) << r.dump();
  }
  EXPECT_TRUE(s.at("textDocument/prepareRename", 1, 2).contains("error")) << "aaaaa is refused at once";
  EXPECT_TRUE(s.at("textDocument/prepareRename", 7, 2)["result"].is_null()) << "text is no name";
}

TEST(LspCodeActions, QuickFixesMendTheirReports) {
  const std::string mixed = "\r\n.aaaaa Top\r\na one\n.ytop\r\n.zzz\r\n.atopa One\ntext\n.yone\n";
  struct Case {
    std::string doc;
    std::string title, gone;  // the action, and the report it takes away
  };
  const Case cases[] = {
      {mixed, "Make every line end with CR LF", "mixed line ends"},
      {mixed, "Add the up line .zaaaaa", "no up line"},
      {kTop + kA + ".atopb Two\ntext", "Add the up line .zaaaaa", "no up line"},
      {"\r\n.aaaaa Top\r\na one\r\n.ytop\r\n.zzz\r\n.atopa One\r\ntext", "Add the up line .zaaaaa", "no up line"},
      {"\r\n.aaaaa Top\r\na one\r\n.ytop\r\n.zzz\r\n.atopa One\r\n.yone", "Add the up line .zaaaaa", "no up line"},
      {read_file(kSource + "/examples/broken.txt"), "Make every line end with CR LF", "bare line feed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.title);
    Session s(c.doc);
    Json actions = s.client.call(
        "textDocument/codeAction",
        {{"textDocument", {{"uri", kUri}}},
         {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 99}, {"character", 0}}}}},
         {"context", {{"diagnostics", s.diagnostics}}}})["result"];
    const Json* fix = nullptr;
    for (const Json& a : actions) {
      if (a["title"] == c.title) fix = &a;
    }
    ASSERT_NE(fix, nullptr) << actions.dump();
    EXPECT_NE(check(c.doc).second.find(c.gone), std::string::npos);
    std::string after = applied(c.doc, (*fix)["edit"]["changes"][kUri]);
    EXPECT_EQ(check(after).second.find(c.gone), std::string::npos) << after;
    // A fix mends reports and brings none of its own (a bare line feed
    // among CR LF ones, say).
    auto reports = [](const std::string& doc) {
      std::string err = check(doc).second;
      return std::count(err.begin(), err.end(), '\n');
    };
    EXPECT_LE(reports(after), reports(c.doc)) << check(after).second;
  }
  // Not offered when the longer text would not load.
  std::string big = "\n.aaaaa Top\r\n.ytop\n.zzz\n" + std::string(63000, 'x');
  big += std::string(63990 - big.size(), '\n');
  Session s(big);
  Json actions = s.client.call(
      "textDocument/codeAction",
      {{"textDocument", {{"uri", kUri}}},
       {"range",
        {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 99999}, {"character", 0}}}}}})["result"];
  for (const Json& a : actions) EXPECT_NE(a["title"], "Make every line end with CR LF");
}

}  // namespace
}  // namespace dotmenu
