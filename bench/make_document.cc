// make_document: writes a generated document of SIZE bytes (63,999 when not
// given) to FILE: the menu document that the benchmarks use, or with KIND
// "headers" or "blocks" one of dot lines that each hold a code of their own.
//
//   make_document FILE [SIZE [menu | headers | blocks]]
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "generated_document.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: make_document FILE [SIZE [menu | headers | blocks]]\n");
    return 2;
  }
  std::size_t size = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 63999;
  std::string kind = argc > 3 ? argv[3] : "menu";
  std::string text;
  if (kind == "menu") {
    text = dotmenu::generate_document(size).text;
  } else if (kind == "headers" || kind == "blocks") {
    text = dotmenu::generate_distinct_dot_lines(size, kind == "blocks");
  } else {
    std::fprintf(stderr, "make_document: unknown kind %s\n", kind.c_str());
    return 2;
  }
  std::ofstream out(argv[1], std::ios::binary);
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return out ? 0 : 1;
}
