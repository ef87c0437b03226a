// Fuzz target: the language server's message reader and request handlers.
// An input that begins with "R" is the raw byte stream of standard input,
// read in pieces whose sizes the input also picks. Any other input is a
// document, "\n--requests--\n", then one request a line: a letter for the
// method and the line and character it names ("d 3 4", "n 4 2 tqp" renames
// to tqp, "w 0 0 top" asks the workspace's blocks for "top"); the document goes to the server as an editor sends it, its
// bytes that are not UTF-8 each read as U+FFFD. Beyond the sanitizers it
// checks that every message the server writes is valid JSON whose strings
// are all UTF-8, that no handler fails, and that every request is answered once.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

#include "fuzz/fault.h"
#include "lsp/message_reader.h"
#include "lsp/server.h"
#include "text/codec.h"

namespace dotmenu {
namespace {

constexpr char kSeparator[] = "\n--requests--\n";
constexpr char kUri[] = "file:///fuzz.txt";
constexpr char kReplacement[] = "\xEF\xBF\xBD";
constexpr long long kLargestLine = 1LL << 40;

// Hands out the stream in pieces of 1 to 64 bytes, sized by the stream's own bytes.
class PieceSource : public ByteSource {
 public:
  explicit PieceSource(std::string_view bytes) : bytes_(bytes) {}
  ssize_t read(char* buffer, std::size_t n) override {
    if (at_ == bytes_.size()) return 0;
    std::size_t piece = 1 + static_cast<unsigned char>(bytes_[at_]) % 64;
    piece = std::min({piece, n, bytes_.size() - at_});
    bytes_.copy(buffer, piece, at_);
    at_ += piece;
    return static_cast<ssize_t>(piece);
  }

 private:
  std::string_view bytes_;
  std::size_t at_ = 0;
};

class Harness {
 public:
  explicit Harness(std::string_view input) : input_(input), server_([this](const Json& m) { take(m); }) {}

  void take(const Json& m) {
    std::string body;
    try {
      body = m.dump();  // throws where a string is not UTF-8
    } catch (const Json::exception&) {
      report_fault("a message holds a string that is not UTF-8", input_, 0);
    }
    if (Json::parse(body, nullptr, false).is_discarded()) report_fault("a message is not JSON", body, 0);
    if (m.contains("error") && m["error"].value("code", 0) == kInternalError) {
      report_fault("a handler failed", body, 0);
    }
    if (m.contains("id") && !m.contains("method") && m["id"].is_number_integer()) {
      // A client may send one id twice; each request is answered once.
      long long id = m["id"].get<long long>();
      if (++answered_[id] > asked_[id]) report_fault("a request is answered twice", body, 0);
    }
  }

  // Reads the stream as the program does, and hands each message to the server.
  void run_stream(std::string_view stream) {
    PieceSource source(stream);
    MessageReader reader(source);
    for (;;) {
      ReadResult r = reader.next();
      if (r.kind == ReadResult::kMessage) {
        count_request(r.body);
        server_.handle(r.body);
      } else if (r.kind == ReadResult::kDropped) {
        server_.dropped(r.length);
      } else {
        return;
      }
      if (server_.exited()) return;
    }
  }

  // Counts a message with an integer id that is not itself an answer: the
  // server answers it, with a result or an error (a malformed one too).
  void count_request(std::string_view body) {
    Json j = Json::parse(body, nullptr, false);
    if (j.is_object() && j.contains("id") && j["id"].is_number_integer() && !j.contains("result") &&
        !j.contains("error")) {
      ++asked_[j["id"].get<long long>()];
    }
  }

  void expect_answers(long long first, long long last) {
    for (long long id = first; id <= last; ++id) {
      if (answered_[id] == 0) report_fault("a request was not answered", input_, 0);
    }
  }

 private:
  std::string_view input_;
  Server server_;
  std::map<long long, int> asked_;     // requests sent, by id
  std::map<long long, int> answered_;  // answers given, by id
};

std::string framed(const Json& j) {
  std::string body = j.dump();
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

// `bytes` as an editor reads them: each byte that is not part of well-formed UTF-8 becomes U+FFFD.
std::string as_editor_text(std::string_view bytes) {
  std::string out;
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  for (std::size_t i = 0; i < bytes.size();) {
    Utf8Decode d = decode_utf8(p + i, bytes.size() - i);
    if (d.status == Utf8Status::kWellFormed) {
      out.append(bytes.substr(i, d.length));
      i += d.length;
    } else {
      out += kReplacement;
      ++i;
    }
  }
  return out;
}

struct Request {
  char letter;
  const char* method;
};

constexpr Request kRequests[] = {
    {'d', "textDocument/definition"},     {'r', "textDocument/references"},   {'h', "textDocument/hover"},
    {'p', "textDocument/prepareRename"},  {'n', "textDocument/rename"},       {'c', "textDocument/completion"},
    {'s', "textDocument/documentSymbol"}, {'f', "textDocument/foldingRange"}, {'a', "textDocument/codeAction"},
    {'g', "textDocument/documentHighlight"}, {'t', "textDocument/semanticTokens/full"},
    {'T', "textDocument/semanticTokens/range"}, {'i', "textDocument/inlayHint"}, {'w', "workspace/symbol"},
};

const char* method_of(char letter) {
  for (const Request& r : kRequests) {
    if (r.letter == letter) return r.method;
  }
  return nullptr;
}

// One request line as framed messages; `id` is the request's id.
std::string request_line(const std::string& line, long long& id) {
  std::istringstream in(line);
  char letter = 0;
  long long l = 0, c = 0;
  std::string rest;
  in >> letter >> l >> c;
  std::getline(in >> std::ws, rest);
  // A number too long to read stands at the largest; the range's end needs one line more.
  l = std::min(l, kLargestLine);
  Json doc = {{"uri", kUri}, {"version", id}};
  Json position = {{"line", l}, {"character", c}};
  Json range = {{"start", position}, {"end", {{"line", l + 1}, {"character", 0}}}};
  if (letter == 'e' || letter == 'x') {
    Json change = {{"text", as_editor_text(rest)}};
    if (letter == 'e') change["range"] = range;
    return framed({{"jsonrpc", "2.0"},
                   {"method", "textDocument/didChange"},
                   {"params", {{"textDocument", doc}, {"contentChanges", {change}}}}});
  }
  const char* method = method_of(letter);
  if (method == nullptr) return "";
  Json params = {{"textDocument", doc},
                 {"position", position},
                 {"range", range},
                 {"newName", as_editor_text(rest)},
                 {"query", as_editor_text(rest)},
                 {"context", {{"includeDeclaration", true}}}};
  return framed({{"jsonrpc", "2.0"}, {"id", ++id}, {"method", method}, {"params", params}});
}

}  // namespace
}  // namespace dotmenu

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace dotmenu;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  Harness h(input);
  if (!input.empty() && input[0] == 'R') {
    h.run_stream(input.substr(1));
    return 0;
  }
  std::size_t cut = input.find(kSeparator);
  std::string_view document = input.substr(0, cut);
  std::string_view requests = cut == std::string_view::npos ? "" : input.substr(cut + sizeof kSeparator - 1);
  bool utf8 = !document.empty() && (static_cast<unsigned char>(document[0]) & 1) != 0;
  Json caps = utf8 ? Json{{"general", {{"positionEncodings", {"utf-8"}}}}} : Json::object();
  std::string stream =
      framed({{"jsonrpc", "2.0"}, {"id", 0}, {"method", "initialize"}, {"params", {{"capabilities", caps}}}});
  stream +=
      framed({{"jsonrpc", "2.0"},
              {"method", "textDocument/didOpen"},
              {"params", {{"textDocument", {{"uri", kUri}, {"version", 0}, {"text", as_editor_text(document)}}}}}});
  long long id = 0;
  std::istringstream lines{std::string(requests)};
  for (std::string line; std::getline(lines, line);) stream += request_line(line, id);
  h.run_stream(std::string_view(stream));
  h.expect_answers(0, id);
  return 0;
}
