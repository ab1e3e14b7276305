.PHONY: run test deps build bench clean

JOBS := $(shell nproc)

deps:
	@scripts/install-deps.sh

build: deps
	cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build build -j $(JOBS)

run: build
	./build/kelto help

test: deps
	scripts/run-tests.sh

bench: build
	bench/run build

clean:
	rm -rf build build-tsan
