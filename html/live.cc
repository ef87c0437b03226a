/*
 * Turns one document and the built web reader into a small site by putting the document inside the
 * reader's page. publish_live drives the work in a fixed order: it finds the reader's folder,
 * starts the browser on the document, prints the checker's reports, reads the document's bytes,
 * and then opens, fills and finishes the directory. Each step that fails ends the run, so the
 * later ones can rely on it. write_live_site copies the reader's files and passes the first
 * through live_page; it hands an error up as a string, "" for none, which publish_live prints.
 */
#include "html/live.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "browser/code_index.h"
#include "browser/driver.h"
#include "browser/walk.h"
#include "check/checker.h"
#include "check/reports.h"
#include "html/page.h"
#include "screen/screen_console.h"
#include "text/shown.h"

namespace dotmenu {

namespace {

constexpr int kFailed = 2;

// Returns the status so that a caller can report and leave in one statement; a caller that drops
// the result only prints.
int fail(const std::string& why) {
  std::fprintf(stderr, "dotmenu-html: %s\n", why.c_str());
  return kFailed;
}

std::string show(std::string_view name) { return safe_name(name); }

std::string base_name(const std::string& path) {
  std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Where the reader's page takes a bundled document.
constexpr std::string_view kBundleMark = "<!-- dotmenu: bundled document -->";

// Leaves `bytes` alone when the file cannot be opened. An empty file counts as read and gives "".
bool read_whole(const std::string& path, std::string& bytes) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::ostringstream all;
  all << in.rdbuf();
  bytes = all.str();
  return !in.bad();
}

// One missing file rules the folder out. An empty name is refused first, since the paths built
// from it would start at the root, as "/index.html".
bool holds_reader(const std::string& folder) {
  if (folder.empty()) return false;
  for (const std::string& f : kLiveFiles) {
    if (!std::ifstream(folder + "/" + f, std::ios::binary)) return false;
  }
  return true;
}

// Each group of three bytes makes 24 bits, written as four digits of 6 bits; "=" stands for a
// missing byte. "Hi" gives n = 0x486900, digits 18, 6 and 36, so "SGk=".
std::string base64(std::string_view bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  for (std::size_t i = 0; i < bytes.size(); i += 3) {
    // Without the cast, a byte from 0x80 up would be negative where char is signed, and its sign
    // bits would spoil the rest of n.
    unsigned n = static_cast<unsigned char>(bytes[i]) << 16;
    if (i + 1 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (i + 2 < bytes.size()) n |= static_cast<unsigned char>(bytes[i + 2]);
    out += kDigits[(n >> 18) & 63];
    out += kDigits[(n >> 12) & 63];
    out += i + 1 < bytes.size() ? kDigits[(n >> 6) & 63] : '=';
    out += i + 2 < bytes.size() ? kDigits[n & 63] : '=';
  }
  return out;
}

}  // namespace

std::string live_files_folder(const char* from_environment) {
  // A folder named here but incomplete ends the search with ""; the two built-in folders are not
  // tried. An empty value counts as unset.
  if (from_environment != nullptr && *from_environment != '\0')
    return holds_reader(from_environment) ? from_environment : "";
  for (const char* folder : {DOTMENU_WEB_BUILD_DIR, DOTMENU_WEB_INSTALL_DIR}) {
    if (holds_reader(folder)) return folder;
  }
  return "";
}

std::string live_page(std::string_view page, const std::string& name, std::string_view bytes, const std::string& option) {
  // The document goes in as base64 inside a script element that is never run,
  // so that no byte of it can end the element or be read as markup.
  std::string bundle = "<script id=\"dotmenu-document\" type=\"application/octet-stream\" data-name=\"" +
                       escape_html(name) + "\" data-option=\"" + escape_html(option) + "\">" + base64(bytes) +
                       "</script>";
  std::string out(page);
  std::size_t at = out.find(kBundleMark);
  // A page without the mark takes the bundle just ahead of its last script element, or at its very
  // end when it has none.
  if (at == std::string::npos) {
    at = out.rfind("<script");
    if (at == std::string::npos) at = out.size();
    out.insert(at, bundle + "\n");
  } else {
    out.replace(at, kBundleMark.size(), bundle);
  }
  return out;
}

std::string write_live_site(SiteDir& site, const std::string& folder, const std::string& name,
                            std::string_view bytes, const std::string& option) {
  for (const std::string& f : kLiveFiles) {
    std::string content;
    if (!read_whole(folder + "/" + f, content)) return "cannot read the web edition's " + f + " in " + folder;
    // Only the page is changed; the other files go in as they were read.
    if (f == kLiveFiles.front()) content = live_page(content, name, bytes, option);
    if (std::string why = site.add(f, content); !why.empty()) return why;
  }
  return "";
}

// `words` must hold at least DOCUMENT and DIR, as both are indexed unchecked; main() refuses a
// shorter command line first.
int publish_live(const std::vector<std::string>& words, bool replace) {
  std::string folder = live_files_folder(std::getenv("DOTMENU_WEB_DIR"));
  if (folder.empty())
    return fail("--live needs the web edition's reader, which is not built here: run make web (and make install to install it)");
  const std::string& dir = words[1];
  if (dir.empty()) return fail("the directory name is empty");
  std::string option = words.size() > 2 ? words[2] : "";
  // The browser starts on the document as dotmenu does; where it would
  // stop at once, so does the site, with dotmenu's words.
  ScreenConsole console;
  Browser browser(console);
  std::vector<std::string> args = {"dotmenu-html", words[0]};
  // An empty OPTION is left out, so the browser starts as if none had been given.
  if (!option.empty()) args.push_back(option);
  RunEnd started = start_from_command_line(browser, args);
  if (started.ending == Ending::kExited) {
    std::string said = show(console.since_wait()) + "\n";
    std::fwrite(said.data(), 1, said.size(), stderr);
    return started.status;
  }
  // The author's warnings, from one walk over the document as it was loaded.
  CodeIndex codes(browser.document);
  Walk walk(browser.document, codes, browser.utf8);
  std::string checked = check_text(words[0], CheckResult{check_walk(walk, CheckOptions{}), {}});
  std::fwrite(checked.data(), 1, checked.size(), stderr);
  std::string bytes;
  if (!read_whole(words[0], bytes)) return fail("cannot read " + show(words[0]));
  // Opened this late so that a document that does not start or cannot be read returns before DIR
  // is touched.
  SiteDir site;
  if (std::string why = site.open(dir, replace, show); !why.empty()) return fail(why);
  if (std::string why = write_live_site(site, folder, base_name(words[0]), bytes, option); !why.empty()) return fail(why);
  std::string notice;
  if (std::string why = site.finish(&notice); !why.empty()) return fail(why);
  // The site is already finished here: the notice is printed, and the status stays 0.
  if (!notice.empty()) fail(notice);
  return 0;
}

}  // namespace dotmenu
