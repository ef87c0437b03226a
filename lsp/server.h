// The language server: takes the body of each message the editor sends and
// answers through `send`, keeping the text of every open document. It
// never reads a file: the editor's text is the document.
#ifndef DOTMENU_LSP_SERVER_H_
#define DOTMENU_LSP_SERVER_H_

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "lsp/client_traits.h"
#include "lsp/open_document.h"
#include "lsp/positions.h"
#include "lsp/protocol.h"
#include "lsp/workspace.h"

namespace dotmenu {

class Server {
 public:
  using Send = std::function<void(const Json&)>;

  explicit Server(Send send) : send_(std::move(send)) {}

  /// Takes the body of one message.
  void handle(std::string_view body);
  /// Says in the editor's log that a body of `length` bytes was too long and dropped.
  void dropped(std::size_t length);
  /// True once the editor sent "exit".
  bool exited() const { return exited_; }
  /// The status to end with: 0 when "shutdown" came before "exit", else 1.
  int exit_status() const { return shut_down_ ? 0 : 1; }
  /// The encoding agreed at initialize.
  PositionEncoding encoding() const { return encoding_; }

 private:
  void handle_message(const Json& message);
  void answer(const Json& id, Json result);
  void refuse(const Json& id, int code, const std::string& message);
  Json request(const std::string& method, const Json& params);
  void notification(const std::string& method, const Json& params);

  Json initialize(const Json& params);
  void open(const Json& params);
  void change(const Json& params);
  void close(const Json& params);
  void save(const Json& params);
  // Says that `d` is out of step, in the one diagnostic it then has.
  void mark_out_of_step(const std::string& uri, OpenDocument& d);
  void publish(const std::string& uri, const OpenDocument& d, Json diagnostics);
  // Checks the new text of `uri` and publishes its diagnostics.
  void set_text(const std::string& uri, std::string text, Json version);
  const OpenDocument& document(const Json& params) const;

  Send send_;
  bool initialized_ = false;
  bool shut_down_ = false;
  bool exited_ = false;
  PositionEncoding encoding_ = PositionEncoding::kUtf16;
  ClientTraits client_;
  std::map<std::string, OpenDocument> documents_;
  Workspace workspace_;  // the folders' documents, for workspace/symbol
};

}  // namespace dotmenu

#endif  // DOTMENU_LSP_SERVER_H_
