# The two commands of the README:
#   make demo   installs what is missing, builds, and runs an analysis on the sample data
#   make test   installs what is missing, builds with sanitizers, and runs the whole suite
#               (and the tabulation and raster suites again under ThreadSanitizer)
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/asan
TSAN_DIR := build/tsan

.PHONY: demo test build build-test fuzz-smoke tsan-test bootstrap bootstrap-test clean package

bootstrap:
	@scripts/bootstrap

bootstrap-test:
	@scripts/bootstrap --test

build: bootstrap
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DQUARO_TESTS=OFF -DQUARO_BENCH=OFF >/dev/null
	@cmake --build $(RELEASE_DIR) -j $(JOBS)

demo: build
	@scripts/demo $(RELEASE_DIR)

# The .deb of the release build (CPack), in build/release.
package: build
	@cmake --build $(RELEASE_DIR) --target package

# Line tables only (-g1): sanitizer reports keep their file and line, and
# the build spends far less time writing debug information.
build-test: bootstrap-test
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1 -DQUARO_SANITIZE=ON -DQUARO_FUZZ=ON >/dev/null
	@cmake --build $(TEST_DIR) -j $(JOBS)

# The fuzz harnesses, built by gcc as plain programs, each fed its seed
# corpus once (fuzz/run fuzzes them with clang's libFuzzer).
fuzz-smoke: build-test
	@cd $(TEST_DIR) && ctest --output-on-failure -L fuzz

# Data races and lock order in the parallel raster passes: only the
# tabulation, calibration and raster suites and the libraries they link, under
# ThreadSanitizer, in a build of their own (it cannot share one with
# AddressSanitizer).
tsan-test: bootstrap
	@cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1" -DQUARO_TSAN=ON -DQUARO_BENCH=OFF >/dev/null
	@cmake --build $(TSAN_DIR) -j $(JOBS) --target test_tabulation test_host_gdal_raster test_calibration
	@cd $(TSAN_DIR) && ctest --output-on-failure -j $(JOBS)

test: build-test fuzz-smoke tsan-test
	@cd $(TEST_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j $(JOBS) -LE fuzz

clean:
	rm -rf build
