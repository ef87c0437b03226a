# The Makefile only delegates to CMake and CTest.
# The makes that CMake runs below this one do not name their directories.
MAKEFLAGS += --no-print-directory
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)
# The trees built with clang and the sanitizers: the tests once more, and the fuzz targets.
SAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
# Where `make install` puts the programs and the manual pages.
PREFIX ?= /usr/local
# The optimised tree of the benchmarks; BENCH_ARGS go to the benchmark program.
BENCH_BUILD ?= build-bench
BENCH_ARGS ?=
# The web edition's tree (make web): the WebAssembly module and the pages.
WEB_BUILD ?= build-web
# The mingw-w64 cross build of dotmenu.exe and dotmenu-check.exe (make windows).
WINDOWS_BUILD ?= build-windows

.PHONY: all build web run site test test-slow check deps clean sanitize fuzz install package dist bench windows check-windows

all: build

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD)

build: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./$(BUILD)/dotmenu examples/tour.txt

# The tour published as a static web site in $(BUILD)/site; see dotmenu-html(1).
site: build
	@test -x $(BUILD)/dotmenu-html || { echo "dotmenu-html is not built here: it needs libvterm-dev" >&2; exit 1; }
	rm -rf $(BUILD)/site
	./$(BUILD)/dotmenu-html examples/tour.txt $(BUILD)/site
	@echo "open $(BUILD)/site/index.html"

# The web edition in $(WEB_BUILD): the browser's core, the key decoder and the
# checker compiled by emscripten, and the reader and the playground bundled
# from the npm packages that web/package-lock.json pins; see web/.
web: web/node_modules/.package-lock.json
	NODE_PATH=/usr/share/nodejs emcmake cmake -S web -B $(WEB_BUILD) >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(JOBS)
	@echo "open $(WEB_BUILD)/index.html (the reader) or $(WEB_BUILD)/play.html (the playground)"

web/node_modules/.package-lock.json: web/package.json web/package-lock.json
	cd web && npm ci --no-audit --no-fund --loglevel=error

deps:
	@sh scripts/install-deps.sh

# The normal tree's tests but the slow suite (the sites walked in Chromium),
# the fast loop; make check runs every suite.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE '^slow$$'

# The slow suite alone.
test-slow: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L '^slow$$'

# Installs what the tests need, then builds and runs every suite of the normal
# and the sanitizer tree and of the Windows build under wine, and checks the
# Debian package; fails when any suite is left out. See scripts/check.sh.
check:
	@sh scripts/check.sh $(BUILD) $(SAN_BUILD) $(JOBS) $(WINDOWS_BUILD)

# dotmenu.exe and dotmenu-check.exe for 64-bit Windows, built with mingw-w64,
# and their archive, $(WINDOWS_BUILD)/dotmenu-VERSION-windows-x86_64.zip with
# SHA256SUMS beside it (scripts/dist.sh).
$(WINDOWS_BUILD)/CMakeCache.txt:
	cmake -S . -B $(WINDOWS_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake

windows: $(WINDOWS_BUILD)/CMakeCache.txt
	cmake --build $(WINDOWS_BUILD) -j $(JOBS) --target dotmenu dotmenu-check
	@sh scripts/dist.sh windows $(WINDOWS_BUILD)

# The Windows build's tests under wine (make check runs them too); see
# scripts/check-windows.sh.
check-windows: deps build
	sh scripts/check-windows.sh $(BUILD) $(WINDOWS_BUILD) $(JOBS)

# The unit and end-to-end tests built with AddressSanitizer and
# UndefinedBehaviorSanitizer, with the fuzz targets replaying their seed
# corpus, and the test-only program with real faults.
$(SAN_BUILD)/CMakeCache.txt:
	CXX=clang++ cmake -S . -B $(SAN_BUILD) -DDOTMENU_SANITIZE=ON -DDOTMENU_FUZZ=ON -DDOTMENU_FUZZ_COVERAGE=OFF \
	  -DDOTMENU_TEST_FAULTS=ON

sanitize: deps $(SAN_BUILD)/CMakeCache.txt
	cmake --build $(SAN_BUILD) -j $(JOBS)
	ctest --test-dir $(SAN_BUILD) --output-on-failure -j $(JOBS)

# Each fuzz target for FUZZ_SECONDS; see fuzz/run.sh.
$(FUZZ_BUILD)/CMakeCache.txt:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -DDOTMENU_FUZZ=ON

fuzz: deps $(FUZZ_BUILD)/CMakeCache.txt
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_browser fuzz_console fuzz_check fuzz_walk fuzz_lsp
	sh fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS)

# The programs, stripped, and their manual pages under PREFIX (DESTDIR is honoured).
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A Debian package of what make install installs, in $(BUILD)/.
package: build
	cd $(BUILD) && cpack -G DEB

# The archives for people without Debian, in $(BUILD)/: the static Linux
# programs with their pages and examples, dotmenu-VERSION-linux-x86_64.tar.gz,
# and the sources, dotmenu-VERSION-source.tar.gz, with SHA256SUMS beside them
# (scripts/dist.sh).
dist: build
	@sh scripts/dist.sh linux $(BUILD)

# The Google Benchmark programs of bench/, built optimised (bench/compare.sh
# gives the whole-process figures against cat and the pagers).
bench:
	cmake -S . -B $(BENCH_BUILD) -DCMAKE_BUILD_TYPE=Release -DDOTMENU_BENCH=ON
	cmake --build $(BENCH_BUILD) -j $(JOBS) --target dotmenu_bench
	./$(BENCH_BUILD)/bench/dotmenu_bench $(BENCH_ARGS)

clean:
	rm -rf $(BUILD) $(SAN_BUILD) $(FUZZ_BUILD) $(BENCH_BUILD) $(WINDOWS_BUILD) $(WEB_BUILD)
