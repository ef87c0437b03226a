// Fuzz target: dotmenu-check over any bytes as a document, with every
// output it has: the reports (with the pages notes), the outline and the
// digraph. Beyond the sanitizers it checks that no report line and no line
// of either picture holds a raw control (a tab may stand in a title, as the
// browser shows it), that every report points at a byte of its own line
// (or at the end of it), that the outline stays within a few times the
// document's size, and that a name shown safely holds no raw control either.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "browser/document.h"
#include "fuzz/fault.h"
#include "support/screen_check.h"
#include "check/checker.h"
#include "text/shown.h"
#include "check/tree_view.h"

namespace dotmenu {
namespace {

// The outline writes at most two lines for each block, each line at most
// this many times the bytes that make the block, and a little more.
constexpr std::size_t kOutlineGrowth = 8;
constexpr std::size_t kOutlineSlack = 4096;

// A control that may stand in a picture: the line feed that ends a line,
// and a tab inside a title.
bool allowed_in_picture(unsigned char c) { return c == '\n' || c == '\t'; }

void check_text(const char* what, std::string_view text, bool picture) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if ((c < 0x20 || c == 0x7F) && !(picture && allowed_in_picture(c))) report_fault(what, text, i);
  }
  std::size_t at = find_raw_control(text);
  if (at != kScreenSafe) report_fault(what, text, at);
}

// Checks each piece of a picture as it is written, and counts its bytes.
class CheckingSink : public TextSink {
 public:
  explicit CheckingSink(const char* what) : what_(what) {}
  void write(std::string_view text) override {
    check_text(what_, text, true);
    size += text.size();
  }
  std::size_t size = 0;

 private:
  const char* what_;
};

// The bytes of line `number` of `text` (counted from 1), up to the end
// marker, with its line feed.
std::string_view line_of(std::string_view text, std::size_t number) {
  text = text.substr(0, text.find(static_cast<char>(kEndMarker)));
  std::size_t start = 0;
  for (std::size_t n = 1; n < number && start <= text.size(); ++n) {
    std::size_t feed = text.find('\n', start);
    start = feed == std::string_view::npos ? text.size() + 1 : feed + 1;
  }
  if (start > text.size()) return {};
  std::size_t feed = text.find('\n', start);
  return text.substr(start, feed == std::string_view::npos ? std::string_view::npos : feed + 1 - start);
}

}  // namespace
}  // namespace dotmenu

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dotmenu;
  std::string_view input(reinterpret_cast<const char*>(data), size);
  if (size >= kDocumentSpace) return -1;  // the program refuses such a file before any check
  CheckResult result = check_document(make_document(input), CheckOptions{true});
  for (const Diagnostic& d : result.diagnostics) {
    check_text("raw control in a report", format_diagnostic("doc", d), false);
    // A report may point at the byte just past its line: the end of the last line.
    if (d.line < 1 || d.column < 1 || d.column > line_of(input, d.line).size() + 1) {
      report_fault("report outside its line", format_diagnostic("doc", d), 0);
    }
  }
  CheckingSink tree("raw control in the outline");
  write_tree(result.outline, tree);
  if (tree.size > kOutlineGrowth * size + kOutlineSlack) report_fault("outline out of bounds", input, 0);
  CheckingSink dot("raw control in the digraph");
  write_dot(result.outline, std::string(input.substr(0, 64)), dot);
  check_text("raw control in a name", safe_name(input), false);
  return 0;
}
