// A language client of our own for the tests: runs the built dotmenu-lsp
// with pipes on its standard streams, sends it framed messages and reads
// back what it writes, message by message.
#ifndef DOTMENU_TESTS_LSP_LSP_CLIENT_H_
#define DOTMENU_TESTS_LSP_LSP_CLIENT_H_

#include <sys/types.h>

#include <chrono>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace dotmenu {

using Json = nlohmann::json;

/// A body in its Content-Length frame.
std::string framed(std::string_view body);

class LspClient {
 public:
  /// Starts the server.
  LspClient();
  ~LspClient();
  LspClient(const LspClient&) = delete;
  LspClient& operator=(const LspClient&) = delete;

  /// Writes raw bytes to the server's standard input.
  void send_bytes(std::string_view bytes);
  /// Sends a request and returns its id.
  int request(const std::string& method, const Json& params);
  /// Sends a notification.
  void notify(const std::string& method, const Json& params);
  /// The next message the server writes; nullopt when it ends its output
  /// or writes nothing for `timeout_ms`.
  std::optional<Json> next(int timeout_ms = 10000);
  /// Reads messages until the answer to `id`, keeping notifications aside.
  Json answer(int id);
  /// Sends a request and reads its answer.
  Json call(const std::string& method, const Json& params) { return answer(request(method, params)); }
  /// The notifications read so far that have `method`, oldest first, taken out.
  std::vector<Json> take(const std::string& method);
  /// Reads until the next publishDiagnostics and returns its params.
  Json diagnostics();

  /// initialize (utf-8 offered or not, with `client_info` when it is an
  /// object) and initialized; returns the initialize result.
  Json start(bool offer_utf8 = true, const Json& client_info = nullptr);
  /// didOpen of `text` as `uri`, and the diagnostics published for it.
  Json open(const std::string& uri, const std::string& text);
  /// Closes standard input and waits for the end: its status (128 + signal when killed).
  int finish(int timeout_ms = 10000);
  /// The server's peak resident set so far, in KiB (VmHWM), or -1 when it cannot be read.
  long peak_rss_kib() const;
  /// Everything the server wrote to standard error, once it has ended.
  const std::string& err() const { return err_; }
  /// Bytes of standard output that did not form a message.
  const std::string& stray() const { return stray_; }
  /// When the last message `next` returned had come whole, before this
  /// client parsed it: what the server's speed is timed to.
  std::chrono::steady_clock::time_point arrived() const { return arrived_; }

 private:
  bool read_more(int timeout_ms);

  pid_t pid_ = -1;
  int in_ = -1;   // the server's standard input
  int out_ = -1;  // its standard output
  int err_fd_ = -1;
  int next_id_ = 1;
  std::string buffer_;
  std::string err_;
  std::string stray_;
  std::vector<Json> kept_;
  std::chrono::steady_clock::time_point arrived_;
};

/// The byte of `text` that an LSP position names (lines end at a line feed
/// only; characters are bytes in utf-8, else UTF-16 units), taken to the
/// end of its line or of the text when it lies past them.
std::size_t byte_offset(const std::string& text, const Json& position, bool utf8 = true);

/// `text` with the TextEdits `edits` (utf-8 positions) applied.
std::string applied(const std::string& text, const Json& edits);

/// The built dotmenu-lsp.
const char* lsp_binary();

/// The code of the README's recipe for an editor: the first block fenced
/// as `language` after the line that begins `**EDITOR**`; "" when there is none.
std::string readme_recipe(const std::string& editor, const std::string& language);

}  // namespace dotmenu

#endif  // DOTMENU_TESTS_LSP_LSP_CLIENT_H_
