# Convenience wrapper around CMake.  `make sample` builds and runs the contract
# validator on the bundled sample; `make test` builds and runs every test.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
TSAN_BUILD ?= build-tsan
PROFILE_BUILD ?= build-profile
SCALAR_BUILD ?= build-scalar
WEB_BUILD ?= build-web
WEB_OUT ?= out/web
WEB_PORT ?= 8040
CMAKE_FLAGS ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all build test test-scalar sample sample-person sample-database sanitize tsan profile bench bench-plain fuzz web web-serve web-test web-bench clean

all: build

build:
	cmake -S . -B $(BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)
	cmake --build $(BUILD)

test: build
	ctest --test-dir $(BUILD) --output-on-failure

sample: build
	bash tools/run_sample.sh $(BUILD) contract

sample-person: build
	bash tools/run_sample.sh $(BUILD) person

sample-database: build
	bash tools/run_sample.sh $(BUILD) database

# The whole suite on a build with the engine's plain byte loops instead of
# their SSE2 forms: the loops of every platform without SSE2 (the page's
# WebAssembly build takes the SSE2 forms, as WebAssembly SIMD).
test-scalar:
	cmake -S . -B $(SCALAR_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DVARN_SCALAR=ON -DVARN_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SCALAR_BUILD)
	ctest --test-dir $(SCALAR_BUILD) --output-on-failure

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B $(SANITIZE_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVARN_SANITIZE=ON -DVARN_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure

# The library's calls under ThreadSanitizer: runs in two threads at once,
# and the line loop on several threads.
tsan:
	cmake -S . -B $(TSAN_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVARN_TSAN=ON -DVARN_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(TSAN_BUILD) --target library_tests parallel_tests data_files
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ./tests/library_tests
	cd $(TSAN_BUILD) && TSAN_OPTIONS=halt_on_error=1 ./tests/parallel_tests

# The release build: the programs built with profile feedback, then every
# test run on them.
profile:
	bash tools/build_with_profile.sh $(PROFILE_BUILD)

# The benchmark times the release build; bench-plain times the plain one.
bench: profile
	bash bench/run_bench.sh $(PROFILE_BUILD)

bench-plain: build
	bash bench/run_bench.sh $(BUILD)

fuzz:
	bash fuzz/run_fuzz.sh

# The page: both programs built with emscripten from the same sources, with
# the data files of the native build, into $(WEB_OUT).
web: build
	bash web/build.sh $(BUILD) $(WEB_BUILD) $(WEB_OUT)

web-serve: web
	@echo "The page is at http://127.0.0.1:$(WEB_PORT)/ (Ctrl-C stops the server)"
	python3 -m http.server $(WEB_PORT) --bind 127.0.0.1 --directory $(WEB_OUT)

# The page in headless Chromium: the same outputs as the native programs.
web-test: web
	cd web && { { [ -d node_modules/puppeteer-core ] && [ -d node_modules/axe-core ]; } || npm ci --no-audit --no-fund; }
	cd web && WEB_OUT=$(WEB_OUT) NATIVE_BUILD=$(BUILD) WEB_BUILD=$(WEB_BUILD) node --test test/*.test.mjs

# The page's timing beside the native program's (prints a table).
web-bench: web
	cd web && WEB_OUT=$(WEB_OUT) NATIVE_BUILD=$(BUILD) node test/bench.mjs

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(PROFILE_BUILD) $(SCALAR_BUILD) $(WEB_BUILD) out
