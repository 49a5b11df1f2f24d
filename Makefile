# Convenience entry points; see README.md.
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: deps configure build run test bench clean

deps:
	./scripts/install-deps.sh

configure: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build $(BUILD) -j $(JOBS)

DIR ?= $(CURDIR)/library

run: build
	mkdir -p "$(DIR)"
	cd "$(DIR)" && $(CURDIR)/scripts/run.sh

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	./$(BUILD)/vantrel_bench

clean:
	rm -rf $(BUILD)
