# make run   - install what is missing, build, make the sample data, start the game
#              (ARGS="-window -nosound" passes command-line switches; PELMAR_* and
#              SDL_* variables, given before make or after it, reach the game)
# make test  - the same set-up, then every test under ASan+UBSan through CTest
# make bench - optimised build of the benchmarks, then run them
# make coverage - a clang source-coverage build runs every sample event and drives
#                 the front end, then lists per area the functions no run reached

JOBS       ?= $(shell nproc)
BUILD      ?= build
TEST_BUILD ?= build-test
BENCH_BUILD?= build-bench
COVERAGE_BUILD ?= build-coverage
CC_CLANG   := CC=clang CXX=clang++

.PHONY: all deps build run test bench coverage clean

all: build

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	$(CC_CLANG) cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELMAR_TESTS=OFF

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

ARGS ?=

run: build
	@bash scripts/run-game.sh $(BUILD) $(ARGS)

$(TEST_BUILD)/build.ninja: | deps
	$(CC_CLANG) cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug \
	  -DPELMAR_SANITIZE=ON -DPELMAR_FUZZ=ON -DPELMAR_TESTS=ON

# Ends with how long the build and the test run took (ctest's label summary
# above it splits the tests' time into unit tests and fuzzers).
test: deps $(TEST_BUILD)/build.ninja
	@start=$$(date +%s); \
	cmake --build $(TEST_BUILD) -j $(JOBS); status=$$?; built=$$(date +%s); \
	if [ $$status -eq 0 ]; then \
	  (cd $(TEST_BUILD) && ctest -j $(JOBS) --output-on-failure --timeout 300); status=$$?; \
	fi; \
	done=$$(date +%s); \
	echo "make test: build $$((built - start)) s, tests $$((done - built)) s, total $$((done - start)) s"; \
	exit $$status

$(BENCH_BUILD)/build.ninja: | deps
	$(CC_CLANG) cmake -S . -B $(BENCH_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release \
	  -DPELMAR_TESTS=OFF -DPELMAR_BENCH=ON

bench: deps $(BENCH_BUILD)/build.ninja
	cmake --build $(BENCH_BUILD) -j $(JOBS)
	@bash scripts/run-benches.sh $(BENCH_BUILD)

coverage: deps
	@bash scripts/coverage.sh $(COVERAGE_BUILD) $(JOBS)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(BENCH_BUILD) $(COVERAGE_BUILD)
