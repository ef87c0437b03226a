// The server's protocol from outside: its lifecycle, its answers to
// requests it cannot take, malformed and oversized input, and the text it
// keeps through full and incremental changes in either position encoding.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/lsp_client.h"
#include "support/sanitizers.h"

namespace dotmenu {
namespace {

const std::string kUri = "file:///tmp/menu.txt";
const std::string kDoc = "\n.aaaaa Top\na one\n.ytop\n.zzz\n.atopa One\ntext\n.yone\n.zaaaaa\n";

TEST(LspProtocol, ExitStatusFollowsShutdown) {
  struct Case {
    std::vector<std::string> methods;  // requests and notifications after initialize, in order
    int status;
    const char* why;
  };
  const Case cases[] = {
      {{"shutdown", "exit"}, 0, "a clean end"},
      {{"exit"}, 1, "exit without shutdown"},
      {{"shutdown"}, 0, "the input ends after shutdown"},
      {{}, 1, "the input ends without shutdown"},
  };
  // Each case needs a fresh server, because the exit status depends on everything that server was
  // sent.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LspClient client;
    client.start();
    for (const std::string& m : c.methods) {
      // shutdown is a request, so its answer is awaited before the next message goes out; exit is
      // a notification and has none.
      if (m == "shutdown") {
        EXPECT_TRUE(client.call(m, nullptr)["result"].is_null());
      } else {
        client.notify(m, nullptr);
      }
    }
    // finish closes the input first. In the cases without exit, that end of input is what stops
    // the server.
    EXPECT_EQ(client.finish(), c.status);
    EXPECT_EQ(client.err(), "");
    EXPECT_EQ(client.stray(), "");
  }
}

TEST(LspProtocol, RequestsBeforeInitializeUnknownOnesAndAfterShutdown) {
  LspClient client;
  EXPECT_EQ(client.call("textDocument/hover", Json::object())["error"]["code"], -32002);
  // A notification gets no answer, so whether this one was dropped shows later, in the hover error
  // and the absence of diagnostics.
  client.notify("textDocument/didOpen", {{"textDocument", {{"uri", kUri}, {"version", 1}, {"text", kDoc}}}});
  // No encoding is offered here, so the server must fall back to utf-16.
  Json init = client.start(false);
  EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"], "utf-16");
  // In the protocol 2 means incremental sync, which lets a client send ranges instead of whole
  // texts.
  EXPECT_EQ(init["result"]["capabilities"]["textDocumentSync"]["change"], 2);
  EXPECT_EQ(client.call("initialize", Json::object())["error"]["code"], -32600);
  EXPECT_EQ(client.call("workspace/frobnicate", Json::object())["error"]["code"], -32601);
  // Neither message has an id of its own, so there is nothing to wait for; the hover call after
  // them shows that the server still answers.
  client.notify("$/cancelRequest", {{"id", 99}});
  client.notify("workspace/unheardOf", Json::object());
  // The didOpen before initialize was dropped: the document is not open.
  Json hover = client.call("textDocument/hover",
                           {{"textDocument", {{"uri", kUri}}}, {"position", {{"line", 1}, {"character", 1}}}});
  EXPECT_EQ(hover["error"]["code"], -32602);
  // Messages arrive in order, and call sets aside what it passes. A report written before the
  // hover answer would therefore be in this list.
  EXPECT_TRUE(client.take("textDocument/publishDiagnostics").empty());
  client.call("shutdown", nullptr);
  EXPECT_EQ(client.call("textDocument/hover", Json::object())["error"]["code"], -32600);
  client.notify("exit", nullptr);
  EXPECT_EQ(client.finish(), 0);
  EXPECT_EQ(client.stray(), "");
}

TEST(LspProtocol, MalformedMessagesAreAnsweredAndTheServerGoesOn) {
  struct Case {
    // Sent as they stand, bypassing request, so the ids inside are fixed and unrelated to the
    // client's own counter.
    std::string bytes;
    int code;  // the error answered, 0: no answer
    const char* why;
  };
  // A body that does not parse expects -32700, one that parses but is no valid request -32600, and
  // a request with unusable params -32602. All cases share one server, so each also runs after the
  // damage of those before it.
  const Case cases[] = {
      {framed("{\"jsonrpc\": \"2.0\", \"id\": 1, "), -32700, "JSON cut short"},
      {framed("\xff\xfe"), -32700, "not UTF-8"},
      {framed("[1, 2]"), -32600, "not an object"},
      {framed("{\"jsonrpc\":\"2.0\",\"id\":{},\"method\":\"shutdown\"}"), -32600, "an id that is an object"},
      {framed("{\"jsonrpc\":\"2.0\",\"id\":7,\"method\":5}"), -32600, "a method that is a number"},
      {framed("{\"jsonrpc\":\"2.0\",\"id\":8,\"method\":\"textDocument/hover\",\"params\":{\"textDocument\":3}}"),
       -32602, "params of the wrong type"},
      {framed("{\"jsonrpc\":\"2.0\",\"id\":9,\"method\":\"textDocument/"
              "definition\",\"params\":{\"textDocument\":{\"uri\":\"" +
              kUri + "\"},\"position\":{\"line\":-1,\"character\":0}}}"),
       -32602, "a negative line"},
      {framed("{\"jsonrpc\":\"2.0\",\"id\":10,\"method\":\"textDocument/"
              "codeAction\",\"params\":{\"textDocument\":{\"uri\":\"" +
              kUri + "\"},\"range\":{\"start\":{\"line\":0,\"character\":0}}}}"),
       -32602, "a range without an end"},
      {framed("{\"jsonrpc\":\"2.0\",\"id\":11,\"method\":\"textDocument/"
              "rename\",\"params\":{\"textDocument\":{\"uri\":\"" +
              kUri + "\"},\"position\":{\"line\":1,\"character\":2}}}"),
       -32602, "a rename without a new name"},
      {framed("{\"jsonrpc\":\"2.0\",\"id\":3,\"result\":null}"), 0, "an answer to nothing asked"},
      {"Content-Type: application/vscode-jsonrpc; charset=utf-8\r\n" + framed("{\"jsonrpc\":\"2.0\",\"method\":\"x\"}"),
       0, "another header field first"},
  };
  LspClient client;
  client.start();
  // The document must be open, because a request on an unopened one is also refused with -32602
  // and would hide what the position cases test. Opening also reads the diagnostics, which leaves
  // the error answer as the next message.
  client.open(kUri, kDoc);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    client.send_bytes(c.bytes);
    if (c.code != 0) {
      // Read with next, not answer, since an error for a body without a readable id cannot be
      // matched by id.
      std::optional<Json> got = client.next();
      ASSERT_TRUE(got);
      EXPECT_EQ((*got)["error"]["code"], c.code) << got->dump();
    }
    // The server goes on: the next request is answered.
    EXPECT_TRUE(client.call("textDocument/documentSymbol", {{"textDocument", {{"uri", kUri}}}}).contains("result"));
  }
  client.call("shutdown", nullptr);
  client.notify("exit", nullptr);
  EXPECT_EQ(client.finish(), 0);
  EXPECT_EQ(client.err(), "");
  EXPECT_EQ(client.stray(), "");
}

TEST(LspProtocol, AnOversizedBodyIsDroppedWithOneLogMessage) {
  LspClient client;
  client.start();
  // A JSON string of 64 MiB, sent in pieces as a client writes it: it is
  // read and dropped as it comes, so the server never holds it.
  const std::size_t length = std::size_t{64} << 20;
  // The body is a valid shutdown request. Were it taken, the real shutdown at the end would be
  // refused as coming after one.
  const std::string head = "{\"jsonrpc\":\"2.0\",\"id\":99,\"method\":\"shutdown\",\"x\":\"";
  // The 2 is for the closing quote and brace. With a head of 50 bytes the announced length is 50 +
  // 67108864 + 2 = 67108916, and the pieces below must add up to exactly that or the next message
  // would start in the wrong place.
  client.send_bytes("Content-Length: " + std::to_string(head.size() + length + 2) + "\r\n\r\n" + head);
  const std::string piece(1 << 20, 'a');
  // 64 pieces of 1 MiB; the length has to stay a multiple of the piece size, or the last piece
  // would overshoot it.
  for (std::size_t sent = 0; sent < length; sent += piece.size()) client.send_bytes(piece);
  client.send_bytes("\"}");
  std::optional<Json> log = client.next();
  ASSERT_TRUE(log);
  EXPECT_EQ((*log)["method"], "window/logMessage");
  EXPECT_NE((*log)["params"]["message"].get<std::string>().find("dropped"), std::string::npos);
  // The sanitizer's own memory would count towards the peak, so the limit is left out under it.
  // The limit is 16 MiB, a quarter of the body, and is read before finish, while the process still
  // exists.
  if (!kAddressSanitizer) {
    EXPECT_LT(client.peak_rss_kib(), 16 * 1024);
  }
  // The dropped request was not taken: the server still answers.
  EXPECT_TRUE(client.call("shutdown", nullptr)["result"].is_null());
  client.notify("exit", nullptr);
  EXPECT_EQ(client.finish(), 0);
}

TEST(LspProtocol, AnUnreadableHeaderOrACutShortBodyEndsWithStatusOne) {
  struct Case {
    std::string bytes;
    const char* why;
  };
  // Twenty nines exceed 18446744073709551615, the largest 64-bit count. The body after the length
  // of 40 has 17 bytes, so the input ends 23 short.
  const Case cases[] = {
      {"Content-Length: twelve\r\n\r\n{}", "a length that is not a number"},
      {"Content-Length: 99999999999999999999\r\n\r\n", "a length too long to count"},
      {"Content-Type: x\r\n\r\n{}", "no Content-Length"},
      {"Content-Length 2\r\n\r\n{}", "a field without a colon"},
      {"Content-Length: 40\r\n\r\n{\"jsonrpc\":\"2.0\"}", "a length past the end of the input"},
      {"Content-Length: 2\r\n", "the input ends inside the header"},
      {std::string(5000, 'C'), "a header line that never ends"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    LspClient client;
    client.start();
    client.send_bytes(c.bytes);
    // Closing the input is part of the test: the cut short cases become errors when no more bytes
    // can come.
    EXPECT_EQ(client.finish(), 1);
    // Exactly one line is expected on standard error, and the check below wants it to begin with
    // the program's name.
    EXPECT_EQ(std::count(client.err().begin(), client.err().end(), '\n'), 1) << client.err();
    EXPECT_EQ(client.err().rfind("dotmenu-lsp: error: ", 0), 0u) << client.err();
    EXPECT_EQ(client.stray(), "");
  }
}

TEST(LspProtocol, IncrementalChangesKeepTheSameTextAsAFullOne) {
  // A text with two- and four-byte characters, a lone CR inside a line,
  // and edits that straddle them, in each encoding.
  const std::string start = "\n.aaaaa T\xc3\xa9te \xf0\x9d\x84\x9e\r\na\rb\n.ytop\n.zzz\n";
  for (bool utf8 : {true, false}) {
    SCOPED_TRACE(utf8 ? "utf-8" : "utf-16");
    // One server receives the ranges, the other the resulting text entire; both must report the
    // same.
    LspClient edited, whole;
    edited.start(utf8);
    whole.start(utf8);
    edited.open(kUri, start);
    std::string text = start;
    struct Edit {
      std::size_t from_line, from_char, to_line, to_char;
      std::string insert;
    };
    // Characters after the four-byte one count 4 bytes in utf-8, 2 units in utf-16.
    std::size_t past_clef = utf8 ? 17 : 14;
    const Edit edits[] = {
        {1, past_clef, 1, past_clef, " X"},          // after the clef
        {2, 0, 3, 1, "zz"},                          // across the lone CR
        {0, 0, 0, 0, ".x"},                          // at the very start
        {9, 0, 9, 0, ".atopa A\n.yone\n.zaaaaa\n"},  // past the last line: appended
        {1, 100, 1, 200, "!"},                       // past the end of a line: at its end
    };
    for (const Edit& e : edits) {
      Json range = {{"start", {{"line", e.from_line}, {"character", e.from_char}}},
                    {"end", {{"line", e.to_line}, {"character", e.to_char}}}};
      // The expected text is worked out with the encoding agreed with the server. Both offsets are
      // taken before the replacement, and a position past the end is moved back, so the last edit
      // has equal offsets and inserts before the CR LF.
      std::size_t from = byte_offset(text, range["start"], utf8), to = byte_offset(text, range["end"], utf8);
      text.replace(from, to - from, e.insert);
      edited.notify("textDocument/didChange", {{"textDocument", {{"uri", kUri}, {"version", 2}}},
                                               {"contentChanges", {{{"range", range}, {"text", e.insert}}}}});
      // Each change's report has to be read in its own turn; left unread, it would be taken for
      // the report on the next edit.
      Json got = edited.diagnostics();
      EXPECT_EQ(got["version"], 2);
      Json want = whole.open(kUri, text);
      // The server does not hand out its text, so a difference is looked for in the diagnostics,
      // ranges included.
      EXPECT_EQ(got["diagnostics"], want["diagnostics"]) << text;
    }
    // A full text after the incremental ones replaces it all.
    edited.notify("textDocument/didChange",
                  {{"textDocument", {{"uri", kUri}, {"version", 3}}}, {"contentChanges", {{{"text", kDoc}}}}});
    EXPECT_EQ(edited.diagnostics()["diagnostics"], whole.open(kUri, kDoc)["diagnostics"]);
  }
}

TEST(LspProtocol, PositionsCountBytesOrUtf16Units) {
  // The wide line's report runs to the end of line 2, after a four-byte character.
  const std::string doc = "\n.aaaaa Top\n\xf0\x9d\x84\x9e" + std::string(85, 'x') + "\n.ytop\n.zzz\n";
  for (bool utf8 : {true, false}) {
    LspClient client;
    Json init = client.start(utf8);
    EXPECT_EQ(init["result"]["capabilities"]["positionEncoding"], utf8 ? "utf-8" : "utf-16");
    Json d = client.open(kUri, doc);
    bool found = false;
    for (const Json& r : d["diagnostics"]) {
      if (r["range"]["start"]["line"] != 2) continue;
      found = true;
      // The line holds the clef and 85 letters: 4 + 85 = 89 bytes, or 2 + 85 = 87 units.
      EXPECT_EQ(r["range"]["end"]["character"], utf8 ? 89 : 87);
    }
    EXPECT_TRUE(found) << d.dump();
  }
}

TEST(LspProtocol, PositionsPastTheEndGiveEmptyResults) {
  LspClient client;
  client.start();
  client.open(kUri, kDoc);
  for (const char* method : {"textDocument/definition", "textDocument/references", "textDocument/hover",
                             "textDocument/completion", "textDocument/prepareRename"}) {
    // The first position lies far below the last line, the second on an existing line of 10
    // characters but far beyond its end.
    for (Json position : {Json{{"line", 400}, {"character", 0}}, Json{{"line", 1}, {"character", 500}}}) {
      SCOPED_TRACE(std::string(method) + " " + position.dump());
      // One set of params serves all five methods; the context is there for references, and asks
      // for the declaration too so that nothing is filtered out of that result.
      Json params = {
          {"textDocument", {{"uri", kUri}}}, {"position", position}, {"context", {{"includeDeclaration", true}}}};
      Json r = client.call(method, params);
      // Checked first because looking up a missing key in a non-const Json adds it as null, and an
      // error answer would then pass as an empty result.
      ASSERT_TRUE(r.contains("result")) << r.dump();
      EXPECT_TRUE(r["result"].is_null() || r["result"].empty()) << r.dump();
    }
  }
}

}  // namespace
}  // namespace dotmenu
