# Set-up and everyday commands. `make run` and `make test` install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: all deps configure build build-app run test test-asan test-tsan fuzz bench package clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

# Only the window program, so the first start does not wait for the tests and benchmarks.
build-app: configure
	cmake --build $(BUILD_DIR) --target orvex2

run: build-app
	@if [ -z "$$DISPLAY$$WAYLAND_DISPLAY$$QT_QPA_PLATFORM" ]; then \
	  echo "No display found. Start it in a desktop session, or headless:"; \
	  echo "  xvfb-run -a make run      or      QT_QPA_PLATFORM=offscreen make run"; \
	  exit 1; \
	fi
	$(BUILD_DIR)/src/gui/orvex2 --simulate

test: build
	mkdir -p $(BUILD_DIR)/runtime && chmod 700 $(BUILD_DIR)/runtime
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$(CURDIR)/$(BUILD_DIR)/runtime \
	  ctest --output-on-failure -j2

# The whole build and its tests once more with AddressSanitizer and UndefinedBehaviorSanitizer.
ASAN_BUILD_DIR ?= build-asan
SANITIZER_ENV = ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=0 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/scripts/lsan.supp:print_suppressions=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

test-asan: deps
	cmake -S . -B $(ASAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DORVEX2_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD_DIR)
	mkdir -p $(ASAN_BUILD_DIR)/runtime && chmod 700 $(ASAN_BUILD_DIR)/runtime
	cd $(ASAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$(CURDIR)/$(ASAN_BUILD_DIR)/runtime \
	  $(SANITIZER_ENV) ctest --output-on-failure -j2

# The tests of the hidapi backend (its I/O threads over the hidapi stand-in) with ThreadSanitizer.
TSAN_BUILD_DIR ?= build-tsan
TSAN_TESTS = test_hidapi_link

test-tsan: deps
	cmake -S . -B $(TSAN_BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DORVEX2_TSAN=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD_DIR) --target $(TSAN_TESTS)
	mkdir -p $(TSAN_BUILD_DIR)/runtime && chmod 700 $(TSAN_BUILD_DIR)/runtime
	cd $(TSAN_BUILD_DIR) && QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR=$(CURDIR)/$(TSAN_BUILD_DIR)/runtime \
	  TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1:suppressions=$(CURDIR)/scripts/tsan.supp \
	  ctest --output-on-failure -R '^$(TSAN_TESTS)$$'

# libFuzzer targets built with clang, each run for FUZZ_SECONDS on its seed corpus.
FUZZ_BUILD_DIR ?= build-fuzz
FUZZ_SECONDS ?= 60

fuzz:
	scripts/install-fuzz-deps
	scripts/run-fuzz $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS)

bench: build
	cmake --build $(BUILD_DIR) --target bench

package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
