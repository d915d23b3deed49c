# The two commands of the README: `make run` and `make test`.
# Both install what is missing, configure and build one tree under build/.
JOBS ?= $(shell nproc)

.PHONY: all deps configure build run test package bench fuzz fuzz-run clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake --preset default >/dev/null

build: configure
	@cmake --build --preset default -j $(JOBS)

run: build
	./build/src/app/lantica

# The fuzz targets run first so that ctest's summary closes the output.
test: build
	@$(MAKE) --no-print-directory fuzz-run
	@QT_QPA_PLATFORM=offscreen ctest --preset default -j $(JOBS)

# The Debian package, under build/.
package: build
	@cmake --build --preset default --target package

bench: deps
	@cmake --preset release >/dev/null
	@cmake --build --preset release -j $(JOBS)
	@for b in $$(find build-release/bench -type f -executable -name '*_bench'); do echo "== $$b"; $$b; done

fuzz: deps
	@cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target fuzz_targets

# Every fuzz target for FUZZ_SECONDS each (300 seconds shared by default).
fuzz-run: fuzz
	@QT_QPA_PLATFORM=offscreen bash scripts/run-fuzz

clean:
	rm -rf build build-asan build-release build-fuzz
