# Two commands do all the set-up on a fresh Debian machine:
#   make run    builds the product (i386) and runs the box on its bundled cable network
#   make test   builds the product and the sanitizer builds and runs every test in each
JOBS ?= $(shell nproc)
FLAVOURS := i386 tsan asan

.PHONY: run test deps build build-fuzz bench clean $(addprefix build-,$(FLAVOURS)) $(addprefix test-,$(FLAVOURS))

deps:
	@bash scripts/install-deps.sh

build/%/CMakeCache.txt: | deps
	cmake -S . -B build/$* -DORX_FLAVOUR=$* -DCMAKE_BUILD_TYPE=RelWithDebInfo

$(addprefix build-,$(FLAVOURS)): build-%: build/%/CMakeCache.txt
	cmake --build build/$* -j $(JOBS)

build: build-i386

$(addprefix test-,$(FLAVOURS)): test-%: build-%
	ctest --test-dir build/$* -j $(JOBS) --output-on-failure --timeout 300 --repeat until-pass:3

# The SI fuzz run's own clang build, made with every core before the asan tests share the machine.
build-fuzz:
	FUZZ_BUILD_ONLY=1 bash tests/scripts/fuzz_si.sh "" $(CURDIR) || [ $$? -eq 77 ]

test-asan: build-fuzz

# Each build compiles with every core, then runs its tests; the next build follows.
test: deps
	$(MAKE) test-i386 test-tsan test-asan

run: build-i386
	bash scripts/run-box.sh $(CURDIR)/build/i386/orvexapp var/box $(CURDIR)/build/i386/network

bench: build-i386
	@for b in build/i386/bench/bench_*; do echo "== $$b"; $$b; done

clean:
	rm -rf build var
