// The server's speed and memory on the largest documents that load, 63,999
// bytes each, of every shape the walk's figures use: the plain menu
// document, small blocks of three keys each (the most blocks to walk),
// blocks without up lines or choice lines, deep chains, shared stems, and
// documents full of reports. An open and every change publish diagnostics
// within 50 ms, every other request answers within 20 ms (95th
// percentiles), a document takes at most 32 MB and ten of them 64 MB; the
// renames and references of the dense document take at most four times a
// hover on a header. bench/lsp_timing.py gives the figures in full.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "lsp/lsp_client.h"
#include "support/generated_document.h"
#include "support/sanitizers.h"
#include "support/shapes.h"

namespace dotmenu {
namespace {

constexpr std::size_t kSize = 63999;
constexpr double kChangeBudgetMs = 50;
constexpr double kRequestBudgetMs = 20;
constexpr long kMaxRssKib = 32 * 1024;
constexpr long kMaxRssOfTenKib = 64 * 1024;
constexpr double kMostTimesAHover = 4;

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

// Thousands of blocks of two lines, each without an up line and each header
// ending in a bare line feed before its choice line, so that nearly every
// line draws a report.
std::string bare_feed_document() {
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

struct Document {
  std::string name;
  std::string text;
};

// Every shape, each 63,999 bytes.
std::vector<Document> documents() {
  std::vector<Document> out = {{"dense", dense_document()},
                               {"bare line feeds", bare_feed_document()},
                               {"headers", generate_distinct_dot_lines(kSize, false)},
                               {"blocks", generate_distinct_dot_lines(kSize, true)}};
  for (const std::string& shape : shape_names()) out.push_back({shape, generate_shape(shape, kSize)});
  return out;
}

// From the write of a request to the arrival of the last message `step`
// reads (its answer, or the diagnostics of a change), before it is parsed.
template <typename Step>
double timed(LspClient& client, Step&& step) {
  auto start = std::chrono::steady_clock::now();
  step();
  return std::chrono::duration<double, std::milli>(client.arrived() - start).count();
}

double percentile(std::vector<double> times, int p) {
  std::sort(times.begin(), times.end());
  return times.empty() ? 0 : times[(times.size() - 1) * p / 100];
}

// The first, middle and last line (numbered from 0) of each kind: header
// lines, choice lines, up lines and other text.
std::vector<std::size_t> sample_lines(const std::string& text) {
  std::vector<std::vector<std::size_t>> kinds(4);
  std::size_t line = 0;
  for (std::size_t from = 0; from < text.size(); ++line) {
    std::size_t feed = std::min(text.find('\n', from), text.size());
    std::string_view l(text.data() + from, feed - from);
    int kind = l.starts_with(".y") ? 1 : l.starts_with(".z") ? 2 : l.starts_with(".") ? 0 : 3;
    kinds[kind].push_back(line);
    from = feed + 1;
  }
  std::vector<std::size_t> out;
  for (const auto& k : kinds) {
    if (!k.empty()) out.insert(out.end(), {k.front(), k[k.size() / 2], k.back()});
  }
  return out;
}

struct Timings {
  std::vector<double> changes;   // the open and each change, to their diagnostics
  std::vector<double> requests;  // every other request
};

Json whole_document(const std::string& uri) {
  return {{"textDocument", {{"uri", uri}}},
          {"range", {{"start", {{"line", 0}, {"character", 0}}}, {"end", {{"line", 99999}, {"character", 0}}}}}};
}

void time_requests(LspClient& client, const Document& doc, const std::string& uri, Timings& t) {
  for (const char* method : {"textDocument/documentSymbol", "textDocument/foldingRange", "textDocument/codeAction",
                             "textDocument/semanticTokens/full", "textDocument/inlayHint"}) {
    for (int i = 0; i < 3; ++i) t.requests.push_back(timed(client, [&] { client.call(method, whole_document(uri)); }));
  }
  t.requests.push_back(timed(client, [&] { client.call("workspace/symbol", {{"query", "a"}}); }));
  for (std::size_t line : sample_lines(doc.text)) {
    for (const char* method : {"textDocument/definition", "textDocument/references", "textDocument/hover",
                               "textDocument/completion", "textDocument/prepareRename", "textDocument/rename",
                               "textDocument/documentHighlight"}) {
      Json params = {{"textDocument", {{"uri", uri}}},
                     {"position", {{"line", line}, {"character", 3}}},
                     {"context", {{"includeDeclaration", true}}},
                     {"newName", "qqq"}};
      t.requests.push_back(timed(client, [&] { EXPECT_FALSE(client.call(method, params).contains("missing")); }));
    }
  }
}

void time_changes(LspClient& client, const std::string& uri, Timings& t) {
  for (int v = 2; v < 12; ++v) {
    Json change = {
        {"range", {{"start", {{"line", 2}, {"character", 0}}}, {"end", {{"line", 2}, {"character", v % 2}}}}},
        {"text", v % 2 == 0 ? "x" : ""}};
    t.changes.push_back(timed(client, [&] {
      client.notify("textDocument/didChange",
                    {{"textDocument", {{"uri", uri}, {"version", v}}}, {"contentChanges", {change}}});
      client.diagnostics();
    }));
  }
}

TEST(LspSpeed, EveryShapeAnswersWithinBudgetAndMemoryWithinLimit) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer slows every step and takes memory of its own";
  for (const Document& doc : documents()) {
    SCOPED_TRACE(doc.name);
    ASSERT_EQ(doc.text.size(), kSize);
    const std::string uri = "file:///tmp/speed.txt";
    LspClient client;
    client.start(true);
    Timings t;
    t.changes.push_back(timed(client, [&] { client.open(uri, doc.text); }));
    time_requests(client, doc, uri, t);
    time_changes(client, uri, t);
    EXPECT_LE(percentile(t.changes, 95), kChangeBudgetMs) << "slowest " << percentile(t.changes, 100) << " ms";
    EXPECT_LE(percentile(t.requests, 95), kRequestBudgetMs) << "slowest " << percentile(t.requests, 100) << " ms";
    long rss = client.peak_rss_kib();
    EXPECT_GT(rss, 0);
    EXPECT_LE(rss, kMaxRssKib);
    client.call("shutdown", nullptr);
    client.notify("exit", nullptr);
    EXPECT_EQ(client.finish(), 0);
  }
}

TEST(LspSpeed, TenDocumentsOpenWithinTheMemoryLimit) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer takes memory of its own";
  for (const Document& doc : {Document{"dense", dense_document()}, Document{"reports", generate_shape("reports", kSize)}}) {
    SCOPED_TRACE(doc.name);
    LspClient client;
    client.start(true);
    for (int i = 0; i < 10; ++i) client.open("file:///tmp/ten-" + std::to_string(i) + ".txt", doc.text);
    EXPECT_LE(client.peak_rss_kib(), kMaxRssOfTenKib);
  }
}

// The median of `count` tries of `request`, in milliseconds.
template <typename Request>
double median_of(LspClient& client, int count, Request&& request) {
  std::vector<double> times;
  for (int i = 0; i < count; ++i) times.push_back(timed(client, request));
  return percentile(times, 50);
}

TEST(LspSpeed, RenamesAndReferencesTakeAtMostFourHoversOnTheDenseDocument) {
  if (kAddressSanitizer) GTEST_SKIP() << "AddressSanitizer slows every step";
  const std::string uri = "file:///tmp/dense.txt";
  LspClient client;
  client.start(true);
  client.open(uri, dense_document());
  // Line 3001 is a header line in the middle of the document.
  auto at = [&](Json more) {
    more["textDocument"] = {{"uri", uri}};
    more["position"] = {{"line", 3001}, {"character", 3}};
    return more;
  };
  double hover = median_of(client, 31, [&] { client.call("textDocument/hover", at({})); });
  // The block's key renamed: its header, its parent's row and the up lines of its children change.
  std::string code = client.call("textDocument/prepareRename", at({}))["result"]["placeholder"];
  const std::pair<const char*, Json> requests[] = {
      {"textDocument/references", {{"context", {{"includeDeclaration", true}}}}},
      {"textDocument/prepareRename", Json::object()},
      {"textDocument/rename", {{"newName", code.substr(0, 4) + "q"}}},
  };
  for (const auto& r : requests) {
    SCOPED_TRACE(r.first);
    double ms = median_of(client, 31, [&] { EXPECT_TRUE(client.call(r.first, at(r.second)).contains("result")); });
    EXPECT_LE(ms, kMostTimesAHover * hover) << ms << " ms against a hover's " << hover << " ms";
  }
}

}  // namespace
}  // namespace dotmenu
