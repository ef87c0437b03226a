#include "lsp/protocol.h"

namespace dotmenu {

namespace {

// A number that is a line or a character: a non-negative integer.
std::size_t count_field(const Json& object, const char* name) {
  auto it = object.find(name);
  // A fraction such as 1.5 is refused, not rounded. The sign is checked before the value is read
  // as an unsigned size, where -1 would become a huge number.
  if (it == object.end() || !it->is_number_integer() || it->get<long long>() < 0) {
    throw RequestError{kInvalidParams, std::string("\"") + name + "\" must be a non-negative integer"};
  }
  return it->get<std::size_t>();
}

}  // namespace

// Members are moved in, not copied from an initializer list: answers of
// thousands of ranges (diagnostics, outlines) make one for each.
Json position_json(const Position& p) {
  Json out = Json::object();
  out.emplace("line", p.line);
  out.emplace("character", p.character);
  return out;
}

Json range_json(const TextPositions& positions, std::size_t from, std::size_t to) {
  Json out = Json::object();
  out.emplace("start", position_json(positions.at(from)));
  out.emplace("end", position_json(positions.at(to)));
  return out;
}

Position position_param(const Json& params) {
  // find gives end() on an array too, so params sent as an array are refused here.
  auto it = params.find("position");
  if (it == params.end() || !it->is_object()) throw RequestError{kInvalidParams, "no position"};
  return {count_field(*it, "line"), count_field(*it, "character")};
}

std::string document_param(const Json& params) {
  auto doc = params.find("textDocument");
  if (doc == params.end() || !doc->is_object()) throw RequestError{kInvalidParams, "no textDocument"};
  auto uri = doc->find("uri");
  if (uri == doc->end() || !uri->is_string()) throw RequestError{kInvalidParams, "no textDocument.uri"};
  return uri->get<std::string>();
}

// The indent of -1 keeps the output on one line, and the replace handler puts U+FFFD for invalid
// bytes where the default would throw.
std::string dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace dotmenu
