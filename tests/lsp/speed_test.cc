// The server's speed and memory on the largest document that loads: 63,999
// bytes of small blocks, three keys each, the shape that gives it the most
// blocks to walk; and on one of as many reports as such a document holds.
// bench/lsp_timing.py gives the figures in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "lsp/lsp_client.h"
#include "support/sanitizers.h"

namespace dotmenu {
namespace {

constexpr std::size_t kSize = 63999;
constexpr double kBudgetMs = 100;
constexpr long kMaxRssKib = 32 * 1024;

// Block i has the children 3i+1 to 3i+3, keyed a, b and c, and each block
// is six lines; the rest of the bytes are text after the last up line.
std::string dense_document() {
  const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZbcdefghijklmnopqrstuvw";
  std::size_t n = digits.size();
  auto stem = [&](std::size_t i) { return std::string{digits[i / n / n % n], digits[i / n % n], digits[i % n]}; };
  std::vector<std::string> codes = {"aaaaa"};
  std::vector<std::size_t> parents = {0};
  std::string text = "\r\n";
  for (std::size_t i = 0;; ++i) {
    for (char k : {'a', 'b', 'c'}) {
      codes.push_back("a" + stem(i) + k);
      parents.push_back(i);
    }
    std::string up = i == 0 ? "zz" : codes[parents[i]];
    std::string block = "." + codes[i] + " Block " + std::to_string(i) + "\r\na  first\r\nb  second\r\nc  third\r\n.y" +
                        stem(i) + "\r\n.z" + up + "\r\n";
    if (text.size() + block.size() > kSize) break;
    text += block;
  }
  return text + std::string(kSize - text.size(), 'x');
}

TEST(LspSpeed, EveryAnswerWithinBudgetAndMemoryWithinLimit) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer slows every step and takes memory of its own";
  const std::string doc = dense_document();
  ASSERT_EQ(doc.size(), kSize);
  const std::string uri = "file:///tmp/big.txt";
  LspClient client;
  client.start(true);
  std::vector<double> times;
  auto timed = [&](auto&& step) {
    auto start = std::chrono::steady_clock::now();
    step();
    times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
  };
  timed([&] { client.open(uri, doc); });
  Json whole = {{"textDocument", {{"uri", uri}}},
                {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 99999}, {"character", 0}}}}}};
  for (const char* method : {"textDocument/documentSymbol", "textDocument/foldingRange", "textDocument/codeAction"}) {
    for (int i = 0; i < 5; ++i) timed([&] { client.call(method, whole); });
  }
  // Headers, rows, choice and up lines at the start, the middle and the end.
  for (std::size_t line : {1u, 2u, 5u, 6u, 3001u, 3002u, 3005u, 3006u, 5900u, 5903u, 5905u}) {
    for (const char* method : {"textDocument/definition", "textDocument/references", "textDocument/hover",
                               "textDocument/completion", "textDocument/prepareRename"}) {
      Json params = {{"textDocument", {{"uri", uri}}},
                     {"position", {{"line", line}, {"character", 3}}},
                     {"context", {{"includeDeclaration", true}}}};
      timed([&] { EXPECT_FALSE(client.call(method, params).contains("missing")); });
    }
  }
  for (int v = 2; v < 12; ++v) {
    Json change = {
        {"range", {{"start", {{"line", 2}, {"character", 0}}}, {"end", {{"line", 2}, {"character", v % 2}}}}},
        {"text", v % 2 == 0 ? "x" : ""}};
    timed([&] {
      client.notify("textDocument/didChange",
                    {{"textDocument", {{"uri", uri}, {"version", v}}}, {"contentChanges", {change}}});
      client.diagnostics();
    });
  }
  std::sort(times.begin(), times.end());
  double p95 = times[times.size() * 95 / 100];
  EXPECT_LE(p95, kBudgetMs) << "slowest " << times.back() << " ms";
  long rss = client.peak_rss_kib();
  EXPECT_GT(rss, 0);
  EXPECT_LE(rss, kMaxRssKib);
  client.call("shutdown", nullptr);
  client.notify("exit", nullptr);
  EXPECT_EQ(client.finish(), 0);
}

// Thousands of blocks of two lines, each without an up line and each header
// ending in a bare line feed before its choice line, so that nearly every
// line draws a report: the checker's worst, and every request of the server
// walks thousands of reports and blocks.
std::string hostile_document() {
  const std::string digits = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZbcdefghijklmnopqrstuvwxyz";
  std::string text = "\n.aaaaa Top\n";
  for (char key = 'a'; key <= 'j'; ++key) text += std::string(1, key) + "  k\n";
  text += ".ytop\n.zzz\n";
  std::size_t n = 0;
  for (char a : digits) {
    for (char b : digits) {
      for (char c : digits) {
        std::string block =
            n++ < 60 ? std::string(".atop") + a + "\n" : std::string(".a") + a + b + c + "q\n.y" + b + c + a + "\n";
        if (text.size() + block.size() > kSize) return text + std::string(kSize - text.size(), 'x');
        text += block;
      }
    }
  }
  return text;
}

double ms_since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The fastest of three tries of `request`, in milliseconds: a request is
// timed alone, and other tests running beside it on a busy machine can
// stretch one try but seldom all three.
template <typename Request>
double best_of_three(Request&& request) {
  double best = 0;
  for (int i = 0; i < 3; ++i) {
    auto start = std::chrono::steady_clock::now();
    request();
    double ms = ms_since(start);
    if (i == 0 || ms < best) best = ms;
  }
  return best;
}

TEST(LspSpeed, RequestsOnADocumentOfThousandsOfReportsStayWithinBudget) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer slows every step and takes memory of its own";
  const std::string doc = hostile_document();
  ASSERT_EQ(doc.size(), kSize);
  const std::string uri = "file:///tmp/hostile.txt";
  LspClient client;
  client.start(true);
  Json diagnostics = client.open(uri, doc)["diagnostics"];
  EXPECT_GT(diagnostics.size(), 5000u);
  Json whole = {{"textDocument", {{"uri", uri}}},
                {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 99999}, {"character", 0}}}}}};
  for (const char* method : {"textDocument/documentSymbol", "textDocument/foldingRange", "textDocument/codeAction"}) {
    SCOPED_TRACE(method);
    EXPECT_LE(best_of_three([&] { EXPECT_TRUE(client.call(method, whole).contains("result")); }), kBudgetMs);
  }
  for (std::size_t line : {1u, 2u, 13u, 14u, 200u, 201u, 5000u}) {
    for (const char* method : {"textDocument/definition", "textDocument/references", "textDocument/hover",
                               "textDocument/completion", "textDocument/prepareRename"}) {
      SCOPED_TRACE(std::string(method) + " " + std::to_string(line));
      Json params = {{"textDocument", {{"uri", uri}}},
                     {"position", {{"line", line}, {"character", 3}}},
                     {"context", {{"includeDeclaration", true}}}};
      EXPECT_LE(best_of_three([&] { EXPECT_FALSE(client.call(method, params).contains("missing")); }), kBudgetMs);
    }
  }
  EXPECT_LE(client.peak_rss_kib(), kMaxRssKib);
}

}  // namespace
}  // namespace dotmenu
