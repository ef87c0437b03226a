// dotmenu-html: publishes a document as a static web site, one page for every
// key wait of dotmenu that keys reach, each showing the screen a terminal
// shows there. main() only reads the command line and writes the site.
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "browser/code_index.h"
#include "browser/driver.h"
#include "browser/walk.h"
#include "check/checker.h"
#include "check/reports.h"
#include "html/live.h"
#include "html/page.h"
#include "html/site.h"
#include "html/site_dir.h"
#include "release/version.h"
#include "screen/screen_console.h"
#include "text/shown.h"

namespace {

constexpr char kUsage[] =
    "usage: dotmenu-html [--max-pages N] [--lang TAG] [--replace] [--live] [--] DOCUMENT DIR [OPTION]\n"
    "Write a static web site to the directory DIR (new, or empty) with one page\n"
    "for every screen of the document DOCUMENT that dotmenu reaches by keys;\n"
    "DIR/index.html is the first. OPTION is read as dotmenu reads it.\n"
    "\n"
    "  --max-pages N  stop, writing nothing, when the site would hold more than\n"
    "                 N pages of screens (100000 unless given)\n"
    "  --lang TAG     the language of the document's text, such as fr or pt-BR\n"
    "                 (en unless given)\n"
    "  --replace      DIR may hold a site that dotmenu-html wrote: it is replaced\n"
    "  --live         write the web edition's live reader with the document in\n"
    "                 it instead: one page and its files (needs make web)\n"
    "  -h, --help     write this text\n"
    "  --version      write the version\n"
    "\n"
    "What dotmenu-check reports on the document is written first.\n"
    "Exit status: 0 when the site is written, 2 when it is not.\n";
constexpr char kVersion[] = "dotmenu-html version " DOTMENU_RELEASE_VERSION "\n";
constexpr char kProgram[] = "dotmenu-html";
constexpr int kFailed = 2;
constexpr long kDefaultMaxPages = 100000;

struct CommandLine {
  long max_pages = kDefaultMaxPages;
  bool replace = false;
  std::string lang = "en";
  bool live = false;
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

// Letters, digits and hyphens in parts of 1 to 8, the first of letters:
// the shape of a language tag, which is all a page needs of it.
bool is_language_tag(std::string_view tag) {
  std::size_t part = 0;
  bool first = true;
  for (std::size_t i = 0; i <= tag.size(); ++i) {
    char c = i < tag.size() ? tag[i] : '-';
    if (c == '-') {
      if (part == 0 || part > 8) return false;
      part = 0;
      first = false;
      continue;
    }
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && (first || c < '0' || c > '9')) return false;
    ++part;
  }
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
    } else if (word == "--lang") {
      if (i + 1 >= argc || !is_language_tag(argv[i + 1])) {
        c.error = "--lang needs a language tag, such as en, fr or pt-BR";
        return c;
      }
      c.lang = argv[++i];
    } else if (word == "--live") {
      c.live = true;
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

// Writes what dotmenu-check reports on the walk's document, as it writes it.
void warn_author(const std::string& name, const dotmenu::Walk& walk) {
  dotmenu::CheckResult result{dotmenu::check_walk(walk, dotmenu::CheckOptions{}), {}};
  std::string text = dotmenu::check_text(name, result);
  std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

// Writes each page as it is made, until a write fails or a signal comes.
class PageWriter : public dotmenu::PageSink {
 public:
  PageWriter(dotmenu::SiteDir& site, const dotmenu::SiteText& text) : site_(site), text_(text) {}

  bool take(const std::string& name, const dotmenu::PageText& page) override {
    return add(name, dotmenu::page_html(page, text_));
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
  const dotmenu::SiteText& text_;
  std::string why_;
};

// A block of the contents, and the first page its address leads to.
struct Listed {
  dotmenu::ContentsEntry entry;
  std::string first_page;
};

// The blocks keys reach, in the order of the document, each with the page
// of its address: the blocks of the reach that the site shows.
std::vector<Listed> contents(const std::vector<dotmenu::SiteBlock>& blocks, const dotmenu::Outline& outline) {
  std::map<std::size_t, const dotmenu::ReachedBlock*> reached;
  for (const dotmenu::ReachedBlock& b : outline.blocks) reached.emplace(b.feed, &b);
  std::vector<Listed> listed;
  for (const dotmenu::SiteBlock& b : blocks) {
    auto it = reached.find(b.position);
    if (it == reached.end()) continue;
    dotmenu::ContentsEntry e{dotmenu::shown(b.code, outline.utf8), dotmenu::shown(it->second->title, outline.utf8),
                             dotmenu::address_page_name(b.code)};
    listed.push_back({std::move(e), b.first_page});
  }
  return listed;
}

// The files every site has beside its pages, and the address page of each
// block of the contents.
bool write_fixed_files(PageWriter& writer, const std::vector<dotmenu::SiteBlock>& blocks,
                       const dotmenu::Outline& outline, const dotmenu::SiteText& text) {
  std::vector<Listed> listed = contents(blocks, outline);
  std::vector<dotmenu::ContentsEntry> entries;
  for (const Listed& l : listed) entries.push_back(l.entry);
  std::vector<std::pair<std::string, std::string>> files = {
      {dotmenu::kEndPageName, dotmenu::end_page_html(text)},
      {dotmenu::kContentsPageName, dotmenu::contents_html(entries, text)},
      {dotmenu::kNotFoundPageName, dotmenu::not_found_html(text)},
      {dotmenu::kStyleName, dotmenu::style_sheet()},
      {dotmenu::kScriptName, dotmenu::key_script()},
  };
  for (const Listed& l : listed) {
    files.push_back({l.entry.target, dotmenu::address_page_html(l.first_page, l.entry.title, text)});
  }
  for (const auto& [name, bytes] : files) {
    if (!writer.add(name, bytes)) return false;
  }
  return true;
}

// The title of each block the outline holds, by its code, and the site's words.
dotmenu::SiteLimits limits_of(const CommandLine& c, const dotmenu::Outline& outline, dotmenu::SiteText& text) {
  dotmenu::SiteLimits limits;
  limits.max_pages = static_cast<std::size_t>(c.max_pages);
  for (const dotmenu::ReachedBlock& b : outline.blocks) limits.titles[b.code] = dotmenu::shown(b.title, outline.utf8);
  text.lang = c.lang;
  if (!outline.blocks.empty()) text.document_title = limits.titles[outline.blocks.front().code];
  return limits;
}

// Ends the process by a signal that came while the site was being written,
// once what was written is removed.
void end_on_signal(dotmenu::SiteDir& site) {
  int signal = dotmenu::end_signal();
  if (signal == 0) return;
  site.abandon();
  dotmenu::end_by_signal(signal);
}

// Opens DIR for the site and names the folders that killed builds left beside it.
std::string open_site(const CommandLine& c, dotmenu::SiteDir& site) {
  if (c.words[1].empty()) return "the directory name is empty";
  if (std::string why = site.open(c.words[1], c.replace, show); !why.empty()) return why;
  for (const std::string& folder : site.left_behind()) {
    fail(folder + ": left by a build that did not finish; remove it once no build runs");
  }
  return "";
}

// Why a build of the pages wrote no site, or "" when it did.
std::string unbuilt(const dotmenu::SiteBuild& built, const CommandLine& c, const PageWriter& writer) {
  switch (built.end) {
    case dotmenu::SiteBuild::End::kTooManyPages:
      return "too many pages: the site would hold more than " + std::to_string(c.max_pages) +
             " (--max-pages raises the limit)";
    case dotmenu::SiteBuild::End::kStopped:
      return writer.why();
    case dotmenu::SiteBuild::End::kNoFirstPage:
    case dotmenu::SiteBuild::End::kBuilt:
      break;
  }
  return "";
}

int build(const CommandLine& c) {
  dotmenu::hold_end_signals();
  dotmenu::SiteDir site;
  if (std::string why = open_site(c, site); !why.empty()) return fail(why);
  // The browser's own command line: its name, the document, the option.
  std::vector<std::string> args = {kProgram, c.words[0]};
  if (c.words.size() > 2) args.push_back(c.words[2]);
  dotmenu::ScreenConsole console;
  dotmenu::Browser browser(console);
  dotmenu::SiteText text;
  PageWriter writer(site, text);
  dotmenu::RunEnd started = dotmenu::start_from_command_line(browser, args);
  if (started.ending == dotmenu::Ending::kExited) return refuse(console.since_wait(), started.status);
  // The walk of the document: the checker's reports and the contents read it.
  dotmenu::CodeIndex codes(browser.document);
  dotmenu::Walk walk(browser.document, codes, browser.utf8);
  warn_author(c.words[0], walk);
  dotmenu::SiteBuild built = dotmenu::build_site(browser, console, limits_of(c, walk.outline(), text), writer);
  end_on_signal(site);
  if (built.end == dotmenu::SiteBuild::End::kNoFirstPage) return refuse(console.since_wait(), built.status);
  if (std::string why = unbuilt(built, c, writer); !why.empty()) return fail(why);
  bool written = write_fixed_files(writer, built.blocks, walk.outline(), text);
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
  if (c.live) return dotmenu::publish_live(c.words, c.replace);
  return build(c);
}
