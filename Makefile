.PHONY: run test test-sanitizers deps configure build bench clean gallery install uninstall

JOBS := $(shell nproc)
# Where `make install` puts the application: PREFIX/bin, PREFIX/lib/orrindel, PREFIX/share.
PREFIX ?= $(HOME)/.local

deps:
	@scripts/install-deps.sh

# The same options as the tests' build (scripts/run-tests.sh), so that `make test` reuses what
# `make run` built instead of building everything again.
configure: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORRINDEL_WERROR=ON -DCMAKE_INSTALL_PREFIX="$(PREFIX)"

# The executable, the tool's link and the libraries they load; nothing else.
build: configure
	cmake --build build -j $(JOBS) --target orrindel

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): showing kelto help instead of the application."; \
		./build/kelto help; \
	else \
		./build/orrindel; \
	fi

test: deps
	scripts/run-tests.sh

# The application's and the core's tests under AddressSanitizer with UndefinedBehaviorSanitizer,
# and the threaded parts under ThreadSanitizer, each in a build folder of its own.
test-sanitizers: deps
	scripts/run-sanitizer-tests.sh

# Pictures of every view in light and dark: build/gallery/index.html.
gallery: configure
	cmake --build build -j $(JOBS) --target orrindel_gallery
	./build/tests/orrindel_gallery build/gallery

bench: configure
	cmake --build build -j $(JOBS) --target orrindel_bench
	bench/run build

# The list of what was installed is kept for `make uninstall` (the install test writes CMake's own).
install: build
	cmake --install build --prefix "$(PREFIX)"
	cp build/install_manifest.txt build/installed-files.txt

uninstall:
	cmake -D MANIFEST=build/installed-files.txt -P cmake/Uninstall.cmake

clean:
	rm -rf build build-asan build-tsan
