// make_document: writes a generated document of SIZE bytes (63,999 when not
// given) to FILE: the menu document that the benchmarks use; with KIND
// "headers" or "blocks" one of dot lines that each hold a code of their own;
// with KIND one of the shapes of bench/shapes.h, that shape; with KIND
// "random:SEED" a random document.
//
//   make_document FILE [SIZE [menu | headers | blocks | SHAPE | random:SEED]]
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/generated_document.h"
#include "support/shapes.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_document FILE [SIZE [menu | headers | blocks | SHAPE | random:SEED]]\n");
    return 2;
  }
  std::size_t size = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 63999;
  std::string kind = argc > 3 ? argv[3] : "menu";
  std::string text;
  if (kind == "headers" || kind == "blocks") {
    text = dotmenu::generate_distinct_dot_lines(size, kind == "blocks");
  } else if (kind.rfind("random:", 0) == 0) {
    auto seed = static_cast<std::uint32_t>(std::strtoul(kind.c_str() + 7, nullptr, 10));
    text = dotmenu::generate_random_document(seed, size);
  } else if (text = dotmenu::generate_shape(kind, size); text.empty() && size > 0) {
    std::fprintf(stderr, "make_document: unknown kind %s\n", kind.c_str());
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out ? 0 : 1;
}
