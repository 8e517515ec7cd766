# Set-up and everyday commands. `make run` and `make test` install what is missing first.
BUILD_DIR ?= build
BUILD_TYPE ?= RelWithDebInfo
CMAKE_FLAGS ?=

.PHONY: all deps configure build run test bench package clean

all: build

deps:
	scripts/install-deps

configure: deps
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR)

run: build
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

bench: build
	cmake --build $(BUILD_DIR) --target bench

package: build
	cd $(BUILD_DIR) && cpack -G DEB

clean:
	rm -rf $(BUILD_DIR)
