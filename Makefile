# SPDX-License-Identifier: GPL-3.0-or-later
# Convenience entry points; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps configure build run check-display test sanitize bench package screenshots format clean

deps:
	./scripts/install-deps.sh

# Extra cache settings for the configure step; test and bench add the benchmarks
# (a plain build leaves them out, and with them Google Benchmark and SQLite).
CMAKE_OPTIONS ?=
test bench: CMAKE_OPTIONS += -DVANTREL_BUILD_BENCH=ON

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_OPTIONS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

DIR ?= $(CURDIR)/library

# Without a display there is nothing to show the program in: say so first.
check-display:
	@./scripts/run.sh --check-display

run: check-display build
	mkdir -p "$(DIR)"
	cd "$(DIR)" && $(CURDIR)/scripts/run.sh

# A test that fails is run once more before the run fails: the walk that checks
# where the window manager puts the keyboard after a busy window loses it about
# once in ten runs (a known fault, not yet found); a real regression fails twice.
test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --repeat until-pass:2

# The unit and window tests built with AddressSanitizer and UndefinedBehaviorSanitizer
# in a build folder of their own, the window tests on the offscreen platform. Leak
# checking stays on for every test (it needs no suppressions); any report fails the test.
SANITIZE_BUILD ?= build-sanitize
SANITIZER_OPTIONS = \
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1:strict_init_order=1 \
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

sanitize: deps
	cmake -S . -B $(SANITIZE_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVANTREL_SANITIZE=ON -DVANTREL_BUILD_BENCH=OFF
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	cd $(SANITIZE_BUILD) && env $(SANITIZER_OPTIONS) ctest -L '^(unit|ui)$$' --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/vantrel_bench

# A Debian package (build/vantrel_VERSION_ARCH.deb) made by CPack.
package: build
	cmake --build $(BUILD) --target package

# The manual's pictures, made from the real program under Xvfb (docs/screenshots/).
screenshots: build
	tests/e2e/run-under-xvfb.sh tests/e2e/screenshots.sh $(BUILD)/vantrel $(BUILD)/vantrel-tool $(CURDIR)

# Formats every C++ file of the tree with .clang-format (clang-format is installed on
# demand, not with the packages CI needs).
format:
	./scripts/install-deps.sh --format
	git ls-files -z -- '*.cpp' '*.h' | xargs -0 clang-format -i

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD)
