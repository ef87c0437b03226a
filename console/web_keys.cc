/*
 * Builds the JSON text by hand from the two constant key tables; names go in unescaped, so a table
 * name must hold no quote or backslash.
 */
#include "console/web_keys.h"

namespace dotmenu {

std::string web_key_rule_json() {
  std::string s = "{\"keys\":{";
  bool first = true;
  for (const WebKey& k : kWebKeys) {
    if (!first) s += ',';
    first = false;
    s += '"';
    s += k.name;
    s += "\":" + std::to_string(k.code);
  }
  s += "},\"browser\":[";
  first = true;
  for (const char* name : kBrowserKeys) {
    if (!first) s += ',';
    first = false;
    s += '"';
    s += name;
    s += '"';
  }
  return s + "],\"modifiers\":[\"ctrlKey\",\"altKey\",\"metaKey\"],\"fields\":\"input,textarea,select,[contenteditable]\"}";
}

}  // namespace dotmenu
