#include "lsp/rename.h"

namespace dotmenu {

Json prepare_rename(const OpenDocument&, const std::string&, const Json&) { return nullptr; }

Json rename(const OpenDocument&, const std::string&, const Json&) { return nullptr; }

}  // namespace dotmenu
