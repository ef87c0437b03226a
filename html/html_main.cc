// dotmenu-html: publishes a document as a static web site, one page for every
// key wait of dotmenu that keys reach, each showing the screen a terminal
// shows there. main() only reads the command line and writes the site.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "browser/driver.h"
#include "html/page.h"
#include "screen/screen_console.h"
#include "html/site.h"
#include "html/site_dir.h"
#include "check/checker.h"
#include "check/reports.h"
#include "text/shown.h"

namespace {

constexpr char kUsage[] =
    "usage: dotmenu-html [--max-pages N] [--replace] [--] DOCUMENT DIR [OPTION]\n"
    "Write a static web site to the directory DIR (new, or empty) with one page\n"
    "for every screen of the document DOCUMENT that dotmenu reaches by keys;\n"
    "DIR/index.html is the first. OPTION is read as dotmenu reads it.\n"
    "\n"
    "  --max-pages N  stop, writing nothing, when the document makes more than\n"
    "                 N pages (100000 unless given)\n"
    "  --replace      DIR may hold a site that dotmenu-html wrote: it is replaced\n"
    "  -h, --help     write this text\n"
    "  --version      write the version\n"
    "\n"
    "What dotmenu-check reports on the document is written first.\n"
    "Exit status: 0 when the site is written, 2 when it is not.\n";
constexpr char kVersion[] = "dotmenu-html version 1.1\n";
constexpr char kProgram[] = "dotmenu-html";
constexpr int kFailed = 2;
constexpr long kDefaultMaxPages = 100000;

struct CommandLine {
  long max_pages = kDefaultMaxPages;
  bool replace = false;
  std::vector<std::string> words;  // DOCUMENT, DIR, then OPTION and any words after it
  std::string error;               // what is wrong with it, "" when nothing
};

int fail(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", kProgram, why.c_str());
  return kFailed;
}

std::string show(std::string_view name) { return dotmenu::safe_name(name); }

// Answers --help, -h and --version as the first word; returns false for every
// other command line, else sets `*status`.
bool answer_info_request(int argc, char** argv, int* status) {
  if (argc < 2) return false;
  const char* text = nullptr;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) text = kUsage;
  if (std::strcmp(argv[1], "--version") == 0) text = kVersion;
  if (text == nullptr) return false;
  std::fputs(text, stdout);
  *status = 0;
  if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
    int error = errno != 0 ? errno : EIO;
    *status = fail(std::string("write error: ") + std::strerror(error));
  }
  return true;
}

bool read_count(const char* word, long* count) {
  if (*word < '0' || *word > '9') return false;
  char* end = nullptr;
  errno = 0;
  long n = std::strtol(word, &end, 10);
  if (errno != 0 || *end != '\0' || n < 1) return false;
  *count = n;
  return true;
}

// The options come before DOCUMENT; after "--", or from DOCUMENT on, every word is a word.
CommandLine read_command_line(int argc, char** argv) {
  CommandLine c;
  int i = 1;
  for (; i < argc && argv[i][0] == '-' && argv[i][1] != '\0'; ++i) {
    std::string_view word = argv[i];
    if (word == "--") {
      ++i;
      break;
    }
    if (word == "--replace") {
      c.replace = true;
    } else if (word == "--max-pages") {
      if (i + 1 >= argc || !read_count(argv[i + 1], &c.max_pages)) {
        c.error = "--max-pages needs a number of pages, 1 or more";
        return c;
      }
      ++i;
    } else {
      c.error = "unknown option " + show(word);
      return c;
    }
  }
  for (; i < argc; ++i) c.words.push_back(argv[i]);
  if (c.words.size() < 2) c.error = c.words.empty() ? "no document and no directory" : "no directory";
  return c;
}

// dotmenu's own words for what stopped it, on standard error with a line
// end; each line shown safely, since a name may be among them.
int refuse(const std::string& words, int status) {
  std::string shown;
  std::size_t from = 0;
  while (from <= words.size()) {
    std::size_t end = words.find('\n', from);
    if (end == std::string::npos) end = words.size();
    shown += show(std::string_view(words).substr(from, end - from)) + "\n";
    from = end + 1;
  }
  std::fwrite(shown.data(), 1, shown.size(), stderr);
  return status;
}

// What dotmenu-check reports on the document, as it writes it.
void warn_author(const std::string& name, const dotmenu::DocumentBytes& document) {
  std::string text = dotmenu::check_text(name, dotmenu::check_document(document, dotmenu::CheckOptions{}));
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Writes each page as it is made, until a write fails or a signal comes.
class PageWriter : public dotmenu::PageSink {
 public:
  explicit PageWriter(dotmenu::SiteDir& site) : site_(site) {}

  bool take(const std::string& name, const dotmenu::PageText& page) override {
    return add(name, dotmenu::page_html(page));
  }

  bool add(const std::string& name, const std::string& bytes) {
    if (dotmenu::end_signal() != 0) return false;
    why_ = site_.add(name, bytes);
    return why_.empty();
  }
  /// Why the last write failed, or "".
  const std::string& why() const { return why_; }

 private:
  dotmenu::SiteDir& site_;
  std::string why_;
};

// The blocks of the site, each linked to the first page made for it.
std::vector<dotmenu::ContentsEntry> contents(const std::vector<dotmenu::SiteBlock>& blocks, bool utf8) {
  std::vector<dotmenu::ContentsEntry> entries;
  for (const dotmenu::SiteBlock& b : blocks) entries.push_back({dotmenu::shown(b.code, utf8), b.title, b.first_page});
  return entries;
}

// The files every site has beside its pages.
bool write_fixed_files(PageWriter& writer, const std::vector<dotmenu::SiteBlock>& blocks, bool utf8) {
  const std::pair<const char*, std::string> fixed[] = {
      {dotmenu::kEndPageName, dotmenu::end_page_html()},
      {dotmenu::kContentsPageName, dotmenu::contents_html(contents(blocks, utf8))},
      {dotmenu::kStyleName, dotmenu::style_sheet()},
      {dotmenu::kScriptName, dotmenu::key_script()},
  };
  for (const auto& [name, bytes] : fixed) {
    if (!writer.add(name, bytes)) return false;
  }
  return true;
}

// Ends the process by a signal that came while the site was being written,
// once what was written is removed.
void end_on_signal(dotmenu::SiteDir& site) {
  int signal = dotmenu::end_signal();
  if (signal == 0) return;
  site.abandon();
  dotmenu::end_by_signal(signal);
}

int build(const CommandLine& c) {
  const std::string& dir = c.words[1];
  if (dir.empty()) return fail("the directory name is empty");
  dotmenu::hold_end_signals();
  dotmenu::SiteDir site;
  if (std::string why = site.open(dir, c.replace, show); !why.empty()) return fail(why);
  // The browser's own command line: its name, the document, the option.
  std::vector<std::string> args = {kProgram, c.words[0]};
  if (c.words.size() > 2) args.push_back(c.words[2]);
  dotmenu::ScreenConsole console;
  dotmenu::Browser browser(console);
  PageWriter writer(site);
  dotmenu::RunEnd started = dotmenu::start_from_command_line(browser, args);
  if (started.ending == dotmenu::Ending::kExited) return refuse(console.since_wait(), started.status);
  warn_author(c.words[0], browser.document);
  dotmenu::SiteBuild built = dotmenu::build_site(browser, console, static_cast<std::size_t>(c.max_pages), writer);
  end_on_signal(site);
  switch (built.end) {
    case dotmenu::SiteBuild::End::kNoFirstPage:
      return refuse(console.since_wait(), built.status);
    case dotmenu::SiteBuild::End::kTooManyPages:
      return fail("too many pages: the document makes more than " + std::to_string(c.max_pages) +
                  " (--max-pages raises the limit)");
    case dotmenu::SiteBuild::End::kStopped:
      return fail(writer.why());
    case dotmenu::SiteBuild::End::kBuilt:
      break;
  }
  bool utf8 = browser.utf8;
  bool written = write_fixed_files(writer, built.blocks, utf8);
  end_on_signal(site);
  if (!written) return fail(writer.why());
  std::string notice;
  if (std::string why = site.finish(&notice); !why.empty()) return fail(why);
  if (!notice.empty()) fail(notice);
  end_on_signal(site);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the file size limit is a write error, EFBIG
  int status = 0;
  if (answer_info_request(argc, argv, &status)) return status;
  CommandLine c = read_command_line(argc, argv);
  if (!c.error.empty()) {
    fail(c.error);
    std::fputs(kUsage, stderr);
    return kFailed;
  }
  return build(c);
}
