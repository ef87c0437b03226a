#include "lsp/hover.h"

namespace dotmenu {

Json hover(const OpenDocument&, const std::string&, const Json&) { return nullptr; }

}  // namespace dotmenu
