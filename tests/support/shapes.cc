#include "support/shapes.h"

#include <algorithm>
#include <functional>
#include <random>

#include "support/generated_document.h"

namespace dotmenu {

namespace {

constexpr char kEol[] = "\r\n";
constexpr char kTextLine[] = "the menu of screens leads down to a block of text, one page at a time";
constexpr char kLetters[] = "bcdefghijklmnopqrstuvwx";
constexpr std::size_t kBase = sizeof kLetters - 1;

// `width` letters that number `index`: distinct for every index below kBase^width.
std::string letters(std::size_t index, std::size_t width) {
  std::string s(width, kLetters[0]);
  for (std::size_t i = width; i-- > 0; index /= kBase) s[i] = kLetters[index % kBase];
  return s;
}

// A child's code under `stem` for `key`, and a code of block `index` that nothing selects.
std::string child(const std::string& stem, char key) { return "a" + stem + key; }
std::string loose(std::size_t index) { return "b" + letters(index, 4); }

struct Lines {
  std::string text;
  void header(const std::string& code, const std::string& title = "") {
    text += "." + code + (title.empty() ? "" : " " + title) + kEol;
  }
  void line(const std::string& s) { text += s + kEol; }
  void lines(int n) {
    for (int i = 0; i < n; ++i) line(kTextLine);
  }
  void choice(const std::string& stem) { text += ".y" + stem + kEol; }
  void up(const std::string& code) { text += ".z" + code + kEol; }
};

// Appends the blocks `block(i, lines)` makes for i = 0, 1, ... while they
// fit in `size` (and `more(i)`), then text lines up to exactly `size` bytes.
std::string fill(std::size_t size, const std::function<void(std::size_t, Lines&)>& block,
                 const std::function<bool(std::size_t)>& more = [](std::size_t) { return true; }) {
  Lines doc;
  doc.text = kEol;
  for (std::size_t i = 0; more(i); ++i) {
    Lines next;
    block(i, next);
    if (doc.text.size() + next.text.size() > size) break;
    doc.text += next.text;
  }
  while (doc.text.size() < size) {
    std::string line = std::string(kTextLine) + kEol;
    doc.text += line.substr(0, std::min(line.size(), size - doc.text.size()));
  }
  doc.text.resize(size);
  return doc.text;
}

// A tree, three children a block, breadth first: block i's parent is (i - 1) / 3.
std::string tree_code(std::size_t i) { return i == 0 ? "aaaaa" : child(letters((i - 1) / 3, 3), "abc"[(i - 1) % 3]); }
std::string tree_parent(std::size_t i) { return i == 0 ? "zz" : tree_code((i - 1) / 3); }

void no_up(std::size_t i, Lines& l) {
  l.header(tree_code(i), "Block");
  l.lines(2);
  l.choice(letters(i, 3));
}

void no_choice(std::size_t i, Lines& l) {
  l.header(i == 0 ? "aaaaa" : loose(i), "Block");
  l.lines(2);
  l.up(i == 0 ? "zz" : "aaaaa");
}

void chain(std::size_t i, Lines& l) {
  l.header(i == 0 ? "aaaaa" : child(letters(i - 1, 3), 'a'));
  l.choice(letters(i, 3));
  l.up(i == 0 ? "zz" : i == 1 ? "aaaaa" : child(letters(i - 2, 3), 'a'));
}

// The top block's stem is every block's: each block's keys lead to the same children.
void shared(std::size_t i, Lines& l) {
  constexpr std::size_t kChildren = 20;
  l.header(i == 0 ? "aaaaa" : i <= kChildren ? child("shr", kLetters[i - 1]) : loose(i), "Block");
  l.line(kTextLine);
  l.choice("shr");
  l.up(i == 0 ? "zz" : "aaaaa");
}

// The top block has ninety children, each with the top block's stem and a long text.
std::string hub(std::size_t size) {
  constexpr std::size_t kChildren = 90;
  int lines = static_cast<int>(size / kChildren / (sizeof kTextLine + 1));
  auto block = [&](std::size_t i, Lines& l) {
    l.header(i == 0 ? "aaaaa" : child("hub", static_cast<char>('#' + i)), "Hub");
    l.lines(i == 0 ? 1 : std::max(0, lines - 4));
    l.choice("hub");
    l.up(i == 0 ? "zz" : "aaaaa");
  };
  return fill(size, block, [](std::size_t i) { return i <= kChildren; });
}

void missing_up(std::size_t i, Lines& l) {
  l.header(tree_code(i), "Block");
  l.lines(2);
  l.choice(letters(i, 3));
  l.up(i == 0 ? "zz" : "m" + letters(i, 4));
}

// Every line a dot line: header lines, choice lines and up lines of every kind.
void dots(std::size_t i, Lines& l) {
  switch (i % 4) {
    case 0:
      return l.header(loose(i));
    case 1:
      return l.choice(letters(i, 3));
    case 2:
      return l.up(loose(i - 2));
    default:
      return l.header("y" + letters(i, 4));
  }
}

void wide(std::size_t i, Lines& l) {
  l.header(tree_code(i), "Block");
  for (int n = 0; n < 3; ++n) l.line(std::string(kTextLine) + " " + kTextLine);
  l.choice(letters(i, 3));
  l.up(tree_parent(i));
}

// One block whose text fills the document.
std::string long_block(std::size_t size) {
  int lines = static_cast<int>(size / (sizeof kTextLine + 1)) - 1;
  auto block = [&](std::size_t, Lines& l) {
    l.header("aaaaa", "A long block");
    l.lines(std::max(0, lines));
    l.choice("lon");
    l.up("zz");
  };
  return fill(size, block, [](std::size_t i) { return i == 0; });
}

}  // namespace

const std::vector<std::string>& shape_names() {
  static const std::vector<std::string> names = {"menu",   "no-up", "no-choice", "chain", "shared", "hub",
                                                 "missing-up", "dots", "reports", "wide", "long"};
  return names;
}

std::string generate_shape(std::string_view name, std::size_t size) {
  if (name == "menu") return generate_document(size).text;
  if (name == "no-up") return fill(size, no_up);
  if (name == "no-choice") return fill(size, no_choice);
  if (name == "chain") return fill(size, chain);
  if (name == "shared") return fill(size, shared);
  if (name == "hub") return hub(size);
  if (name == "missing-up") return fill(size, missing_up);
  if (name == "dots") return fill(size, dots);
  if (name == "reports") return generate_distinct_dot_lines(size, true);
  if (name == "wide") return fill(size, wide);
  if (name == "long") return long_block(size);
  return "";
}

namespace {

// One random line: mostly dot lines whose codes are made of "a", "b" and "y" or "z".
std::string random_line(std::mt19937& rng) {
  static const char* const kPieces[] = {"a", "b", "ab", "ba", "aa", "y", "z", "zz", "", " ", "\t", "?", "\\"};
  auto piece = [&] { return std::string(kPieces[rng() % (sizeof kPieces / sizeof kPieces[0])]); };
  std::string line;
  switch (rng() % 12) {
    case 0: case 1: case 2: line = ".a" + piece() + piece() + piece(); break;
    case 3: case 4: line = ".y" + piece() + piece(); break;
    case 5: case 6: line = ".z" + (rng() % 4 == 0 ? std::string("zz") : "a" + piece() + piece() + piece()); break;
    case 7: line = "." + piece() + piece(); break;
    case 8: line = ""; break;
    case 9: line = std::string(40 + rng() % 80, 'w'); break;
    case 10: line = rng() % 3 == 0 ? "caf\xC3\xA9 a " + piece() : "(" + piece() + ") " + piece(); break;
    default: line = kTextLine; break;
  }
  if (rng() % 200 == 0) line += '\x1A';
  return line + (rng() % 6 == 0 ? "\n" : "\r\n");
}

}  // namespace

std::string generate_random_document(std::uint32_t seed, std::size_t size) {
  std::mt19937 rng(seed);
  std::string text = rng() % 4 == 0 ? "" : kEol;
  // One document in three is mostly text and empty lines, so that blocks run over many pages.
  bool sparse = seed % 3 == 0;
  while (text.size() < size) {
    if (sparse && rng() % 16 != 0) {
      text += rng() % 3 == 0 ? "" : "text";
      text += rng() % 5 == 0 ? "\n" : "\r\n";
    } else {
      text += random_line(rng);
    }
  }
  text.resize(size);
  return text;
}

}  // namespace dotmenu
