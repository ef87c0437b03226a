#include "lsp/codes.h"

namespace dotmenu {

Json definition(const OpenDocument&, const std::string&, const Json&) { return nullptr; }

Json references(const OpenDocument&, const std::string&, const Json&) { return nullptr; }

Json completion(const OpenDocument&, const std::string&, const Json&) { return nullptr; }

}  // namespace dotmenu
