# The two everyday commands: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
ARGS ?=
GENERATOR := -G Ninja
CCACHE := -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: deps run build test bench fuzz format clean

deps:
	@scripts/install-deps

build/build.ninja:
	cmake -S . -B build $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps build/build.ninja
	cmake --build build -j $(JOBS) --target zorvik-video-pro

run: build
	./build/zorvik-video-pro $(ARGS)

build-test/build.ninja:
	cmake -S . -B build-test $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=Debug -DZVP_SANITIZE=ON -DZVP_TESTS=ON

test: deps build-test/build.ninja
	cmake --build build-test -j $(JOBS)
	cd build-test && ctest --output-on-failure -j $(JOBS)

build-bench/build.ninja:
	cmake -S . -B build-bench $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=Release -DZVP_BENCH=ON

bench: deps build-bench/build.ninja
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# Fuzz targets: a separate clang build with libFuzzer and AddressSanitizer, each target run for
# FUZZ_SECONDS on a corpus kept in the build folder, seeded from the module's testdata.
FUZZ_SECONDS ?= 180
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer

build-fuzz/build.ninja:
	cmake -S . -B build-fuzz $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVP_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
	  -DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)"

fuzz: deps build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS) --target fuzz_package_reader
	mkdir -p build-fuzz/corpus/package_reader build-fuzz/crashes
	./build-fuzz/fuzz/fuzz_package_reader -max_total_time=$(FUZZ_SECONDS) -rss_limit_mb=6144 \
	  -artifact_prefix=build-fuzz/crashes/ build-fuzz/corpus/package_reader \
	  src/tavel_app/document/package/testdata/fuzz

format:
	find src bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-test build-bench build-fuzz
