/*
 * Judges from version numbers alone whether a change went missing, and builds the error that
 * reports it.
 */
#include "lsp/out_of_step.h"

#include <algorithm>

namespace dotmenu {

namespace {

constexpr char kOutOfStep[] =
    "dotmenu-lsp lost a change to this document (a message longer than 1 MiB was dropped), so its text here is no "
    "longer the editor's: it answers nothing about it until you write the document, or close it and open it "
    "again";

}  // namespace

bool untold(const Json& version) { return !version.is_number_integer(); }

bool skips_a_version(const Json& before, const Json& after, std::size_t changes) {
  // Without a number on both sides nothing rules a loss out, so it counts as one.
  if (untold(before) || untold(after)) return true;
  long long step = after.get<long long>() - before.get<long long>();
  // From version 5 to 7 with one change, 2 > 1 means a skip; with two changes it does not.
  return step > static_cast<long long>(std::max<std::size_t>(changes, 1));
}

Json out_of_step_diagnostics() {
  Json top = {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 0}, {"character", 0}}}};
  return Json::array({{{"range", top}, {"severity", kSeverityError}, {"source", "dotmenu"}, {"message", kOutOfStep}}});
}

}  // namespace dotmenu
