# The README's two commands (run, test), plus the player, benchmarks and a sanitized test run.
JOBS  ?= $(shell nproc 2>/dev/null || echo 2)
BUILD ?= build
ASAN_BUILD ?= build-sanitize

CMAKE_FLAGS = -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTW_WERROR=ON
TEST_ENV = QT_QPA_PLATFORM=offscreen

.PHONY: all deps build run ide player test test-sanitize bench clean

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

test-sanitize: deps
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DTW_SANITIZE=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	$(TEST_ENV) ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
	  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp \
	  ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bin/bench_*; do echo "== $$b"; $(TEST_ENV) $$b || exit 1; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
