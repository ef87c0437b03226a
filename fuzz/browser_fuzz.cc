// Fuzz target: the whole browser over an in-memory document and a string of
// keys, on a recording console. The input is the document, then the line
// kKeysLine, then one flag byte ('c': the code display starts on) and the
// keys; without that line it is all document and there are no keys. Every
// run ends: the keys are capped, and their end ends the program as Escape does.
//
// Beyond the sanitizers it checks that the program ends with status 0 or 2,
// that a status 2 comes with one of the browser's error lines, that
// `text_pos` stays inside the document, that no run writes on and on without
// reading a key, and that what the screen gets holds no raw control.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "browser/driver.h"
#include "text/render.h"
#include "fuzz/fault.h"
#include "support/screen_check.h"
#include "support/recording_console.h"

namespace dotmenu {
namespace {

constexpr std::string_view kKeysLine = "\n--keys--\n";
// Enough keys for any walk of a small document; each may show a whole
// screen, and checking those screens is most of the time a run takes.
constexpr std::size_t kMaxKeys = 64;
// The browser shows at most two blocks (a recovery, then the block it leads
// to) and a few texts between two key reads.
constexpr std::size_t kFixedOutputPerKey = 4096;

// The endings of every fatal error the browse loop can reach, as written.
constexpr std::string_view kBrowseErrors[] = {
    "error: cant find code \n.zzz",
    "error: cant find .y code ",
    "error: cant find code \n.aaaaa",
};

struct FuzzCase {
  std::string_view doc;
  std::string_view keys;
  int show_code = 0;
};

FuzzCase split_input(std::string_view input) {
  FuzzCase c;
  std::size_t at = input.find(kKeysLine);
  c.doc = input.substr(0, at);
  if (at == std::string_view::npos) return c;
  std::string_view rest = input.substr(at + kKeysLine.size());
  if (rest.empty()) return c;
  c.show_code = rest[0] == 'c' ? 1 : 0;
  c.keys = rest.substr(1, kMaxKeys);
  return c;
}

// A recording console that stops a run which keeps writing without reading
// a key: the browse loop would then never end on a real terminal either.
class CappedConsole : public RecordingConsole {
 public:
  CappedConsole(std::string keys, std::size_t doc_size)
      : RecordingConsole(std::move(keys)), limit_(2 * doc_size + kFixedOutputPerKey) {}

  void put_char(unsigned char c) override {
    if (key_reads != reads_seen_) {
      reads_seen_ = key_reads;
      mark_ = output.size();
    }
    if (output.size() - mark_ > limit_) report_fault("output without a key read", output, mark_);
    RecordingConsole::put_char(c);
  }

 private:
  std::size_t limit_;       // bytes allowed between two key reads
  int reads_seen_ = 0;      // key reads when `mark_` was taken
  std::size_t mark_ = 0;    // output size at the last key read
};

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

void check_run(const Browser& b, const CappedConsole& console, int status) {
  if (status != 0 && status != 2) report_fault("exit status neither 0 nor 2", console.output, 0);
  // After a search that found nothing, `text_pos` has no meaning until the recovery restores it.
  if (b.code_missing == 0 && b.text_pos >= b.document.size()) {
    report_fault("text_pos outside the document", console.output, 0);
  }
  if (status == 2) {
    bool known = false;
    for (std::string_view e : kBrowseErrors) known = known || ends_with(console.output, e);
    if (!known) report_fault("status 2 without an error line", console.output, console.output.size());
  }
  Renderer renderer;
  renderer.set_utf8(console.utf8_text);
  std::string screen;
  for (char c : console.output) renderer.feed(static_cast<unsigned char>(c), screen);
  renderer.flush(screen);
  std::size_t at = find_raw_control(screen);
  if (at != kScreenSafe) report_fault("raw control on the screen", screen, at);
}

}  // namespace
}  // namespace dotmenu

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace dotmenu;
  FuzzCase c = split_input(std::string_view(reinterpret_cast<const char*>(data), size));
  CappedConsole console(std::string(c.keys), c.doc.size());
  Browser b(console);
  start_from_bytes(b, c.doc, c.show_code);
  check_run(b, console, browse(b).status);
  return 0;
}
