#include "web/authoring.h"

#include <cstdio>
#include <vector>

#include "browser/code_index.h"
#include "browser/document.h"
#include "check/checker.h"
#include "check/diagnostics.h"
#include "check/reports.h"
#include "check/tree_view.h"

namespace dotmenu {

namespace {

// How many dot lines above the cursor are tried as its block's header
// before the reader starts at the top instead: a document of nothing but
// dot lines would otherwise cost a search per line on every move.
constexpr int kHeadersTried = 64;

void append_json_string(std::string& out, std::string_view s) {
  out += '"';
  for (unsigned char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c < 0x20 || c == 0x7F) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
      out += escaped;
    } else {
      out += static_cast<char>(c);
    }
  }
  out += '"';
}

const char* severity_word(Severity s) {
  switch (s) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      break;
  }
  return "note";
}

// Collects the outline's lines as `write_tree` writes them.
class Lines : public TextSink {
 public:
  void write(std::string_view text) override {
    for (char c : text) {
      if (c == '\n') {
        lines.emplace_back();
        lines.back().swap(line_);
      } else {
        line_ += c;
      }
    }
  }
  std::vector<std::string> lines;

 private:
  std::string line_;
};

// The browser over `document`, for asking where it finds codes.
// The line (from 1) of the dot line whose line feed is at each byte: the
// tree's entries jump to their header lines, found once for all of them.
std::vector<std::size_t> lines_of_feeds(const DocumentBytes& document) {
  std::vector<std::size_t> line(document.size());
  std::size_t at = 1;
  for (std::size_t i = 0; i < document.size(); ++i) {
    if (document[i] == '\n') ++at;
    line[i] = at;
  }
  return line;
}

}  // namespace

std::string check_as_json(const std::string& name, std::string_view bytes) {
  bool too_big = bytes.size() >= kDocumentSpace;
  DocumentBytes document = make_document(too_big ? std::string_view() : bytes);
  CheckResult result = too_big ? too_big_result() : check_document(document, CheckOptions{});
  std::string out = "{\"text\":";
  append_json_string(out, check_text(name, result));
  out += ",\"reports\":[";
  for (std::size_t i = 0; i < result.diagnostics.size(); ++i) {
    const Diagnostic& d = result.diagnostics[i];
    out += i > 0 ? ",{" : "{";
    out += "\"line\":" + std::to_string(d.line) + ",\"column\":" + std::to_string(d.column) + ",\"severity\":\"";
    out += severity_word(severity_of(d.fault));
    out += "\",\"text\":";
    append_json_string(out, format_diagnostic(name, d));
    out += '}';
  }
  out += "],\"tree\":[";
  Lines lines;
  write_tree(result.outline, lines);
  std::vector<std::size_t> blocks;
  walk_tree(result.outline, [&](const TreeEntry& e) { blocks.push_back(e.block); });
  // The outline's blocks stand where the search finds their codes.
  std::vector<std::size_t> line_of = lines_of_feeds(document);
  for (std::size_t i = 0; i < lines.lines.size(); ++i) {
    std::size_t line = 0;
    if (i < blocks.size() && blocks.size() == lines.lines.size()) {
      std::size_t feed = result.outline.blocks[blocks[i]].feed;
      if (feed < line_of.size()) line = line_of[feed];
    }
    out += i > 0 ? ",{\"text\":" : "{\"text\":";
    append_json_string(out, lines.lines[i]);
    out += ",\"line\":" + std::to_string(line) + '}';
  }
  out += "],\"utf8\":";
  out += result.outline.utf8 ? "true" : "false";
  out += '}';
  return out;
}

std::string block_above(std::string_view bytes, std::size_t offset) {
  if (bytes.size() >= kDocumentSpace) return "";
  DocumentBytes document = make_document(bytes);
  CodeIndex codes(document);
  std::size_t n = document_length(document);
  std::size_t i = std::min(offset, n);
  // Back to the start of the cursor's line, then from dot line to dot line upwards.
  while (i > 0 && bytes[i - 1] != '\n') --i;
  for (int tried = 0; i > 0 && tried < kHeadersTried; --i) {
    std::size_t feed = i - 1;
    if (bytes[feed] != '\n' || i + kCodeBytes >= n || bytes[i] != '.') continue;
    ++tried;
    std::string code(bytes.substr(i + 1, kCodeBytes));
    if (codes.find(code) == feed) return code;
  }
  return "";
}

}  // namespace dotmenu
