// make_document: writes a generated document of SIZE bytes (63,999 when not
// given) to FILE: the menu document that the benchmarks use; with KIND
// "headers" or "blocks" one of dot lines that each hold a code of their own;
// with KIND one of the shapes of bench/shapes.h, that shape; with KIND
// "random:SEED" a random document.
//
//   make_document FILE [SIZE [menu | headers | blocks | SHAPE | random:SEED]]
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/generated_document.h"
#include "support/shapes.h"

namespace {

constexpr char kUsage[] = "usage: make_document FILE [SIZE [menu | headers | blocks | SHAPE | random:SEED]]\n";

int usage(const char* why) {
  if (why != nullptr) std::fprintf(stderr, "make_document: %s\n", why);
  std::fputs(kUsage, stderr);
  return 2;
}

// SIZE: digits only, at most what a document can hold and a little more.
bool read_size(const char* word, std::size_t* size) {
  if (*word < '0' || *word > '9') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long n = std::strtoul(word, &end, 10);
  if (errno != 0 || *end != '\0' || n > (1ul << 24)) return false;
  *size = n;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  // A word that begins with "-" is no file name here: --help among them.
  if (argc < 2 || argc > 4) return usage(argc < 2 ? nullptr : "too many words");
  if (argv[1][0] == '-' || argv[1][0] == '\0') return usage(argv[1][0] == '\0' ? "the file name is empty" : nullptr);
  std::size_t size = 63999;
  if (argc > 2 && !read_size(argv[2], &size)) return usage("SIZE is a number of bytes, at most 16777216");
  std::string kind = argc > 3 ? argv[3] : "menu";
  std::string text;
  if (kind == "headers" || kind == "blocks") {
    text = dotmenu::generate_distinct_dot_lines(size, kind == "blocks");
  } else if (kind.rfind("random:", 0) == 0) {
    auto seed = static_cast<std::uint32_t>(std::strtoul(kind.c_str() + 7, nullptr, 10));
    text = dotmenu::generate_random_document(seed, size);
  } else if (text = dotmenu::generate_shape(kind, size); text.empty() && size > 0) {
    return usage(("unknown kind " + kind).c_str());
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out ? 0 : 1;
}
