#include "check/check_run.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "check/checker.h"
#include "check/reports.h"
#include "check/tree_view.h"
#include "release/version.h"
#include "text/shown.h"

namespace {

using dotmenu::CheckResult;

constexpr char kUsageLine[] = "usage: dotmenu-check [--pages] [--tree | --dot] FILE...\n";
constexpr char kUsageMore[] =
    "Report what in each dotmenu document FILE makes dotmenu do other than\n"
    "its author meant, as FILE:LINE:COLUMN: error:, warning: and note: lines\n"
    "on standard error, then a count of them. FILE - reads standard input.\n"
    "\n"
    "  --pages     also note every block whose text fills more than one page\n"
    "  --tree      write the tree of blocks that keys reach, as an outline\n"
    "  --dot       write that tree as a Graphviz digraph\n"
    "  -h, --help  write this text\n"
    "  --version   write the version\n"
    "  --          take every later word as a FILE\n"
    "\n"
    "Exit status: 0 when no file has an error, 1 when one has, 2 when a file\n"
    "cannot be read, the output cannot be written or the command line is wrong.\n";

constexpr char kVersion[] = "dotmenu-check version " DOTMENU_RELEASE_VERSION "\n";
constexpr char kProgram[] = "dotmenu-check";
// The FILE that stands for standard input, and the name its reports give it.
constexpr char kStandardInput[] = "-";
constexpr char kStandardInputName[] = "<stdin>";

// The exit statuses, from the least to the worst.
constexpr int kClean = 0;
constexpr int kFaulty = 1;
constexpr int kUnreadable = 2;

enum class View { kNone, kTree, kDot };

// A stream the program writes to; the first failure is kept, with its
// reason, and every write after it is dropped.
class Output : public dotmenu::TextSink {
 public:
  Output(std::FILE* file, const char* name) : file_(file), name_(name) {}

  void write(std::string_view text) override {
    if (error_ != 0 || text.empty()) return;
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) error_ = errno != 0 ? errno : EIO;
  }
  /// Writes out what is buffered; false, with the reason kept, when some write failed.
  bool finish() {
    if (error_ == 0 && std::fflush(file_) != 0) error_ = errno != 0 ? errno : EIO;
    return error_ == 0;
  }
  /// "cannot write standard output: REASON".
  std::string failure() const { return std::string("cannot write ") + name_ + ": " + std::strerror(error_); }

 private:
  std::FILE* file_;
  const char* name_;
  int error_ = 0;
};

Output out(stdout, "standard output");
Output err(stderr, "standard error");

struct CommandLine {
  dotmenu::CheckOptions options;
  View view = View::kNone;
  bool info = false;  // --help or --version was answered
  std::vector<std::string> files;
  std::string error;  // what is wrong with the command line, empty when nothing
};

struct Flag {
  const char* word;
  void (*apply)(CommandLine&);
};

void set_view(CommandLine& c, View v) {
  if (c.view != View::kNone && c.view != v) c.error = "--tree and --dot cannot be used together";
  c.view = v;
}

void show_help(CommandLine& c) {
  out.write(kUsageLine);
  out.write(kUsageMore);
  c.info = true;
}

constexpr Flag kFlags[] = {
    {"--pages", [](CommandLine& c) { c.options.pages = true; }},
    {"--tree", [](CommandLine& c) { set_view(c, View::kTree); }},
    {"--dot", [](CommandLine& c) { set_view(c, View::kDot); }},
    {"--help", show_help},
    {"-h", show_help},
    {"--version",
     [](CommandLine& c) {
       out.write(kVersion);
       c.info = true;
     }},
};

// Takes one word of the command line; after "--" every word is a file.
void take_word(CommandLine& c, const std::string& word, bool& files_only) {
  if (files_only || word.empty() || word[0] != '-' || word == "-") {
    c.files.push_back(word);
    return;
  }
  if (word == "--") {
    files_only = true;
    return;
  }
  for (const Flag& f : kFlags) {
    if (word == f.word) return f.apply(c);
  }
  c.error = "unknown option " + dotmenu::safe_name(word);
}

CommandLine read_command_line(const std::vector<std::string>& args) {
  CommandLine c;
  bool files_only = false;
  for (std::size_t i = 1; i < args.size() && c.error.empty() && !c.info; ++i) take_word(c, args[i], files_only);
  if (c.error.empty() && !c.info && c.files.empty()) c.error = "no file to check";
  // Only the tree and the graph are drawn from the outline.
  c.options.outline = c.view != View::kNone;
  return c;
}

// What the check of each file found, for the line that ends the reports.
dotmenu::ReportCounts counts;

// The browser's words for a file it cannot load, or "" when it can; `name`
// is already shown safely.
std::string load_failure(dotmenu::LoadError e, const std::string& name) {
  switch (e) {
    case dotmenu::LoadError::kCannotOpen:
      return "cannot open " + name;
    case dotmenu::LoadError::kCannotRead:
      return "cannot read " + name;
    case dotmenu::LoadError::kNone:
    case dotmenu::LoadError::kTooBig:
      break;
  }
  return "";
}

// How the platform's loader leaves errno after a failed load; set by run_check.
dotmenu::LoadErrno platform_errno = nullptr;

// The system's reason for the failure `e` of a load that left errno `error`.
std::string failure_reason(dotmenu::LoadError e, int error) {
  error = platform_errno(e, error);
  return std::strerror(error != 0 ? error : EIO);
}

// Writes the reports on `result` for the file shown as `name` and returns the file's status.
int report(const std::string& name, const CheckResult& result, const CommandLine& c) {
  err.write(dotmenu::reports_text(name, result));
  counts.add(result);
  std::string shown_name = dotmenu::safe_name(name);
  if (c.view == View::kTree) {
    if (c.files.size() > 1) out.write(shown_name + ":\n");
    dotmenu::write_tree(result.outline, out);
  } else if (c.view == View::kDot) {
    dotmenu::write_dot(result.outline, name, out);
  }
  return dotmenu::has_error(result) ? kFaulty : kClean;
}

int check_file(const std::string& word, const CommandLine& c) {
  bool from_input = word == kStandardInput;
  std::string name = from_input ? kStandardInputName : word;
  dotmenu::DocumentBytes document;
  errno = 0;
  dotmenu::LoadError e =
      from_input ? dotmenu::read_open_document(stdin, document) : dotmenu::read_document(word, document);
  int error = errno;
  if (e == dotmenu::LoadError::kTooBig) return report(name, dotmenu::too_big_result(), c);
  std::string failure = load_failure(e, dotmenu::safe_name(name));
  if (!failure.empty()) {
    err.write(std::string(kProgram) + ": error: " + failure + ": " + failure_reason(e, error) + "\n");
    return kUnreadable;
  }
  return report(name, dotmenu::check_document(document, c.options), c);
}

// Ends the run: a failed write, of any size, is a failure of its own.
int finish(int status) {
  bool written = out.finish();
  if (!written) err.write(std::string(kProgram) + ": error: " + out.failure() + "\n");
  if (!err.finish() || !written) return kUnreadable;
  return status;
}

}  // namespace

namespace dotmenu {

int run_check(const std::vector<std::string>& args, LoadErrno load_errno) {
  platform_errno = load_errno;
  CommandLine c = read_command_line(args);
  if (c.info) return finish(kClean);
  if (!c.error.empty()) {
    err.write(std::string(kProgram) + ": " + c.error + "\n" + kUsageLine);
    return finish(kUnreadable);
  }
  int status = kClean;
  for (const std::string& name : c.files) status = std::max(status, check_file(name, c));
  if (counts.total() > 0) err.write(dotmenu::summary_line(counts));
  return finish(status);
}

}  // namespace dotmenu
