# The two everyday commands: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
ARGS ?=
GENERATOR := -G Ninja
CCACHE := -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: deps run build test bench format clean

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

format:
	find src bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-test build-bench
