// dotmenu-html: publishes a document as a static web site, one page for every
// key wait of dotmenu that keys reach, each showing the screen a terminal
// shows there. main() only reads the command line and writes the site.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "browser/startup.h"
#include "html/page.h"
#include "html/screen_console.h"
#include "html/site.h"
#include "html/site_dir.h"

namespace {

constexpr char kUsage[] =
    "usage: dotmenu-html DOCUMENT DIR [OPTION]\n"
    "Write a static web site to the directory DIR (new, or empty) with one page\n"
    "for every screen of the document DOCUMENT that dotmenu reaches by keys;\n"
    "DIR/index.html is the first. OPTION is read as dotmenu reads it.\n"
    "Exit status: 0 when the site is written, 2 when it is not.\n";
constexpr char kVersion[] = "dotmenu-html version 1.1\n";
constexpr char kProgram[] = "dotmenu-html";
constexpr char kFirstPage[] = "index.html";
constexpr int kFailed = 2;

int fail(const std::string& why) {
  std::fprintf(stderr, "%s: %s\n", kProgram, why.c_str());
  return kFailed;
}

// Answers --help, -h and --version; returns false for every other command line.
bool answer_info_request(int argc, char** argv) {
  if (argc < 2) return false;
  const char* text = nullptr;
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) text = kUsage;
  if (std::strcmp(argv[1], "--version") == 0) text = kVersion;
  if (text == nullptr) return false;
  std::fputs(text, stdout);
  return true;
}

// dotmenu's own words for what stopped it, on standard error with a line end.
int refuse(const std::string& words, int status) {
  std::fwrite(words.data(), 1, words.size(), stderr);
  std::fputc('\n', stderr);
  return status;
}

std::vector<dotmenu::SiteFile> site_files(const std::vector<dotmenu::Page>& pages) {
  std::vector<std::string> names;
  for (const dotmenu::Page& p : pages) names.push_back(names.empty() ? kFirstPage : dotmenu::page_file_name(p.state));
  std::vector<dotmenu::SiteFile> files;
  for (std::size_t i = 0; i < pages.size(); ++i) files.emplace_back(names[i], dotmenu::page_html(pages[i], names));
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  std::signal(SIGXFSZ, SIG_IGN);  // a write past the file size limit is a write error, EFBIG
  if (answer_info_request(argc, argv)) return std::fflush(stdout) == 0 ? 0 : kFailed;
  if (argc < 3) {
    std::fputs(kUsage, stderr);
    return kFailed;
  }
  std::string dir = argv[2];
  if (dir.empty()) return fail("the directory name is empty");
  if (std::string why = dotmenu::check_target(dir); !why.empty()) return fail(why);
  // The browser's own command line: its name, the document, the option.
  std::vector<std::string> args = {kProgram, argv[1]};
  if (argc > 3) args.push_back(argv[3]);
  dotmenu::ScreenConsole console;
  dotmenu::Browser browser(console);
  std::vector<dotmenu::Page> pages;
  try {
    dotmenu::start_browser(browser, args);
    int status = 0;
    pages = dotmenu::build_site(browser, console, &status);
    if (pages.empty()) return refuse(console.since_wait(), status);
  } catch (const dotmenu::ProgramExit& end) {
    return refuse(console.since_wait(), end.status);
  }
  if (std::string why = dotmenu::write_site(dir, site_files(pages)); !why.empty()) return fail(why);
  return 0;
}
