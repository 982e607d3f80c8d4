# The two commands of the quick start, and a few more for developers.
JOBS ?= $(shell nproc)

.PHONY: play test deps bench fuzz format format-check tidy clean web web-deps serve-web web-test \
        level-report check-generated check-includes package install dist

deps:
	@scripts/install-deps

play: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target inkblade
	./build/release/inkblade $(ARGS)

# Every test: the sanitizer build's (all labels: unit, process, window,
# soak), the optimised build's, the fuzzers, then the browser build's.
test: deps
	cmake --preset dev >/dev/null
	cmake --build --preset dev -j $(JOBS)
	ctest --preset dev -j $(JOBS)
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS)
	ctest --preset release -j $(JOBS)
	@$(MAKE) --no-print-directory fuzz
	@$(MAKE) --no-print-directory web-test

# The browser build: Emscripten, Chromium and the wasm libraries when missing
# (scripts/install-web-deps), then the page in build/web.
web-deps:
	@JOBS=$(JOBS) scripts/install-web-deps

web: web-deps
	cmake --preset web >/dev/null
	cmake --build --preset web -j $(JOBS) --target inkblade

# build/dist: the page as hosted, hashed names and precompressed files beside them.
dist: web
	cmake --build --preset web -j $(JOBS) --target dist

# Serves build/dist on 127.0.0.1 as a host should (PORT to choose the port) and
# prints the address.
serve-web: dist
	@scripts/serve-web $(PORT)

# The unit tests in node, then the page in headless Chromium.
web-test: web
	cmake --build --preset web -j $(JOBS)
	ctest --preset web -j $(JOBS)

# A .deb of the optimised build (cpack -G DEB) in build/release/package/.
package: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target inkblade
	cd build/release && cpack -G DEB

# Installs the optimised build under PREFIX (default /usr/local).
install: deps
	cmake --preset release -DCMAKE_INSTALL_PREFIX=$(or $(PREFIX),/usr/local) >/dev/null
	cmake --build --preset release -j $(JOBS) --target inkblade
	cmake --install build/release

# The fuzz targets, built with clang in build/fuzz, 20 seconds each.
fuzz: deps
	scripts/run-fuzzers

bench: deps
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) --target inkblade_bench
	./build/release/inkblade_bench

# docs/levels.md and its chart from every level played by every sim policy
# (MATCHES per level and policy, default 500; LEVEL_JOBS sim workers, default 4).
level-report: deps
	MATCHES=$(or $(MATCHES),500) JOBS=$(or $(LEVEL_JOBS),4) scripts/level-report

format:
	clang-format -i $$(git ls-files '*.cpp' '*.h')

# Fails on any file that `make format` would change.
format-check: deps
	scripts/check-format

# clang-tidy over every .cpp with .clang-tidy's checks and build/release's compile commands.
tidy: deps
	JOBS=$(JOBS) scripts/check-tidy

clean:
	rm -rf build

# Fails when the game includes the engine's internals or a backend, or the
# engine includes the game (scripts/check-includes names the file and include).
check-includes:
	@scripts/check-includes

# Fails when a generated asset differs from what scripts/make-*.py write.
check-generated: deps
	@scripts/check-generated
