.PHONY: run test deps build bench clean gallery

JOBS := $(shell nproc)

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
	@if [ -z "$$DISPLAY" ] && [ -z "$$WAYLAND_DISPLAY" ]; then \
		echo "No display (DISPLAY and WAYLAND_DISPLAY are unset): showing kelto help instead of the application."; \
		./build/kelto help; \
	else \
		./build/orrindel; \
	fi

test: deps
	scripts/run-tests.sh

# Pictures of every view in light and dark: build/gallery/index.html.
gallery: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS) --target orrindel_gallery
	./build/tests/orrindel_gallery build/gallery

bench: build
	bench/run build

clean:
	rm -rf build build-tsan
