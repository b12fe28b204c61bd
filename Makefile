# The README's two commands (run, test), plus the player, benchmarks, a sanitized test run,
# the web build and the Debian package.
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-sanitize
FUZZ_BUILD ?= build-fuzz
DEB_BUILD ?= build-deb
FUZZ_SECONDS ?= 60

CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_WERROR=ON
TEST_ENV = QT_QPA_PLATFORM=offscreen

.PHONY: all deps build run ide player test test-sanitize bench fuzz web deb casetable clean

all: build

deps:
	@scripts/install-deps

$(BUILD)/CMakeCache.txt: | deps
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run ide: build
	$(BUILD)/bin/taleweave-ide

player: build
	$(BUILD)/bin/taleweave

test: build
	$(TEST_ENV) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

# Builds only the tests (and what they run): the headless ones and the window tests that drive
# our own file and parsing code (tests/CMakeLists.txt says which). At -O1, as the sanitizers
# advise: their reports stay exact, and the build takes less than at -O2.
test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DTW_SANITIZE=ON "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O1 -g -DNDEBUG"
	cmake --build $(ASAN_BUILD) -j $(JOBS) --target tw-tests
	$(TEST_ENV) ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

# Every benchmark runs to its end; the misses are listed last and make the target fail.
bench: build
	@$(TEST_ENV) scripts/run-bench $(BUILD)

# The listing reader under libFuzzer for FUZZ_SECONDS, seeded with the listing fixtures.
fuzz:
	@scripts/install-deps
	@scripts/install-fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++-14 -DTW_FUZZ=ON
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_listing
	rm -rf $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts
	mkdir -p $(FUZZ_BUILD)/corpus $(FUZZ_BUILD)/artifacts
	cp tests/fixtures/listing-*.txt $(FUZZ_BUILD)/corpus/
	$(FUZZ_BUILD)/bin/fuzz_listing -max_total_time=$(FUZZ_SECONDS) -timeout=10 -rss_limit_mb=2048 \
	  -artifact_prefix=$(FUZZ_BUILD)/artifacts/ $(FUZZ_BUILD)/corpus

# The engine core's text and case table built with emscripten and run under node, checked
# against the native build; the reader of adventure.json the same way; the page with its test
# runtime in headless Chromium (needs scripts/install-deps --web; make test does not).
web: build
	@scripts/web-selftest

# The Debian package taleweave_VERSION_ARCH.deb, from a Release build of its own installed
# under /usr, with the web runtime that "Release for Web" copies: built here (into build-web/,
# or $WEB_BUILD) when it is missing or older than its sources, as make web builds it, without
# make web's checks. scripts/check-deb checks the package.
# Warnings do not stop it (make test is where they do): GCC's -O3 warns of more than -O2.
# Only the programs, the demo and the documents are built, not the tests.
WEB_RUNTIME_DIR = $(abspath $(or $(WEB_BUILD),build-web))
deb: deps
	@scripts/install-deps --deb --web-runtime
	WEB_BUILD=$(WEB_RUNTIME_DIR) BUILD=$(abspath $(DEB_BUILD)) scripts/web-runtime
	cmake -S . -B $(DEB_BUILD) -DCMAKE_BUILD_TYPE=Release -DTW_WERROR=OFF -DCMAKE_INSTALL_PREFIX=/usr \
	  -DTW_WEB_RUNTIME_DIR=$(WEB_RUNTIME_DIR) \
	  -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON
	cmake --build $(DEB_BUILD) -j $(JOBS) --target taleweave taleweave-ide tw-tool examples packaging-files
	cd $(DEB_BUILD) && cpack -G DEB
	@ls $(DEB_BUILD)/taleweave_*.deb

# Regenerates the engine core's case table from the installed Qt's case mapping.
casetable: $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) --target gen-casetable
	$(BUILD)/bin/gen-casetable Core/CaseTableData.cpp

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(DEB_BUILD) build-web
