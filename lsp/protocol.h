// The pieces of the protocol's JSON that every handler writes: positions,
// ranges, locations and the error codes of JSON-RPC and the protocol.
#ifndef DOTMENU_LSP_PROTOCOL_H_
#define DOTMENU_LSP_PROTOCOL_H_

#include <cstddef>
#include <nlohmann/json.hpp>
#include <string>

#include "lsp/positions.h"

namespace dotmenu {

using Json = nlohmann::json;

// The error codes of JSON-RPC 2.0 and of the protocol.
inline constexpr int kParseError = -32700;
inline constexpr int kInvalidRequest = -32600;
inline constexpr int kMethodNotFound = -32601;
inline constexpr int kInvalidParams = -32602;
inline constexpr int kInternalError = -32603;
inline constexpr int kServerNotInitialized = -32002;
inline constexpr int kRequestFailed = -32803;

/// The severities of a diagnostic.
inline constexpr int kSeverityError = 1;
inline constexpr int kSeverityWarning = 2;
inline constexpr int kSeverityInformation = 3;

/// A request's answer was refused: the handler throws it, and the server
/// answers the request with `code` and `message`.
struct RequestError {
  int code;
  std::string message;
};

/// {"line": L, "character": C}
Json position_json(const Position& p);
/// The range from byte `from` to byte `to` of the text `positions` reads.
Json range_json(const TextPositions& positions, std::size_t from, std::size_t to);
/// The position a request names in "position", or a RequestError when it is not one.
Position position_param(const Json& params);
/// The URI a request names in "textDocument".
std::string document_param(const Json& params);

/// `j` as one line of JSON in which every string is valid UTF-8.
std::string dumped(const Json& j);

}  // namespace dotmenu

#endif  // DOTMENU_LSP_PROTOCOL_H_
