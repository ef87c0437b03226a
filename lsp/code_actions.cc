#include "lsp/code_actions.h"

namespace dotmenu {

Json code_actions(const OpenDocument&, const std::string&, const Json&) { return nullptr; }

}  // namespace dotmenu
