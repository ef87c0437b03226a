/*
 * Routes each JSON-RPC message to a request or notification handler and sends every reply through
 * send_. handle parses the body, and handle_message checks the envelope and turns exceptions into
 * error replies. Notifications keep documents_ current: a new text goes through set_text, which
 * replaces analysis and positions together and publishes diagnostics. Document requests only read
 * that stored state. A document that may have missed an edit is marked out of step, and its
 * requests are answered with null until a whole text arrives. Requests other than initialize are
 * refused before initialize and after shutdown.
 */
#include "lsp/server.h"

#include <algorithm>
#include <exception>
#include <utility>

#include "lsp/code_actions.h"
#include "lsp/codes.h"
#include "lsp/diagnostics_view.h"
#include "lsp/hover.h"
#include "lsp/inlay_hints.h"
#include "lsp/message_reader.h"
#include "lsp/out_of_step.h"
#include "lsp/outline.h"
#include "lsp/rename.h"
#include "lsp/semantic_tokens.h"
#include "release/version.h"

namespace dotmenu {

namespace {

constexpr char kServerName[] = "dotmenu-lsp";
constexpr char kUtf8Encoding[] = "utf-8";
constexpr char kUtf16Encoding[] = "utf-16";
// TextDocumentSyncKind.Incremental.
constexpr int kIncrementalSync = 2;
// MessageType.Warning.
constexpr int kLogWarning = 2;

using RequestHandler = Json (*)(const OpenDocument&, const std::string& uri, const Json& params);

// One row routes one method to its handler. The client learns of the feature only from
// capabilities(), so a new row needs an entry there too.
struct DocumentRequest {
  const char* method;
  RequestHandler handler;
};

// The requests about one open document, each answered from its analysis.
constexpr DocumentRequest kDocumentRequests[] = {
    {"textDocument/documentSymbol", document_symbols}, {"textDocument/foldingRange", folding_ranges},
    {"textDocument/completion", completion},           {"textDocument/definition", definition},
    {"textDocument/references", references},           {"textDocument/hover", hover},
    {"textDocument/prepareRename", prepare_rename},    {"textDocument/rename", rename},
    {"textDocument/codeAction", code_actions},
    {"textDocument/documentHighlight", document_highlight},
    {"textDocument/semanticTokens/full", semantic_tokens_full},
    {"textDocument/semanticTokens/range", semantic_tokens_range},
    {"textDocument/inlayHint", inlay_hints},
};

// Any missing level or wrong type on the way to the list counts as no offer, and initialize then
// falls back to UTF-16. The client's order of preference is ignored: ["utf-16", "utf-8"] still
// gives true.
bool offers_utf8(const Json& params) {
  const Json* encodings = nullptr;
  auto caps = params.find("capabilities");
  if (caps != params.end() && caps->is_object()) {
    auto general = caps->find("general");
    if (general != caps->end() && general->is_object()) {
      auto e = general->find("positionEncodings");
      if (e != general->end() && e->is_array()) encodings = &*e;
    }
  }
  if (encodings == nullptr) return false;
  for (const Json& e : *encodings) {
    if (e.is_string() && e.get<std::string>() == kUtf8Encoding) return true;
  }
  return false;
}

// The encoding announced here must be the one given to every TextPositions, because the client
// counts characters by it.
Json capabilities(PositionEncoding encoding) {
  return {
      {"positionEncoding", encoding == PositionEncoding::kUtf8 ? kUtf8Encoding : kUtf16Encoding},
      // The whole text on save mends a document that the editor changed
      // without a didChange (Neovim's fileformat) or whose change was dropped.
      {"textDocumentSync", {{"openClose", true}, {"change", kIncrementalSync}, {"save", {{"includeText", true}}}}},
      {"documentSymbolProvider", true},
      {"foldingRangeProvider", true},
      {"completionProvider", {{"triggerCharacters", Json::array({"z"})}}},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"hoverProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"codeActionProvider", {{"codeActionKinds", Json::array({"quickfix"})}}},
      {"documentHighlightProvider", true},
      {"semanticTokensProvider", {{"legend", semantic_tokens_legend()}, {"full", true}, {"range", true}}},
      {"inlayHintProvider", true},
      {"workspaceSymbolProvider", true},
      {"executeCommandProvider", {{"commands", command_names()}}},
  };
}

// The reference points into `j`, so `j` must outlive it. A missing field or one of another type
// throws, which fails a request but silently ends a notification.
const Json& object_field(const Json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_object()) throw RequestError{kInvalidParams, std::string("no ") + name};
  return *it;
}

std::string string_field(const Json& j, const char* name) {
  auto it = j.find(name);
  if (it == j.end() || !it->is_string()) throw RequestError{kInvalidParams, std::string("no ") + name};
  return it->get<std::string>();
}

}  // namespace

// The `false` makes the parser return a discarded value instead of throwing. No id can be read
// from such a body, so the refusal carries a null id.
void Server::handle(std::string_view body) {
  Json message = Json::parse(body, nullptr, false);
  if (message.is_discarded()) return refuse(nullptr, kParseError, "the message is not JSON");
  handle_message(message);
}

// The lost message may have been a change to any open document, so each one is either marked out
// of step at once or watched.
void Server::dropped(std::size_t length) {
  std::string text = "dotmenu-lsp: a message of " + std::to_string(length) + " bytes is longer than " +
                     std::to_string(kMaxBody) + " bytes and was dropped";
  send_(Json{
      {"jsonrpc", "2.0"}, {"method", "window/logMessage"}, {"params", {{"type", kLogWarning}, {"message", text}}}});
  for (auto& [uri, d] : documents_) {
    if (untold(d.version)) {
      mark_out_of_step(uri, d);
    } else {
      // The next partial change decides: change() compares its version with the stored one and
      // marks the document out of step if one was skipped.
      d.watched = true;
    }
  }
}

void Server::answer(const Json& id, Json result) {
  send_(Json{{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}});
}

void Server::refuse(const Json& id, int code, const std::string& message) {
  send_(Json{{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
}

// The id is checked before the method so that later refusals can carry it. An id of null or 1.5 is
// itself refused, with a null id. Once a method name is known, errors are reported only for
// requests, since a notification has no id to answer.
void Server::handle_message(const Json& message) {
  if (!message.is_object()) return refuse(nullptr, kInvalidRequest, "a message must be a JSON object");
  auto id = message.find("id");
  bool has_id = id != message.end();
  if (has_id && !id->is_string() && !id->is_number_integer()) {
    return refuse(nullptr, kInvalidRequest, "a request's id must be a number or a string");
  }
  auto method = message.find("method");
  if (method == message.end()) {
    if (has_id && (message.contains("result") || message.contains("error"))) return;  // an answer to nothing we asked
    return refuse(has_id ? *id : Json(nullptr), kInvalidRequest, "a message without a method");
  }
  if (!method->is_string()) return refuse(has_id ? *id : Json(nullptr), kInvalidRequest, "a method must be a string");
  static const Json kNoParams = Json::object();
  auto p = message.find("params");
  // Null or scalar params are replaced by an empty object. An array passes through, but lookups by
  // name find nothing in it, so handlers see its fields as missing.
  const Json& params = p != message.end() && p->is_structured() ? *p : kNoParams;
  std::string name = method->get<std::string>();
  try {
    if (!has_id) return notification(name, params);
    answer(*id, request(name, params));
  } catch (const RequestError& e) {
    if (has_id) refuse(*id, e.code, e.message);
  } catch (const Json::exception& e) {
    // Json::exception derives from std::exception, so this clause must stay before the general
    // one, or wrongly typed params would be reported as internal errors.
    if (has_id) refuse(*id, kInvalidParams, e.what());
  } catch (const std::exception& e) {
    // A fault of a handler fails its request, not the server and the other documents.
    if (has_id) refuse(*id, kInternalError, std::string("internal error: ") + e.what());
  }
}

Json Server::request(const std::string& method, const Json& params) {
  if (method == "initialize") {
    if (initialized_) throw RequestError{kInvalidRequest, "the server is initialized already"};
    return initialize(params);
  }
  if (!initialized_) throw RequestError{kServerNotInitialized, "the server is not initialized"};
  if (shut_down_) throw RequestError{kInvalidRequest, "the server is shutting down"};
  if (method == "shutdown") {
    shut_down_ = true;
    return nullptr;
  }
  if (method == "workspace/symbol") return workspace_.symbols(params, documents_, encoding_);
  if (method == "workspace/executeCommand") {
    // The message goes out before the null answer, which handle_message sends only after this
    // function returns.
    send_(Json{{"jsonrpc", "2.0"}, {"method", "window/showMessage"}, {"params", execute_command(params)}});
    return nullptr;
  }
  for (const DocumentRequest& r : kDocumentRequests) {
    if (method != r.method) continue;
    const OpenDocument& d = document(params);
    // The stored analysis no longer matches the editor's text, so positions computed from it could
    // be wrong. The lookup comes first, so a document that is not open is still an error.
    return d.out_of_step ? Json(nullptr) : r.handler(d, document_param(params), params);
  }
  throw RequestError{kMethodNotFound, "unknown method " + method};
}

void Server::notification(const std::string& method, const Json& params) {
  // Tested before the state check below, so exit works even before initialize and after shutdown.
  // Unknown notifications fall through without effect.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (!initialized_ || shut_down_) return;
  if (method == "textDocument/didOpen") return open(params);
  if (method == "textDocument/didChange") return change(params);
  if (method == "textDocument/didClose") return close(params);
  if (method == "textDocument/didSave") return save(params);
}

Json Server::initialize(const Json& params) {
  // Settled before any document can open, because notification() drops didOpen until initialized_
  // is set. All positions therefore share one encoding.
  encoding_ = offers_utf8(params) ? PositionEncoding::kUtf8 : PositionEncoding::kUtf16;
  client_ = client_traits(params);
  initialized_ = true;
  workspace_.set_folders(params);
  return {{"capabilities", capabilities(encoding_)},
          {"serverInfo", {{"name", kServerName}, {"version", kReleaseVersion}}}};
}

void Server::open(const Json& params) {
  const Json& doc = object_field(params, "textDocument");
  // A missing version is kept as null, and publish then leaves it out.
  Json version = doc.contains("version") ? doc["version"] : Json(nullptr);
  set_text(string_field(doc, "uri"), string_field(doc, "text"), version);
}

void Server::change(const Json& params) {
  const Json& doc = object_field(params, "textDocument");
  std::string uri = string_field(doc, "uri");
  auto it = documents_.find(uri);
  if (it == documents_.end()) return;
  auto changes = params.find("contentChanges");
  if (changes == params.end() || !changes->is_array()) return;
  OpenDocument& d = it->second;
  // A change that holds the whole text mends whatever was lost before it.
  bool whole = std::any_of(changes->begin(), changes->end(),
                           [](const Json& c) { return c.is_object() && !c.contains("range"); });
  // Partial edits count from a text that is not the stored one, so they cannot be applied.
  if (d.out_of_step && !whole) return;
  Json version = doc.contains("version") ? doc["version"] : Json(nullptr);
  if (d.watched && !whole) {
    d.watched = false;
    // The new version is stored before marking, so that the published diagnostics carry the
    // editor's current number.
    if (skips_a_version(d.version, version, changes->size())) {
      d.version = version;
      return mark_out_of_step(uri, d);
    }
  }
  std::string text(it->second.analysis->text());
  for (const Json& c : *changes) {
    if (!c.is_object()) continue;
    std::string inserted = string_field(c, "text");
    auto range = c.find("range");
    // A change without a range is the whole text, and overwrites the result of the changes before
    // it in the list. Those after it apply to the new text.
    if (range == c.end()) {
      text = std::move(inserted);
      continue;
    }
    // Each range refers to the text left by the change before, so positions are rebuilt every
    // time. After "x" is inserted at the start of "abc", a range of characters 1 to 2 means "a",
    // not "b".
    TextPositions positions(text, encoding_);
    std::size_t from = positions.clamped_offset_of(position_param({{"position", object_field(*range, "start")}}));
    std::size_t to = positions.clamped_offset_of(position_param({{"position", object_field(*range, "end")}}));
    // A reversed range is put in order, because `to - from` is unsigned: 2 - 5 would wrap to a
    // huge count and replace everything up to the end.
    if (to < from) std::swap(from, to);
    text.replace(from, to - from, inserted);
  }
  set_text(uri, std::move(text), std::move(version));
}

void Server::close(const Json& params) {
  std::string uri = string_field(object_field(params, "textDocument"), "uri");
  if (documents_.erase(uri) == 0) return;
  // The empty list clears the diagnostics the editor still shows for the document.
  send_(Json{{"jsonrpc", "2.0"},
             {"method", "textDocument/publishDiagnostics"},
             {"params", {{"uri", uri}, {"diagnostics", Json::array()}}}});
}

void Server::save(const Json& params) {
  std::string uri = string_field(object_field(params, "textDocument"), "uri");
  auto it = documents_.find(uri);
  auto text = params.find("text");
  if (it == documents_.end() || text == params.end() || !text->is_string()) return;
  OpenDocument& d = it->second;
  // An equal text needs no new analysis, unless the document is out of step: then set_text must
  // run to clear the flag.
  if (!d.out_of_step && text->get<std::string>() == d.analysis->text()) return;
  set_text(uri, text->get<std::string>(), d.version);
}

// Creates the entry if the URI is new. The old positions are dropped before the analysis whose
// text they read, and the new ones are built on the text the new analysis owns. Diagnostics come
// last, since they need the finished document.
void Server::set_text(const std::string& uri, std::string text, Json version) {
  OpenDocument& d = documents_[uri];
  d.version = std::move(version);
  d.client = &client_;
  d.watched = false;
  d.out_of_step = false;
  d.positions.reset();
  d.analysis = std::make_shared<const Analysis>(std::move(text));
  d.positions = std::make_unique<TextPositions>(d.analysis->text(), encoding_);
  publish(uri, d, published_diagnostics(d, uri));
}

// The old text and analysis stay stored, but the published diagnostics are replaced by the
// out-of-step ones. Only set_text clears the flag.
void Server::mark_out_of_step(const std::string& uri, OpenDocument& d) {
  d.out_of_step = true;
  publish(uri, d, out_of_step_diagnostics());
}

void Server::publish(const std::string& uri, const OpenDocument& d, Json diagnostics) {
  Json params = {{"uri", uri}, {"diagnostics", std::move(diagnostics)}};
  if (d.version.is_number_integer()) params["version"] = d.version;
  send_(Json{{"jsonrpc", "2.0"}, {"method", "textDocument/publishDiagnostics"}, {"params", std::move(params)}});
}

// The reference points into documents_, so it must not be kept past a close of that document.
const OpenDocument& Server::document(const Json& params) const {
  std::string uri = document_param(params);
  auto it = documents_.find(uri);
  if (it == documents_.end()) throw RequestError{kInvalidParams, "the document is not open: " + uri};
  return it->second;
}

}  // namespace dotmenu
