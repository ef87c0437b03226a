// The wide searches of x86-64: SSE2, which every x86-64 processor has, and
// AVX2 where the processor has it, asked once at run time, so that a build
// runs on any x86-64 machine.
#include <immintrin.h>

#if __has_include(<sys/platform/x86.h>)
// The header is written for C: its inline functions return _Bool, which
// clang's C++ does not know (GCC's takes it as bool).
#ifdef __clang__
#define _Bool bool
#endif
#include <sys/platform/x86.h>
#ifdef __clang__
#undef _Bool
#endif
#endif
#if !defined(CPU_FEATURE_ACTIVE) && !defined(CPU_FEATURE_USABLE)
#include <cpuid.h>
#endif

#include <cstdint>
#include <cstring>

#include "browser/document.h"
#include "browser/scan_wide.h"

namespace dotmenu {

namespace {

// A line feed and the end marker differ in this bit alone, so one OR and one
// comparison find both.
constexpr unsigned char kLineFeedEndBit = 0x10;
static_assert((kScanLineFeed | kLineFeedEndBit) == kEndMarker);

// Offers each position of `hits` (a bit a byte, from `base` on) to `stop`,
// in order; returns the first it takes, or `none`.
std::size_t first_taken(std::uint64_t hits, std::size_t base, const StopAt& stop, std::size_t none) {
  for (; hits != 0; hits &= hits - 1) {
    std::size_t p = base + static_cast<std::size_t>(__builtin_ctzll(hits));
    if (stop(p)) return p;
  }
  return none;
}

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// In each search a vector holds 0xFF in every byte whose position is the end
// marker or a candidate. A dot line needs the byte after its line feed too,
// so that search loads each vector a second time one byte further on; its
// vector loops therefore run only while that load stays inside the document.

__m128i load16(const unsigned char* at) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at)); }

__m128i splat16(unsigned char b) { return _mm_set1_epi8(static_cast<char>(b)); }

__m128i dot_line_or_end_16(const unsigned char* at) {
  __m128i here = load16(at);
  __m128i opens = _mm_and_si128(_mm_cmpeq_epi8(here, splat16(kScanLineFeed)),
                                _mm_cmpeq_epi8(load16(at + 1), splat16(kScanDot)));
  return _mm_or_si128(opens, _mm_cmpeq_epi8(here, splat16(kEndMarker)));
}

std::uint64_t mask16(__m128i hits) { return static_cast<std::uint16_t>(_mm_movemask_epi8(hits)); }

std::size_t dot_lines_sse2(const unsigned char* d, std::size_t size, std::size_t p, const StopAt& stop) {
  // Four vectors a step, tested together, since most steps find nothing.
  for (; p + 64 + 1 <= size; p += 64) {
    __m128i h0 = dot_line_or_end_16(d + p), h1 = dot_line_or_end_16(d + p + 16);
    __m128i h2 = dot_line_or_end_16(d + p + 32), h3 = dot_line_or_end_16(d + p + 48);
    __m128i any = _mm_or_si128(_mm_or_si128(h0, h1), _mm_or_si128(h2, h3));
    if (_mm_movemask_epi8(any) == 0) continue;
    std::uint64_t hits = mask16(h0) | mask16(h1) << 16 | mask16(h2) << 32 | mask16(h3) << 48;
    std::size_t taken = first_taken(hits, p, stop, kNone);
    if (taken != kNone) return taken;
  }
  for (; p + 16 + 1 <= size; p += 16) {
    std::size_t taken = first_taken(mask16(dot_line_or_end_16(d + p)), p, stop, kNone);
    if (taken != kNone) return taken;
  }
  return dot_lines_by_byte(d, p, stop.opening());
}

std::size_t line_feeds_sse2(const unsigned char* d, std::size_t size, std::size_t p) {
  for (; p + 16 <= size; p += 16) {
    __m128i folded = _mm_or_si128(load16(d + p), splat16(kLineFeedEndBit));
    int hits = _mm_movemask_epi8(_mm_cmpeq_epi8(folded, splat16(kEndMarker)));
    if (hits != 0) return p + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(hits)));
  }
  return line_feeds_by_byte(d, p);
}

#define DOTMENU_AVX2 __attribute__((target("avx2")))

DOTMENU_AVX2 __m256i load32(const unsigned char* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

DOTMENU_AVX2 __m256i splat32(unsigned char b) { return _mm256_set1_epi8(static_cast<char>(b)); }

DOTMENU_AVX2 __m256i dot_line_or_end_32(const unsigned char* at) {
  __m256i here = load32(at);
  __m256i opens = _mm256_and_si256(_mm256_cmpeq_epi8(here, splat32(kScanLineFeed)),
                                   _mm256_cmpeq_epi8(load32(at + 1), splat32(kScanDot)));
  return _mm256_or_si256(opens, _mm256_cmpeq_epi8(here, splat32(kEndMarker)));
}

DOTMENU_AVX2 std::uint64_t mask32(__m256i hits) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(hits));
}

// AVX2 runs when the processor has it and the system saves the YMM
// registers (OSXSAVE, and XCR0's SSE and AVX state bits).
#if defined(CPU_FEATURE_ACTIVE) || defined(CPU_FEATURE_USABLE)
// The C library has asked the processor already, at start, to choose its
// own routines, and keeps the answer with the system's part in it: reading
// that costs nothing, where each CPUID traps in a virtual machine (6 us
// here) and the question takes two.
bool cpu_has_avx2() {
#ifdef CPU_FEATURE_ACTIVE
  return CPU_FEATURE_ACTIVE(AVX2);
#else
  return CPU_FEATURE_USABLE(AVX2);
#endif
}
#else
// Without the C library's record the processor is asked here, with two
// CPUID instructions. The highest leaf is not asked for: a processor with
// XSAVE describes its saved state in leaf 0xD, so leaf 7 exists wherever
// leaf 1 reports OSXSAVE.
constexpr unsigned kCpuid1OsxSave = 1u << 27;  // leaf 1, ECX
constexpr unsigned kCpuid1Avx = 1u << 28;      // leaf 1, ECX
constexpr unsigned kCpuid7Avx2 = 1u << 5;      // leaf 7, EBX
constexpr unsigned kCpuidAvx2Leaf = 7;
constexpr std::uint64_t kXcr0SseAvx = 0x6;

__attribute__((target("xsave"))) std::uint64_t xcr0() { return _xgetbv(0); }

bool cpu_has_avx2() {
  unsigned a, b, c, d;
  __cpuid(1, a, b, c, d);
  if ((c & (kCpuid1OsxSave | kCpuid1Avx)) != (kCpuid1OsxSave | kCpuid1Avx)) return false;
  if ((xcr0() & kXcr0SseAvx) != kXcr0SseAvx) return false;
  __cpuid_count(kCpuidAvx2Leaf, 0, a, b, c, d);
  return (b & kCpuid7Avx2) != 0;
}
#endif

}  // namespace

ScanWidth widest_scan_here() { return cpu_has_avx2() ? ScanWidth::kAvx2 : ScanWidth::kSse2; }

std::size_t dot_lines_by_16(const unsigned char* d, std::size_t size, std::size_t from, const StopAt& stop) {
  return dot_lines_sse2(d, size, from, stop);
}

DOTMENU_AVX2 std::size_t dot_lines_by_32(const unsigned char* d, std::size_t size, std::size_t p, const StopAt& stop) {
  for (; p + 128 + 1 <= size; p += 128) {
    __m256i h0 = dot_line_or_end_32(d + p), h1 = dot_line_or_end_32(d + p + 32);
    __m256i h2 = dot_line_or_end_32(d + p + 64), h3 = dot_line_or_end_32(d + p + 96);
    __m256i any = _mm256_or_si256(_mm256_or_si256(h0, h1), _mm256_or_si256(h2, h3));
    if (_mm256_testz_si256(any, any) != 0) continue;
    std::size_t taken = first_taken(mask32(h0) | mask32(h1) << 32, p, stop, kNone);
    if (taken == kNone) taken = first_taken(mask32(h2) | mask32(h3) << 32, p + 64, stop, kNone);
    if (taken != kNone) return taken;
  }
  return dot_lines_sse2(d, size, p, stop);
}

std::size_t line_feeds_by_16(const unsigned char* d, std::size_t size, std::size_t from) {
  return line_feeds_sse2(d, size, from);
}

DOTMENU_AVX2 std::size_t line_feeds_by_32(const unsigned char* d, std::size_t size, std::size_t p) {
  for (; p + 32 <= size; p += 32) {
    __m256i folded = _mm256_or_si256(load32(d + p), splat32(kLineFeedEndBit));
    auto hits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(folded, splat32(kEndMarker))));
    if (hits != 0) return p + static_cast<std::size_t>(__builtin_ctz(hits));
  }
  return line_feeds_sse2(d, size, p);
}

}  // namespace dotmenu
