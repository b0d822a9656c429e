# `make run` and `make test` do all set-up on a fresh Debian 12 machine.
BUILD ?= build
JOBS ?= $(shell nproc)
# Seconds that `make fuzz` runs each fuzz target.
FUZZ_SECONDS ?= 60

.PHONY: run test bench fuzz format clean

run:
	scripts/install-deps.sh run
	cmake -S . -B $(BUILD)/release -G Ninja -DCMAKE_BUILD_TYPE=Release
	cmake --build $(BUILD)/release -j $(JOBS)
	scripts/start.sh $(BUILD)/release/orvane

test:
	scripts/install-deps.sh test
	cmake -S . -B $(BUILD)/test -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DORVANE_TESTS=ON -DORVANE_BENCH=ON -DORVANE_SANITIZE=ON
	cmake --build $(BUILD)/test -j $(JOBS)
	cd $(BUILD)/test && ctest --output-on-failure -j $(JOBS)

bench:
	scripts/install-deps.sh test
	cmake -S . -B $(BUILD)/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DORVANE_BENCH=ON
	cmake --build $(BUILD)/bench -j $(JOBS)
	scripts/run-benchmarks.sh $(BUILD)/bench

# libFuzzer needs clang; the fuzz build is its own, beside the test build.
fuzz:
	scripts/install-deps.sh fuzz
	CC=clang CXX=clang++ cmake -S . -B $(BUILD)/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS=-D_GLIBCXX_ASSERTIONS -DORVANE_FUZZ=ON -DORVANE_SANITIZE=ON
	cmake --build $(BUILD)/fuzz -j $(JOBS) --target fuzz_targets
	scripts/run-fuzz.sh $(BUILD)/fuzz $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD)
