# Orvane: the two everyday commands are `make run` and `make test`.

BUILD         ?= build
ASAN_BUILD    ?= build-asan
ASAN_QT_BUILD ?= build-asan-qt
FUZZ_BUILD    ?= build-fuzz
FUZZ_SECONDS  ?= 30
JOBS          ?= $(shell nproc)
CMAKE_FLAGS   ?=

.PHONY: all deps test-deps configure build run test unit sanitize sanitize-qt fuzz bench format format-check clean

all: build

# Building and running need fewer packages than the tests (X server, VM,
# validators): `make run` installs only the first set.
deps:
	scripts/install-deps

test-deps:
	scripts/install-deps --test

configure: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/orvane

# Every test: formatting, unit and integration tests, the pure layers again
# under ASan/UBSan without Qt, the whole project (Qt, the programs under X,
# the sequencer VM) under ASan/UBSan, then each fuzzer for FUZZ_SECONDS.
test: format-check unit sanitize sanitize-qt fuzz

# The first error stops the program; leaks of system libraries (never ours)
# are listed in tests/sanitizers/lsan.supp.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

format-check: test-deps
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run --Werror

unit: test-deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DWARNINGS_AS_ERRORS=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: test-deps
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBUILD_APP=OFF \
	  -DCMAKE_DISABLE_FIND_PACKAGE_Qt6=ON -DENABLE_SANITIZERS=ON -DENABLE_BENCHMARKS=OFF \
	  -DWARNINGS_AS_ERRORS=ON
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cd $(ASAN_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

# -O1 keeps the checked tests quick; asserts stay on.
sanitize-qt: test-deps
	cmake -S . -B $(ASAN_QT_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	  -DENABLE_SANITIZERS=ON -DENABLE_BENCHMARKS=OFF -DWARNINGS_AS_ERRORS=ON
	cmake --build $(ASAN_QT_BUILD) -j $(JOBS)
	cd $(ASAN_QT_BUILD) && $(SANITIZER_ENV) ctest --output-on-failure -j $(JOBS)

fuzz: test-deps
	CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DENABLE_FUZZING=ON -DBUILD_TESTING=OFF -DENABLE_BENCHMARKS=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzzers
	scripts/run-fuzzers $(FUZZ_BUILD)/bin/fuzz $(FUZZ_SECONDS)

bench: build
	scripts/run-benchmarks $(BUILD)/bin

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(ASAN_QT_BUILD) $(FUZZ_BUILD)
