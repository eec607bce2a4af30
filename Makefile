# make run    installs what is missing, builds and starts ORVEX
# make test   installs what is missing, builds and runs every test (plain, ASan+UBSan, TSan for threaded cases)
# make bench  also installs the benchmark peers, runs the benchmarks and the side-by-side
#             run of the whole program against ffplay, and ends with one table
# make fuzz   installs clang and runs every fuzz harness for FUZZ_SECONDS (default 60) each

JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CMAKE_GEN := -G Ninja

.PHONY: all deps configure build run test test-plain test-asan test-tsan bench fuzz format clean

all: build

deps:
	@scripts/install-deps

configure: deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: configure
	cmake --build build -j $(JOBS)

# Only what running needs (the program, its pictures, its libraries), not the tests.
# The data lives in the user's data folder. An empty build/ORVEX/patientdata
# left by an older build goes (rmdir takes only an empty folder); data an
# older build kept there is pointed out, never moved or deleted.
DATA_DIR = $(if $(XDG_DATA_HOME),$(XDG_DATA_HOME),$(HOME)/.local/share)/ORVEX
run: configure
	cmake --build build -j $(JOBS) --target orvex_program
	@rmdir build/ORVEX/patientdata 2>/dev/null || true
	@if [ -d build/ORVEX/patientdata ] || [ -e build/ORVEX/syscfg.ini ]; then \
	  echo "ORVEX's data folder is $(DATA_DIR). build/ORVEX still holds data of an older build,"; \
	  echo "which 'make clean' would delete; while build/ORVEX/patientdata is there, ORVEX keeps using it."; \
	  echo "To move it, with ORVEX closed (nothing in the data folder is replaced):"; \
	  echo "  mkdir -p '$(DATA_DIR)'; rmdir '$(DATA_DIR)/patientdata' 2>/dev/null"; \
	  echo "  mv -n build/ORVEX/patientdata build/ORVEX/syscfg.ini build/ORVEX/pacsqueue '$(DATA_DIR)/'"; \
	fi
	cd build/ORVEX && ./ORVEX

test-plain: build
	cd build && ctest -j $(JOBS) --output-on-failure

# The leak checker's own tracking of dynamically loaded thread-local blocks
# crashes its tracer with this glibc ("Tracer caught signal 11" after a test
# passed), so the sanitizer does not intercept __tls_get_addr; leaks are still
# checked.
test-asan: deps
	cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DORVEX_SANITIZE=address,undefined -DORVEX_PCH=ON
	cmake --build build-asan -j $(JOBS) --target asan_tests
	cd build-asan && ASAN_OPTIONS=detect_leaks=1:intercept_tls_get_addr=0 LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest -j $(JOBS) --output-on-failure -LE no-asan

test-tsan: deps
	cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DORVEX_SANITIZE=thread -DORVEX_PCH=ON
	cmake --build build-tsan -j $(JOBS) --target thread_tests
	cd build-tsan && TSAN_OPTIONS="halt_on_error=1 suppressions=$(CURDIR)/tests/tsan.supp" ctest -j $(JOBS) --output-on-failure -L threads

test: test-plain test-asan test-tsan

bench:
	@scripts/install-deps --bench
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DORVEX_BUILD_BENCH=ON -DORVEX_BUILD_TESTS=OFF
	cmake --build build-bench -j $(JOBS)
	@rm -rf build-bench/results && mkdir -p build-bench/results
	@for b in build-bench/bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then \
	  "$$b" --benchmark_min_time=0.2 --benchmark_out_format=json \
	    --benchmark_out=build-bench/results/$$(basename "$$b").json || exit 1; fi; done
	scripts/compare-player build-bench/ORVEX build-bench/results/compare-player.json 60 build-bench/results
	@scripts/bench-table build-bench/results

# The harnesses with libFuzzer, AddressSanitizer and UBSan in a clang tree;
# `make test` runs their corpora in the other trees.
fuzz:
	@scripts/install-deps --fuzz
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DORVEX_SANITIZE=address,undefined -DORVEX_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS) --target fuzzers
	scripts/fuzz build-fuzz $(FUZZ_SECONDS)

format:
	git ls-files '*.cpp' '*.h' '*.c' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-bench build-fuzz
