.PHONY: run test deps build bench clean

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

bench: build
	bench/run build

clean:
	rm -rf build build-tsan
