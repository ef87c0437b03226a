#include "lsp/outline.h"

namespace dotmenu {

Json document_symbols(const OpenDocument&, const std::string&, const Json&) { return nullptr; }

Json folding_ranges(const OpenDocument&, const std::string&, const Json&) { return nullptr; }

}  // namespace dotmenu
