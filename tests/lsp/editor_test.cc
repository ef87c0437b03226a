// What an author meets in a real editor, through pipes: lines counted at
// line feeds only, as Neovim, Vim and Emacs count them; the CR LF fix in the
// form each client can apply; and a document whose change was dropped,
// which is said to be out of step and never answered from its stale copy.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/lsp_client.h"
#include "support/binary_run.h"
#include "support/temp_dir.h"

namespace dotmenu {
namespace {

// Drives a language server through LspClient: a test starts its own client or clients, opens a
// document, sends edits or requests, and checks the replies and the published diagnostics. Where
// the right diagnostics would be long to write out, a second, freshly started server opens the
// finished text and its answer is what the first must match. Offered fixes are applied to the text
// here and compared with the wanted text or run through dotmenu-check again. Diagnostics come as a
// queue: open() and diagnostics() each take one set, so a test has to take every set it causes
// before it waits for the next.
const std::string kUri = "file:///tmp/menu.txt";
const std::string kOther = "file:///tmp/other.txt";

Json position(std::size_t line, std::size_t character) { return {{"line", line}, {"character", character}}; }

// One parameter object serves several methods. The context is there for textDocument/references,
// which needs includeDeclaration. The whole response comes back, so callers pick "result"
// themselves and can tell a null result from an error.
Json at(LspClient& client, const std::string& method, std::size_t line, std::size_t character,
        const std::string& uri = kUri) {
  return client.call(method, {{"textDocument", {{"uri", uri}}},
                              {"position", position(line, character)},
                              {"context", {{"includeDeclaration", true}}}});
}

Json whole_range(std::size_t lines) { return {{"start", position(0, 0)}, {"end", position(lines, 0)}}; }

// A lone CR inside a line (an overstrike) and a CR before a line feed in a
// file of mixed line ends: neither begins a line.
const std::string kOverstrike = "\n.aaaaa Top\na one\r___\n.ytop\n.zzz\n.atopa One\ntext\n.yone\n.zaaaaa\n";
const std::string kMixed = "\r\n.aaaaa Top\r\na one\n.ytop\r\n.zzz\r\n.atopa One\ntext\r\n.yone\n.zaaaaa\n";

TEST(LspLineEnds, ACarriageReturnBeginsNoLine) {
  for (const std::string& doc : {kOverstrike, kMixed}) {
    SCOPED_TRACE(doc);
    LspClient client;
    client.start(true);
    client.open(kUri, doc);
    // Line 5 is the header line of atopa, line 8 its up line, as the editor numbers them from 0.
    Json hover = at(client, "textDocument/hover", 5, 2)["result"];
    EXPECT_EQ(hover["range"]["start"]["line"], 5) << hover.dump();
    EXPECT_NE(hover["contents"]["value"].get<std::string>().find("One"), std::string::npos) << hover.dump();
    Json definition = at(client, "textDocument/definition", 8, 3)["result"];
    ASSERT_FALSE(definition.empty());
    // The protocol lets a definition be a single location or an array of them, and either is
    // accepted.
    Json first = definition.is_array() ? definition[0] : definition;
    EXPECT_EQ(first["range"]["start"]["line"], 1) << definition.dump();
  }
}

// An edit sent as a range must leave the server with the same text as a full copy of the result.
// One server gets the edit and the other opens the edited text, and their diagnostics have to
// agree. A CR counts as a character of its line, even just before the line feed.
TEST(LspLineEnds, TextTypedBesideACarriageReturnLandsWhereTheEditorPutIt) {
  struct Edit {
    std::string doc;
    std::size_t line, character;
    std::string insert, want;
    const char* why;
  };
  const Edit edits[] = {
      {kMixed, 1, 11, "X", "\r\n.aaaaa Top\rX\n", "after the CR that ends a line of a mixed file"},
      {kMixed, 1, 10, "X", "\r\n.aaaaa TopX\r\n", "before it"},
      {kMixed, 1, 99, "X", "\r\n.aaaaa Top\rX\n", "past the end of the line: after the CR"},
      {kOverstrike, 2, 6, "X", "\na one\rX___\n", "after an overstrike's CR"},
      {kOverstrike, 3, 0, "X", "\nX.ytop\n", "on the line after it"},
  };
  for (const Edit& e : edits) {
    SCOPED_TRACE(e.why);
    LspClient edited, whole;
    edited.start(true);
    whole.start(true);
    edited.open(kUri, e.doc);
    std::string text = e.doc;
    text.insert(byte_offset(text, position(e.line, e.character)), e.insert);
    // Checks byte_offset, which builds the expected text, before the server is judged by it. A
    // wrong offset would otherwise look like a fault of the server.
    ASSERT_NE(text.find(e.want), std::string::npos) << "the test's own reading: " << text;
    Json range = {{"start", position(e.line, e.character)}, {"end", position(e.line, e.character)}};
    edited.notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                                             {"contentChanges", {{{"range", range}, {"text", e.insert}}}}});
    Json got = edited.diagnostics()["diagnostics"];
    EXPECT_EQ(got, whole.open(kUri, text)["diagnostics"]);
    // The server's copy is the text: a hover on the header line after it answers for that line.
    Json hover = at(edited, "textDocument/hover", 5, 1)["result"];
    EXPECT_EQ(hover["range"]["start"]["line"], 5) << hover.dump();
  }
}

// The quick fix for the line ends, as `client_info` gets it.
Json crlf_fix(LspClient& client, const Json& client_info, const std::string& doc) {
  client.start(true, client_info);
  Json diagnostics = client.open(kUri, doc)["diagnostics"];
  Json actions = client.call("textDocument/codeAction", {{"textDocument", {{"uri", kUri}}},
                                                         {"range", whole_range(99)},
                                                         {"context", {{"diagnostics", diagnostics}}}})["result"];
  for (const Json& a : actions) {
    if (a["title"] == "Make every line end with CR LF") return a;
  }
  return nullptr;
}

TEST(LspCodeActions, TheCrLfFixIsAnEditWhereTheClientKeepsItsCarriageReturns) {
  const std::string fixed =
      "\r\n.aaaaa Top\r\na one\r\n.ytop\r\n.zzz\r\n.atopa One\r\ntext\r\n.yone\r\n.zaaaaa\r\n";
  // The null stands for a client that does not give its name: it gets the edit as well.
  for (const Json& info : {Json(nullptr), Json{{"name", "Eglot"}}, Json{{"name", "Visual Studio Code"}}}) {
    SCOPED_TRACE(info.dump());
    LspClient client;
    Json fix = crlf_fix(client, info, kMixed);
    ASSERT_TRUE(fix.is_object());
    EXPECT_FALSE(fix.contains("command"));
    // Four of the nine lines of kMixed end in a bare line feed (2, 5, 7 and 8) and gain a CR. The
    // other five must not get a second one.
    EXPECT_EQ(applied(kMixed, fix["edit"]["changes"][kUri]), fixed);
  }
  // An overstrike keeps its CR, and gains none.
  LspClient client;
  Json fix = crlf_fix(client, nullptr, "\n.aaaaa Top\r\na one\r___\n.ytop\n.zzz\n");
  EXPECT_EQ(applied("\n.aaaaa Top\r\na one\r___\n.ytop\n.zzz\n", fix["edit"]["changes"][kUri]),
            "\r\n.aaaaa Top\r\na one\r___\r\n.ytop\r\n.zzz\r\n");
}

TEST(LspCodeActions, NeovimGetsTheCrLfFixAsACommandThatSaysTheEditorsOwnWay) {
  // Neovim turns every "\r\n" and "\r" of an edit's text into a line end: the edit would take out every CR.
  LspClient client;
  Json fix = crlf_fix(client, {{"name", "Neovim"}, {"version", "0.7.2"}}, kMixed);
  ASSERT_TRUE(fix.is_object());
  EXPECT_FALSE(fix.contains("edit")) << fix.dump();
  EXPECT_EQ(fix["kind"], "quickfix");
  ASSERT_EQ(fix["command"]["command"], "dotmenu.lineEndsCrLf");
  EXPECT_EQ(fix["command"]["arguments"], Json::array({kUri}));
  // Without a command of the editor's own by that name, Neovim asks the server, which says the way.
  Json r = client.call("workspace/executeCommand", fix["command"]);
  EXPECT_TRUE(r.contains("result") && r["result"].is_null()) << r.dump();
  std::vector<Json> shown = client.take("window/showMessage");
  ASSERT_EQ(shown.size(), 1u);
  std::string message = shown[0]["params"]["message"];
  // The substitution must come first. With fileformat=dos the editor writes CR LF after every
  // line, so a CR still in the buffer would come out as CR CR LF. The e flag keeps a buffer
  // without any CR from stopping the command with an error.
  EXPECT_NE(message.find(":%s/\\r$//e | set fileformat=dos"), std::string::npos) << message;
  // A command the server does not offer is an error, with JSON-RPC's code for invalid parameters,
  // and not a silent null.
  EXPECT_EQ(client.call("workspace/executeCommand", {{"command", "rm"}})["error"]["code"], -32602);
}

// dotmenu-check on `doc`: its reports.
std::string check(const std::string& doc) {
  TempDir dir;
  dir.write("doc.txt", doc);
  return run_program(DOTMENU_CHECK_BINARY, {DOTMENU_CHECK_BINARY, "doc.txt"}, "", dir.path().string()).err;
}

// The new block's code is "a", the stem of the menu's up line and the row's key: stem top and key
// c give atopc. Its own stem is the code's last three characters, here opc, when that is free. The
// checker must complain of the row before the fix and be silent after it.
TEST(LspCodeActions, AddBlockGivesTheRowsKeyABlockOfItsOwn) {
  struct Case {
    std::string doc, title, want;
    const char* why;
  };
  const std::string kids = ".atopa One\ntext\n.yone\n.zaaaaa\n.atopb Two\ntext\n.ytwo\n.zaaaaa\n";
  const std::string deeper = ".aonea Deeper\n.ydep\n.zatopa\n";
  const std::string crlf_kids =
      ".atopa One\r\n.yone\r\n.zaaaaa\r\n.atopb Two\r\n.ytwo\r\n.zaaaaa\r\n.atopc Three\r\n.ythr\r\n.zaaaaa\r\n";
  // In the third case aoneb would take neb, but aonea has it. The stem aaa will not do either,
  // since aaaaa would then read as one of its children, so the block gets aab. That text has no
  // final line end, so the fix has to add one before the new block and leaves the new last line
  // without one.
  const Case cases[] = {
      {"\n.aaaaa Top\n  a  One\n  b  Two\n  c  The third one\n.ytop\n.zzz\n" + kids + deeper,
       "Add block .atopc",
       kids + ".atopc The third one\n.yopc\n.zaaaaa\n" + deeper,
       "after the last child, before a block that is none"},
      {"\r\n.aaaaa Top\r\n  a  One      b  Two\r\n  c  Three    d  Four\r\n.ytop\r\n.zzz\r\n" + crlf_kids,
       "Add block .atopd",
       crlf_kids + ".atopd Four\r\n.yopd\r\n.zaaaaa\r\n",
       "a second column, in a file of CR LF"},
      {"\n.aaaaa Top\n  a  One\n  b  Bee\n.yone\n.zzz\n.aonea One\n.yneb\n.zaaaaa",
       "Add block .aoneb",
       ".zaaaaa\n.aoneb Bee\n.yaab\n.zaaaaa",
       "after a last line without a line end; the code's own stem neb is taken and aaaaa begins with aaaa"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ASSERT_NE(check(c.doc).find("row offers key"), std::string::npos) << check(c.doc);
    LspClient client;
    client.start(true);
    Json diagnostics = client.open(kUri, c.doc)["diagnostics"];
    Json actions = client.call("textDocument/codeAction", {{"textDocument", {{"uri", kUri}}},
                                                           {"range", whole_range(99)},
                                                           {"context", {{"diagnostics", diagnostics}}}})["result"];
    const Json* fix = nullptr;
    for (const Json& a : actions) {
      // The pointer refers into `actions`, which must stay alive and unchanged until the edit is
      // applied.
      if (a["title"] == c.title) fix = &a;
    }
    ASSERT_NE(fix, nullptr) << actions.dump();
    std::string after = applied(c.doc, (*fix)["edit"]["changes"][kUri]);
    EXPECT_NE(after.find(c.want), std::string::npos) << after;
    EXPECT_EQ(check(after), "") << after;
  }
}

// Bytes of code page 437 read as Latin-1 become accented letters or C1 controls: byte DA is Ú in
// one and ┌ in the other. The warning must come once for such a text and not at all for ordinary
// German or Spanish.
TEST(LspDiagnostics, ACodePage437FileReadAsLatin1IsSaidOnce) {
  struct Case {
    std::string text;  // a title, as the editor sends it
    std::string read, meant;
    const char* why;
  };
  // An empty `read` marks a text that must give no warning. Two Ä in a row inside a word are not
  // enough, while three Í are. A C1 control cannot be shown, so the message names it by its
  // number, as U+0082.
  const Case cases[] = {
      {"\xc3\x9a\xc3\x84\xc3\x84\xc2\xbf Box", "\xc3\x9a\xc3\x84", "\xe2\x94\x8c\xe2\x94\x80", "ÚÄÄ¿ for ┌──┐"},
      {"caf\xc2\x82 et cr\xc2\x8ape", "U+0082", "\xc3\xa9", "a C1 control for é: the first of them"},
      {"\xc3\x8d\xc3\x8d\xc3\x8d", "\xc3\x8d\xc3\x8d\xc3\x8d", "\xe2\x95\x90\xe2\x95\x90\xe2\x95\x90", "ÍÍÍ for ═══"},
      {"\xc3\x84RGER \xc3\xbc" "ber Gr\xc3\xb6\xc3\x9f" "e", "", "", "German in UTF-8"},
      {"\xc2\xbfQu\xc3\xa9? \xc3\x81ngel, 1\xc2\xba", "", "", "Spanish in UTF-8"},
      {"H\xc3\x84\xc3\x84T", "", "", "two of a letter that is also a line glyph"},
      {"\xe2\x94\x8c\xc3\x9a\xc3\x84\xc3\x84\xc3\x84", "", "", "a character above U+00FF: no Latin-1 reading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LspClient client;
    client.start(true);
    std::string doc = "\n.aaaaa " + c.text + "\n.ytop\n.zzz\n";
    Json found = nullptr;
    int count = 0;
    Json diagnostics = client.open(kUri, doc)["diagnostics"];
    for (const Json& d : diagnostics) {
      if (d["message"].get<std::string>().find("read the file as Latin-1") == std::string::npos) continue;
      found = d;
      ++count;
    }
    if (c.read.empty()) {
      EXPECT_EQ(count, 0) << found.dump();
      continue;
    }
    ASSERT_EQ(count, 1);
    std::string message = found["message"];
    // rfind with position 0 tests for a prefix. The closing ": " pins the end of `meant`, so a
    // message that showed more glyphs than wanted would fail.
    EXPECT_EQ(message.rfind("the text holds " + c.read + " where code page 437 shows " + c.meant + ": ", 0), 0u)
        << message;
    EXPECT_NE(message.find(":e ++enc=cp437"), std::string::npos);
    EXPECT_EQ(found["severity"], 2);
    EXPECT_EQ(found["range"]["start"]["line"], 1);
    std::size_t from = byte_offset(doc, found["range"]["start"]), to = byte_offset(doc, found["range"]["end"]);
    std::string span = doc.substr(from, to - from);
    // For the first case the span is the four bytes of ÚÄ, starting at character 7, just after
    // ".aaaaa ". A control is named in the message by number, so its span cannot equal `read` and
    // is not compared.
    EXPECT_TRUE(span == c.read || c.read.rfind("U+", 0) == 0) << span;
  }
}

TEST(LspHover, TitlesAreEscapedAndCodeSpansHoldTheirBackticks) {
  // A child whose key is a backtick, titles of markdown, and a code that holds a double quote.
  const std::string doc = "\n.aaaaa Top\n.ytop\n.zzz\n.atop` *Stars* and [a](link) <b>\n.yone\n.zaaaaa\n"
                          ".atop\" Quote_d\n.ytwo\n.zatop`\n";
  LspClient client;
  client.start(true);
  client.open(kUri, doc);
  struct Case {
    std::size_t line;
    std::string want;
  };
  const Case cases[] = {
      {2, "stem ` top `:\n\n- key ` \" `: ` atop\" ` Quote\\_d\n"
          "- key `` ` ``: `` atop` `` \\*Stars\\* and \\[a\\]\\(link\\) \\<b\\>\n"},
      {9, "z goes to `` atop` `` \\*Stars\\* and \\[a\\]\\(link\\) \\<b\\>"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(at(client, "textDocument/hover", c.line, 1)["result"]["contents"]["value"], c.want);
  }
}

// A body over 1 MiB, which the server drops unread.
std::string too_long_body() { return framed(std::string((1u << 20) + 1, ' ')); }

// Inserts `text` at the start of `line`. The caller chooses the version, because a jump in it is
// what tells the server that a change was lost.
void change(LspClient& client, const std::string& uri, int version, std::size_t line, const std::string& text) {
  Json range = {{"start", position(line, 0)}, {"end", position(line, 0)}};
  client.notify("textDocument/didChange", {{"textDocument", {{"uri", uri}, {"version", version}}},
                                           {"contentChanges", {{{"range", range}, {"text", text}}}}});
}

const std::string kDoc = "\n.aaaaa Top\na one\n.ytop\n.zzz\n.atopa One\ntext\n.yone\n.zaaaaa\n";

// Exactly one report may stand, at the very start. Any report left over from the stale copy makes
// this false.
bool out_of_step(const Json& diagnostics) {
  return diagnostics.size() == 1 && diagnostics[0]["range"]["start"] == position(0, 0) &&
         diagnostics[0]["message"].get<std::string>().find("lost a change") != std::string::npos;
}

TEST(LspOutOfStep, TheDocumentWhoseChangeWasDroppedIsSaidAndNeverAnswered) {
  LspClient client, fresh;
  client.start(true);
  fresh.start(true);
  client.open(kUri, kDoc);
  client.open(kOther, kDoc);
  // Plays the part of a lost change. The server drops the body unread, so it cannot know which
  // document it was for and has to find out from the versions that follow.
  client.send_bytes(too_long_body());
  // The next change of the other document follows its last one: it is in step.
  change(client, kOther, 2, 6, "more ");
  Json other = client.diagnostics();
  EXPECT_EQ(other["uri"], kOther);
  EXPECT_EQ(other["diagnostics"], fresh.open(kOther, "\n.aaaaa Top\na one\n.ytop\n.zzz\n.atopa One\nmore text\n"
                                                     ".yone\n.zaaaaa\n")["diagnostics"]);
  // This one's next change skips version 2, which was the dropped one.
  change(client, kUri, 3, 6, ".ytext\n");
  Json d = client.diagnostics();
  EXPECT_EQ(d["uri"], kUri);
  EXPECT_EQ(d["version"], 3);
  EXPECT_TRUE(out_of_step(d["diagnostics"])) << d.dump();
  // Position 5, 2 is on atopa's header, where the same document answers a hover when it is in
  // step, as the end of this test shows. The null therefore comes from the lost change and not
  // from an empty spot.
  for (const char* method : {"textDocument/hover", "textDocument/definition", "textDocument/references",
                             "textDocument/completion", "textDocument/documentSymbol", "textDocument/foldingRange",
                             "textDocument/prepareRename", "textDocument/documentHighlight",
                             "textDocument/semanticTokens/full"}) {
    SCOPED_TRACE(method);
    Json r = at(client, method, 5, 2);
    EXPECT_TRUE(r.contains("result") && r["result"].is_null()) << r.dump();
  }
  for (const char* method : {"textDocument/codeAction", "textDocument/inlayHint", "textDocument/semanticTokens/range"}) {
    SCOPED_TRACE(method);
    Json r = client.call(method, {{"textDocument", {{"uri", kUri}}}, {"range", whole_range(9)}});
    EXPECT_TRUE(r.contains("result") && r["result"].is_null()) << r.dump();
  }
  // Nor do the workspace's symbols come from the stale copy.
  Json symbols = client.call("workspace/symbol", {{"query", "One"}});
  for (const Json& s : symbols["result"]) EXPECT_NE(s["location"]["uri"], kUri) << symbols.dump();
  // Without this, an empty list would pass the loop above without checking anything.
  EXPECT_FALSE(symbols["result"].empty()) << "the other document's blocks are there: " << symbols.dump();
  // Later changes are not applied to the stale copy; opening it again mends it.
  change(client, kUri, 4, 0, "x");
  client.open(kUri, kDoc);
  Json hover = at(client, "textDocument/hover", 5, 2)["result"];
  EXPECT_EQ(hover["range"]["start"]["line"], 5) << hover.dump();
  // open() has taken the set that opening published. Had the ignored version 4 published one too,
  // one of the two would still be waiting here.
  EXPECT_EQ(client.take("textDocument/publishDiagnostics").size(), 0u) << "nothing said for the ignored change";
}

// A content change without a range replaces the whole document, so the jump to version 9 does no
// harm. A save that carries the text needs no version at all. `changed` stops after atopa's
// header, so diagnostics still drawn from kDoc would not match.
TEST(LspOutOfStep, TheWholeTextMendsIt) {
  const std::string changed = "\n.aaaaa Top\na one\n.ytop\n.zzz\n.atopa One\n";
  struct Case {
    const char* why;
    const char* method;
    Json params;
  };
  const Case cases[] = {
      {"a change that holds the whole text", "textDocument/didChange",
       {{"textDocument", {{"uri", kUri}, {"version", 9}}}, {"contentChanges", {{{"text", changed}}}}}},
      {"a save that holds it", "textDocument/didSave", {{"textDocument", {{"uri", kUri}}}, {"text", changed}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LspClient client, fresh;
    client.start(true);
    fresh.start(true);
    client.open(kUri, kDoc);
    client.send_bytes(too_long_body());
    // Version 5 leaves a gap after the opening, which puts the document out of step before the
    // repair is tried.
    change(client, kUri, 5, 0, "x");
    ASSERT_TRUE(out_of_step(client.diagnostics()["diagnostics"]));
    client.notify(c.method, c.params);
    EXPECT_EQ(client.diagnostics()["diagnostics"], fresh.open(kUri, changed)["diagnostics"]);
    EXPECT_FALSE(at(client, "textDocument/hover", 1, 2)["result"].is_null());
  }
}

TEST(LspOutOfStep, DocumentsWhoseVersionsCannotTellAreMarkedAtOnce) {
  LspClient client;
  client.start(true);
  // Sent by hand to leave out the version. With none to compare, no later change could show a gap,
  // so the server has to mark this document as soon as a body is dropped.
  client.notify("textDocument/didOpen",
                {{"textDocument", {{"uri", kUri}, {"languageId", "dotmenu"}, {"text", kDoc}}}});
  client.diagnostics();
  client.open(kOther, kDoc);
  client.send_bytes(too_long_body());
  // No change is sent after the dropped body: the report has to come by itself. The other document
  // was opened with a version, so it goes on being answered.
  Json d = client.diagnostics();
  EXPECT_EQ(d["uri"], kUri);
  EXPECT_TRUE(out_of_step(d["diagnostics"])) << d.dump();
  EXPECT_FALSE(at(client, "textDocument/hover", 1, 2, kOther)["result"].is_null()) << "the other can still tell";
}

TEST(LspSave, ASavedTextTakesThePlaceOfTheCopy) {
  // Neovim changes the line ends of a buffer without a change when its
  // fileformat is set; what it writes, it sends on save.
  LspClient client, fresh;
  client.start(true, {{"name", "Neovim"}});
  fresh.start(true);
  client.open(kUri, kMixed);
  const std::string dos = "\r\n.aaaaa Top\r\na one\r\n.ytop\r\n.zzz\r\n.atopa One\r\ntext\r\n.yone\r\n.zaaaaa\r\n";
  // No didChange comes before this, so the saved text is the server's only word of the new line
  // ends. A server that kept its copy would still report on the mixed ones.
  client.notify("textDocument/didSave", {{"textDocument", {{"uri", kUri}}}, {"text", dos}});
  EXPECT_EQ(client.diagnostics()["diagnostics"], fresh.open(kUri, dos)["diagnostics"]);
}

}  // namespace
}  // namespace dotmenu
