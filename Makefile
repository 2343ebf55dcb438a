# The two everyday commands: `make run` and `make test`. Both install what is missing first.
JOBS ?= $(shell nproc)
ARGS ?=
GENERATOR := -G Ninja
# Warnings fail the test build in CI (and on the fresh-machine check, which sets CI too).
ZVP_WERROR ?= $(if $(CI),ON,OFF)
CCACHE := -DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache

.PHONY: deps run build install test bench fuzz format clean gallery

deps:
	@scripts/install-deps

build/build.ninja:
	cmake -S . -B build $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps build/build.ninja
	cmake --build build -j $(JOBS) --target zorvik-video-pro

run: build
	./build/zorvik-video-pro $(ARGS)

# The program with its desktop entry, icon, project file type and catalogue record.
PREFIX ?= /usr/local
install: build
	cmake --build build -j $(JOBS) --target app_icons
	cmake --install build --prefix $(PREFIX)

build-test/build.ninja:
	cmake -S . -B build-test $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=Debug -DZVP_SANITIZE=ON -DZVP_TESTS=ON

# The warning setting is applied on every run, so that a build folder made before keeps to it.
# No test may hold the run up: one that has not ended after TEST_TIMEOUT seconds is stopped, its
# output shown (a test program's watchdog prints its threads' stacks shortly before), and run once
# more. After the tests, the list of those that skipped and why, and of
# those that ran out of time: a green run shows what it did not run and what it had to run twice.
TEST_TIMEOUT ?= 600
test: deps build-test/build.ninja
	cmake -S . -B build-test -DZVP_WERROR=$(ZVP_WERROR) -DZVP_TEST_TIMEOUT=$(TEST_TIMEOUT) >/dev/null
	cmake --build build-test -j $(JOBS)
	rm -rf build-test/test-results
	cd build-test && ctest --output-on-failure -j $(JOBS) --timeout $(TEST_TIMEOUT) --repeat after-timeout:2; \
	  status=$$?; python3 ../scripts/skipped_tests.py test-results Testing/Temporary/LastTest.log; exit $$status

# The component gallery under a virtual screen: light, dark and German pictures in
# build-test/gallery/, for a person to look at. Leak checks belong to the tests, not to pictures.
GALLERY_RUN := ASAN_OPTIONS=detect_leaks=0 xvfb-run -a -s "-screen 0 1280x900x24" build-test/src/ui/gallery/ui_gallery
gallery: deps build-test/build.ninja
	cmake --build build-test -j $(JOBS) --target ui_gallery
	mkdir -p build-test/gallery
	$(GALLERY_RUN) --shot build-test/gallery/light.png
	$(GALLERY_RUN) --dark --shot build-test/gallery/dark.png
	$(GALLERY_RUN) --lang de --shot build-test/gallery/german.png
	$(GALLERY_RUN) --chrome --shot build-test/gallery/chrome-light.png
	$(GALLERY_RUN) --chrome --dark --shot build-test/gallery/chrome-dark.png
	$(GALLERY_RUN) --chrome --lang de --shot build-test/gallery/chrome-german.png
	$(GALLERY_RUN) --prompt --shot build-test/gallery/prompt-light.png
	$(GALLERY_RUN) --prompt --dark --shot build-test/gallery/prompt-dark.png
	@echo "gallery pictures in build-test/gallery/"

build-bench/build.ninja:
	cmake -S . -B build-bench $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=Release -DZVP_BENCH=ON

bench: deps build-bench/build.ninja
	cmake --build build-bench -j $(JOBS)
	@for b in build-bench/bench/bench_*; do echo "== $$b"; $$b || exit 1; done

# Fuzz targets: a separate clang build with libFuzzer and AddressSanitizer, each target run for
# FUZZ_SECONDS on a corpus kept in the build folder, seeded from its module's testdata/fuzz.
# Crashes land in build-fuzz/crashes/, named after their target.
FUZZ_SECONDS ?= 60
# GCC 12's standard library calls its own deprecated get_temporary_buffer inside std::stable_sort,
# which clang reports at every use; the GCC builds still report our own deprecated calls.
FUZZ_FLAGS := -fsanitize=fuzzer-no-link,address -fno-omit-frame-pointer -Wno-deprecated-declarations
# <target>:<seed folder>; fuzz_<target> is the program in build-fuzz/fuzz/.
FUZZ_TARGETS := \
  package_reader:src/document/package/testdata/fuzz \
  json:src/json/testdata/fuzz \
  vector_outline:src/vector/testdata/fuzz \
  cube_lut:src/color-core/lut/testdata/fuzz \
  box_reader:src/tavel_app/media/boxes/testdata/fuzz \
  movie_reader:src/tavel_app/media/movie/testdata/fuzz \
  psd_reader:src/tavel_app/media/still/psd/testdata/fuzz \
  decode_still:src/tavel_app/media/still/decode/testdata/fuzz \
  document_json:src/document/testdata/fuzz \
  captions:src/tavel_app/interchange/captions/testdata/fuzz \
  fcpxml:src/tavel_app/interchange/fcpxml/testdata/fuzz \
  xmeml:src/tavel_app/interchange/xmeml/testdata/fuzz \
  otio:src/tavel_app/interchange/otio/testdata/fuzz \
  edl:src/tavel_app/interchange/edl/testdata/fuzz \
  text_layout:src/text/layout/testdata/fuzz \
  zip_reader:src/zip/testdata/fuzz \
  muxling_request:src/muxling/testdata/fuzz \
  model_catalogue:src/shell/ml/testdata/fuzz \
  tool_args:src/tavel_app/ai/testdata/fuzz \
  bridge_messages:src/shell/ai/testdata/fuzz \
  jsonrpc_lines:src/shell/ai/mcp/testdata/fuzz
FUZZ_OPTIONS := -rss_limit_mb=2048 -timeout=10
FUZZ_OPTIONS_package_reader := -rss_limit_mb=6144

build-fuzz/build.ninja:
	cmake -S . -B build-fuzz $(GENERATOR) $(CCACHE) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZVP_FUZZ=ON \
	  -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
	  -DCMAKE_C_FLAGS="$(FUZZ_FLAGS)" -DCMAKE_CXX_FLAGS="$(FUZZ_FLAGS)"

# Every target runs even when an earlier one fails; make fails at the end if any did.
fuzz: deps build-fuzz/build.ninja
	cmake --build build-fuzz -j $(JOBS) --target $(foreach t,$(FUZZ_TARGETS),fuzz_$(firstword $(subst :, ,$(t))))
	mkdir -p build-fuzz/crashes
	@failed=""; \
	$(foreach t,$(FUZZ_TARGETS),$(call run_fuzz,$(firstword $(subst :, ,$(t))),$(lastword $(subst :, ,$(t))))) \
	if [ -n "$$failed" ]; then echo "fuzz targets that failed:$$failed"; exit 1; fi

# One target: $(1) its name, $(2) its seed folder.
run_fuzz = echo "== fuzz_$(1)"; mkdir -p build-fuzz/corpus/$(1); \
	./build-fuzz/fuzz/fuzz_$(1) -max_total_time=$(FUZZ_SECONDS) $(or $(FUZZ_OPTIONS_$(1)),$(FUZZ_OPTIONS)) \
	  -artifact_prefix=build-fuzz/crashes/$(1)- build-fuzz/corpus/$(1) $(2) || failed="$$failed $(1)";

format:
	find src bench -name '*.h' -o -name '*.cpp' | xargs clang-format -i

clean:
	rm -rf build build-test build-bench build-fuzz
