# Two commands do everything on a fresh Debian machine:
#   make run    installs what is missing, builds and starts the player (a portable copy in build/)
#   make test   installs what is missing, builds with warnings as errors and runs every test
#   make deb    builds the Debian package $(BUILD)/tembrola_<version>_<arch>.deb
#   make fuzz   builds the parsers' fuzz targets with clang and runs each for FUZZ_SECONDS
#               (make fuzz FUZZ_SECONDS=30 for a quick run; FUZZ_TARGETS="playlist ..." for some)
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?=
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: all deps test-deps deb-deps fuzz-deps build run test clean install bench deb fuzz

all: build

deps:
	@scripts/install-deps.sh

test-deps:
	@scripts/install-deps.sh --test

deb-deps:
	@scripts/install-deps.sh --deb

fuzz-deps:
	@scripts/install-deps.sh --fuzz

build: deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMBROLA_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target tembrola tembrola-play

run: build
	$(BUILD)/src/tembrola

test: test-deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMBROLA_TESTS=ON -DTEMBROLA_WERROR=ON $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTEMBROLA_TESTS=ON -DTEMBROLA_WERROR=ON -DTEMBROLA_SANITIZE=ON $(CMAKE_FLAGS)
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTEMBROLA_TESTS=ON -DTEMBROLA_WERROR=ON -DTEMBROLA_SANITIZE_THREAD=ON $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target thread_tests
	tests/run-tests.sh $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD)

bench: build
	bench/run.sh $(BUILD)

deb: build deb-deps
	cpack --config $(BUILD)/CPackConfig.cmake -B $(BUILD)

fuzz: fuzz-deps
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTEMBROLA_FUZZ=ON -DTEMBROLA_TESTS=OFF $(CMAKE_FLAGS)
	cmake --build $(FUZZ_BUILD) -j $(JOBS) --target fuzz_targets
	tests/fuzz/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

install: build
	cmake --install $(BUILD) --prefix $(or $(PREFIX),/usr/local)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
