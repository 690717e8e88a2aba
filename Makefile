# The two commands a newcomer types: `make run` and `make test`.
JOBS  ?= $(shell nproc)
BUILD ?= build
ASAN  ?= build-asan

.PHONY: all deps build run test test-fast test-asan bench format clean

all: build

deps:
	@./scripts/setup-deps.sh

$(BUILD)/CMakeCache.txt:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQV_WERROR=ON

build: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS)

run: build
	./scripts/run-demo.sh $(BUILD)

# The plain build with warnings as errors, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: test-fast test-asan

test-fast: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-asan: deps
	cmake -S . -B $(ASAN) -DCMAKE_BUILD_TYPE=Debug -DQV_WERROR=ON -DQV_SANITIZE=ON -DQV_BUILD_BENCHMARKS=OFF
	cmake --build $(ASAN) -j $(JOBS)
	ctest --test-dir $(ASAN) --output-on-failure -j $(JOBS)

bench: build
	./scripts/run-benchmarks.sh $(BUILD)

format:
	find src tests -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD) $(ASAN)

# The long fault campaign: random user sessions through the action table
# against a simulated device that misbehaves in every way the link allows;
# prints its figures and fails on a corruption. CAMPAIGN_ARGS passes options,
# e.g. CAMPAIGN_ARGS="--seed 5 --sequences 20000".
.PHONY: campaign fuzz
campaign: deps $(BUILD)/CMakeCache.txt
	cmake --build $(BUILD) -j $(JOBS) --target qv_campaign_run
	$(BUILD)/tests/campaign/qv_campaign_run $(CAMPAIGN_ARGS)

# The libFuzzer targets (clang-14, address and undefined-behaviour
# sanitizers), each for a bounded time; not part of `make test`.
fuzz: deps
	JOBS=$(JOBS) ./scripts/fuzz.sh

# The Windows program and its tests, built here with MinGW-w64 and run under
# Wine; each installs what it needs when missing and builds PCRE2 from
# Debian's source. See "Windows" in the README.
#   windows        dist/windows/du-vozizir.exe: one static GUI program
#   test-windows   every plain test program and the window test under Wine
#   bench-windows  the exchange benchmark under Wine against the simulated device
.PHONY: windows test-windows bench-windows
windows:
	JOBS=$(JOBS) ./scripts/build-windows.sh

test-windows:
	JOBS=$(JOBS) ./scripts/test-windows.sh

bench-windows:
	JOBS=$(JOBS) ./scripts/test-windows.sh --bench

# Installing from a source build, and the Debian packages.
#   install        the programs (stripped), desktop entry, icon, guide and manual
#                  pages under PREFIX (default /usr/local); DESTDIR is honoured;
#                  not the simulator and the demo (package du-vozizir-sim)
#   uninstall      removes what the last `make install` put there
#   package        build-package/packages/du-vozizir_*.deb and du-vozizir-sim_*.deb
#                  from a Release build (stripped); installs dpkg-dev when missing
#   check-package  installs both packages with apt, runs the programs from their
#                  installed place, removes them and checks nothing is left (root)
PREFIX  ?= /usr/local
PACKAGE ?= build-package
.PHONY: install uninstall package check-package
install: build
	cmake --install $(BUILD) --strip --component main --prefix $(PREFIX)

uninstall:
	cmake --build $(BUILD) --target uninstall

package: deps
	JOBS=$(JOBS) ./scripts/package.sh $(PACKAGE)

check-package: package
	./scripts/check-package.sh $(PACKAGE)/packages
