# Convenience wrapper around CMake.  `make sample` builds and runs the contract
# validator on the bundled sample; `make test` builds and runs every test.
BUILD ?= build
SANITIZE_BUILD ?= build-sanitize
PROFILE_BUILD ?= build-profile
CMAKE_FLAGS ?=
GENERATOR := $(shell command -v ninja >/dev/null 2>&1 && echo "-G Ninja")

.PHONY: all build test sample sample-person sample-database sanitize profile bench bench-plain fuzz clean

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

# The whole test suite under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	cmake -S . -B $(SANITIZE_BUILD) $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DVARN_SANITIZE=ON -DVARN_BENCH=OFF $(CMAKE_FLAGS)
	cmake --build $(SANITIZE_BUILD)
	ctest --test-dir $(SANITIZE_BUILD) --output-on-failure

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

clean:
	rm -rf $(BUILD) $(SANITIZE_BUILD) $(PROFILE_BUILD) out
