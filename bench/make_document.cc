// make_document: writes the generated menu document that the benchmarks
// use, of SIZE bytes (63,999 when not given), to FILE.
//
//   make_document FILE [SIZE]
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "generated_document.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_document FILE [SIZE]\n");
    return 2;
  }
  std::size_t size = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 63999;
  std::string text = dotmenu::generate_document(size).text;
  std::ofstream out(argv[1], std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out ? 0 : 1;
}
