/*
 * Builds repeatable text and keys, with random choices drawn from generators that have fixed
 * seeds. The block list of generate_document doubles as its work queue: writing a block queues its
 * children, whose codes embed the stem on their parent's choice line. generate_walk follows the
 * indexes in that list to pick keys that match the text.
 */
#include "support/generated_document.h"

#include <random>

namespace dotmenu {

namespace {

constexpr const char* kWords[] = {"the",  "menu",  "of",    "screens", "a",     "choice", "leads",  "down",
                                  "to",   "block", "text",  "line",    "and",   "up",     "reads",  "one",
                                  "page", "at",    "time",  "key",     "types", "level",  "sector", "files."};
constexpr std::size_t kLineWidth = 64;
constexpr int kChildrenPerBlock = 3;
// Stem letters: a stem of these is never "aaa", so no child's code is the top block's.
constexpr char kStemLetters[] = "bcdefghijklmnopqrstuvwx";

// Writes index as three base-23 digits, the last one changing fastest: 0 gives "bbb", 1 "bbc", 23
// "bcb". Stems repeat from index 12167 (23 cubed).
std::string stem_of(int index) {
  std::string stem(3, 'b');
  constexpr int kBase = sizeof kStemLetters - 1;
  for (int i = 2; i >= 0; --i, index /= kBase) stem[i] = kStemLetters[index % kBase];
  return stem;
}

// Stops at the first word that reaches 64 bytes, so a line has 64 to 71 bytes before its CR LF.
std::string text_line(std::mt19937& rng) {
  std::string line;
  while (line.size() < kLineWidth) {
    line += kWords[rng() % (sizeof kWords / sizeof kWords[0])];
    line += ' ';
  }
  return line + "\r\n";
}

std::string block_text(const GeneratedBlock& block, int index, const std::string& parent_code, std::mt19937& rng) {
  std::string text = "." + block.code + " Block " + std::to_string(index) + "\r\n";
  int lines = 8 + static_cast<int>(rng() % 7);
  for (int i = 0; i < lines; ++i) text += text_line(rng);
  text += ".y" + stem_of(index) + "\r\n";
  text += ".z" + (block.parent < 0 ? std::string("zz") : parent_code) + "\r\n";
  return text;
}

}  // namespace

GeneratedDocument generate_document(std::size_t size) {
  std::mt19937 rng(63999);
  GeneratedDocument doc;
  // Gives the top block's dot a line feed before it, as every later header has.
  doc.text = "\r\n";
  doc.blocks.push_back({"aaaaa", -1, {}});
  // Breadth first: block i's children are appended as its text is written.
  for (std::size_t i = 0; i < doc.blocks.size(); ++i) {
    GeneratedBlock& block = doc.blocks[i];
    std::string parent_code = block.parent < 0 ? "" : doc.blocks[block.parent].code;
    std::string text = block_text(block, static_cast<int>(i), parent_code, rng);
    if (doc.text.size() + text.size() > size) {
      // Drops this block and all those queued behind it, so the list holds just the blocks
      // written.
      doc.blocks.resize(i);
      break;
    }
    doc.text += text;
    for (int k = 0; k < kChildrenPerBlock; ++k) {
      std::string code(1, 'a');
      code += stem_of(static_cast<int>(i));
      code += static_cast<char>('a' + k);
      // Taken before the push_back, the size is the new child's index. The push_back may move the
      // list, so the reference `block` must not be used from there on.
      doc.blocks[i].children.push_back(static_cast<int>(doc.blocks.size()));
      doc.blocks.push_back({code, static_cast<int>(i), {}});
    }
  }
  // Children that did not fit are not in the document.
  for (GeneratedBlock& block : doc.blocks) {
    std::erase_if(block.children, [&](int child) { return child >= static_cast<int>(doc.blocks.size()); });
  }
  while (doc.text.size() < size) {
    std::string line = text_line(rng);
    doc.text += line.substr(0, std::min(line.size(), size - doc.text.size()));
  }
  return doc;
}

std::string generate_distinct_dot_lines(std::size_t size, bool blocks) {
  constexpr char kCodeLetters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZbcdefghijklmnopqrstuvwxyz";
  constexpr std::size_t kBase = sizeof kCodeLetters - 1;
  std::string text = "\r\n.aaaaa Top\r\n.ytop\r\n.zzz\r\n";
  for (std::size_t i = 0;; ++i) {
    std::string code;
    // Lowest digit first in base 61: i = 1 gives "1000", i = 61 gives "0100".
    for (std::size_t n = i, k = 0; k < 4; ++k, n /= kBase) code += kCodeLetters[n % kBase];
    std::string lines = ".b" + code + "\r\n";
    if (blocks) lines += ".y" + code.substr(0, 3) + "\r\n.zc" + code + "\r\n";
    if (text.size() + lines.size() > size) break;
    text += lines;
  }
  // The min keeps the unsigned subtraction from wrapping when the text is already longer than
  // size.
  return text + std::string(size - std::min(size, text.size()), 'x');
}

std::string generate_long_block(int lines) {
  std::mt19937 rng(200);
  std::string text = "\r\n.aaaaa A long block\r\n";
  for (int i = 0; i < lines; ++i) text += text_line(rng);
  return text + ".ylon\r\n.zzz\r\n";
}

std::string generate_walk(const GeneratedDocument& doc, int count) {
  std::mt19937 rng(1000);
  std::string keys;
  int at = 0;
  while (static_cast<int>(keys.size()) < count) {
    const GeneratedBlock& block = doc.blocks[at];
    // A block without children must go up; one with children does so about one time in three.
    bool up = block.parent >= 0 && (block.children.empty() || rng() % 3 == 0);
    if (up) {
      keys += 'z';
      at = block.parent;
    } else {
      // The top block needs at least one child, or this divides by zero. Trimming removes only the
      // highest indexes, so children[k] still has the code ending in 'a' + k.
      int k = static_cast<int>(rng() % block.children.size());
      keys += static_cast<char>('a' + k);
      at = block.children[k];
    }
  }
  return keys;
}

}  // namespace dotmenu
