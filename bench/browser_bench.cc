// Benchmarks of the browser's scans, its display and a whole walk, over
// generated documents of the largest size that loads (63,999 bytes).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "bench_console.h"
#include "browser/display.h"
#include "browser/driver.h"
#include "browser/document.h"
#include "browser/navigation.h"
#include "browser/scan.h"
#include "support/generated_document.h"
#include "support/plain_scans.h"

namespace dotmenu {
namespace {

constexpr std::size_t kLargest = kDocumentSpace - 1;

// The fastest of the repetitions (with --benchmark_repetitions): on a shared
// machine the other programs only ever add time, so the ratio of two minima
// is the steadiest comparison of two scans.
double fastest(const std::vector<double>& times) { return *std::min_element(times.begin(), times.end()); }

const GeneratedDocument& menu() {
  static const GeneratedDocument doc = generate_document(kLargest);
  return doc;
}

// A browser over the generated menu document whose search key names `code`.
struct MenuBrowser {
  explicit MenuBrowser(const std::string& code, bool render = false) : console("", render), b(console) {
    start_from_bytes(b, menu().text);
    std::memcpy(b.search_key.data() + 2, code.data(), 5);
  }
  BenchConsole console;
  Browser b;
};

// The search that finds the end marker over the same bytes: the floor for
// any scan that looks at every byte.
void BM_MemchrSameBytes(benchmark::State& state) {
  DocumentBytes doc = make_document(menu().text);
  for (auto _ : state) {
    const void* end = std::memchr(doc.data(), kEndMarker, doc.size());
    benchmark::DoNotOptimize(end);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargest));
}
BENCHMARK(BM_MemchrSameBytes)->ComputeStatistics("min", fastest);

// The check at every start of whether the document is UTF-8: over all its
// bytes up to the end marker, which in the generated document are ASCII.
void BM_Utf8CheckAtStart(benchmark::State& state) {
  DocumentBytes doc = make_document(menu().text);
  for (auto _ : state) benchmark::DoNotOptimize(is_utf8_document(doc.data(), doc.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargest));
}
BENCHMARK(BM_Utf8CheckAtStart)->ComputeStatistics("min", fastest);

void BM_FindBlockMissing(benchmark::State& state) {
  MenuBrowser m("amiss");
  for (auto _ : state) {
    find_block(m.b);
    benchmark::DoNotOptimize(m.b.code_missing);
  }
  if (m.b.code_missing != 1) state.SkipWithError("the missing code was found");
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargest));
}
BENCHMARK(BM_FindBlockMissing)->ComputeStatistics("min", fastest);

void BM_FindBlockAtEnd(benchmark::State& state) {
  MenuBrowser m(menu().blocks.back().code);
  for (auto _ : state) {
    find_block(m.b);
    benchmark::DoNotOptimize(m.b.text_pos);
  }
  if (m.b.code_missing != 0) state.SkipWithError("the last block was not found");
  state.counters["found_at"] = static_cast<double>(m.b.text_pos);
}
BENCHMARK(BM_FindBlockAtEnd)->ComputeStatistics("min", fastest);

void BM_FindBlockMissingByteLoop(benchmark::State& state) {
  MenuBrowser m("amiss");
  for (auto _ : state) {
    plain::find_block(m.b);  // the byte-by-byte search the fast one replaced
    benchmark::DoNotOptimize(m.b.code_missing);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargest));
}
BENCHMARK(BM_FindBlockMissingByteLoop)->ComputeStatistics("min", fastest);

// The search under every scan at each width, over the whole document: it
// stops at every dot line, as a search for a missing code need not.
void BM_DotLineSearch(benchmark::State& state) {
  auto width = static_cast<ScanWidth>(state.range(0));
  if (!scan_runs_here(width)) {
    state.SkipWithError("this processor cannot run this width");
    return;
  }
  DocumentBytes doc = make_document(menu().text);
  for (auto _ : state) {
    std::size_t p = 0;
    while (doc[p = next_dot_line_or_end(doc, p, "\n.", width)] != kEndMarker) ++p;
    benchmark::DoNotOptimize(p);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kLargest));
}
BENCHMARK(BM_DotLineSearch)
    ->ComputeStatistics("min", fastest)
    ->ArgName("width")
    ->Arg(static_cast<int>(ScanWidth::kByte))
    ->Arg(static_cast<int>(ScanWidth::kSse2))
    ->Arg(static_cast<int>(ScanWidth::kAvx2));

// Where the display leaves `text_pos` in the block halfway through the
// document: on the line feed that opens its choice line.
std::size_t middle_choice_line() {
  const GeneratedBlock& block = menu().blocks[menu().blocks.size() / 2];
  std::size_t header = menu().text.find("\n." + block.code);
  return menu().text.find("\n.y", header);
}

void BM_StepDown(benchmark::State& state) {
  MenuBrowser m("aaaaa");
  std::size_t choice = middle_choice_line();
  for (auto _ : state) {
    m.b.text_pos = choice;
    step_down(m.b, 'b');
    benchmark::DoNotOptimize(m.b.search_key);
  }
}
BENCHMARK(BM_StepDown);

void BM_StepUp(benchmark::State& state) {
  MenuBrowser m("aaaaa");
  std::size_t choice = middle_choice_line();
  for (auto _ : state) {
    m.b.text_pos = choice;
    step_up(m.b);
    benchmark::DoNotOptimize(m.b.search_key);
  }
}
BENCHMARK(BM_StepUp);

// show_block of a 200-line block, all its pages, each continue prompt
// answered at once; the output dropped (0) or rendered, then dropped (1).
void BM_ShowBlock200Lines(benchmark::State& state) {
  bool render = state.range(0) == 1;
  BenchConsole console("", render);
  Browser b(console);
  start_from_bytes(b, generate_long_block(200));
  find_block(b);
  std::size_t text = b.text_pos + 7;
  for (auto _ : state) {
    b.text_pos = text;
    show_block(b);
    benchmark::DoNotOptimize(b.text_pos);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * (b.text_pos - text)));
  state.counters["rendered_per_show"] =
      static_cast<double>(console.rendered()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ShowBlock200Lines)->ArgName("rendered")->Arg(0)->Arg(1);

// 1,000 keys of a walk up and down the generated 63,999-byte menu document,
// through the whole browse loop: search, display, prompt and step per key.
void BM_Walk1000Keys(benchmark::State& state) {
  bool render = state.range(0) == 1;
  std::string keys = generate_walk(menu(), 1000);
  DocumentBytes doc = make_document(menu().text);
  for (auto _ : state) {
    state.PauseTiming();
    BenchConsole console(keys, render);
    Browser b(console);
    start_from_document(b, doc);
    state.ResumeTiming();
    if (browse(b).status != 0) state.SkipWithError("the walk did not end at the end of its keys");
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * 1000));
}
BENCHMARK(BM_Walk1000Keys)->ArgName("rendered")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace dotmenu

BENCHMARK_MAIN();
