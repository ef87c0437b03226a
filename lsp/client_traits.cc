#include "lsp/client_traits.h"

#include <string>

namespace dotmenu {

namespace {

// The clients that apply an edit's text with every "\r\n" and lone "\r"
// turned into "\n" before they split it into lines.
constexpr const char* kDropsCarriageReturns[] = {"Neovim"};

}  // namespace

ClientTraits client_traits(const Json& params) {
  ClientTraits traits;
  auto info = params.find("clientInfo");
  if (info == params.end() || !info->is_object()) return traits;
  auto name = info->find("name");
  if (name == info->end() || !name->is_string()) return traits;
  for (const char* n : kDropsCarriageReturns) {
    if (name->get<std::string>() == n) traits.keeps_carriage_returns = false;
  }
  return traits;
}

}  // namespace dotmenu
