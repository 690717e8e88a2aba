# The two commands a newcomer types: `make run` and `make test`.
# The configure lines are the presets of CMakePresets.json (plain, asan,
# release, windows, ...), so an IDE that reads them makes the same builds;
# BUILD and ASAN are those presets' folders.
JOBS  ?= $(shell nproc)
BUILD := build
ASAN  := build-asan

.PHONY: all deps build run test test-fast test-asan bench format clean

all: build

deps:
	@./scripts/setup-deps.sh

$(BUILD)/CMakeCache.txt: CMakePresets.json
	cmake --preset plain

build: deps $(BUILD)/CMakeCache.txt
	cmake --build --preset plain -j $(JOBS)

# Only what it starts: the demo (the window with the simulated device listed
# first), and beside it the plain window and the simulator the README offers.
# No test, benchmark or campaign waits in front of the window.
RUN_TARGETS := du-vozizir-demo du-vozizir qvsim
run: deps $(BUILD)/CMakeCache.txt
	cmake --build --preset plain -j $(JOBS) --target $(RUN_TARGETS)
	./scripts/run-demo.sh $(BUILD)

# The plain build with warnings as errors, then the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer.
test: test-fast test-asan

test-fast: build
	ctest --preset plain -j $(JOBS)

test-asan: deps
	cmake --preset asan
	cmake --build --preset asan -j $(JOBS)
	ctest --preset asan -j $(JOBS)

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
	cmake --build --preset plain -j $(JOBS) --target qv_campaign_run
	$(BUILD)/tests/campaign/qv_campaign_run $(CAMPAIGN_ARGS)

# The libFuzzer targets (clang-14, address and undefined-behaviour
# sanitizers), each for a bounded time; not part of `make test`.
fuzz: deps
	JOBS=$(JOBS) ./scripts/fuzz.sh

# The Windows program and its tests, built here with MinGW-w64 and run under
# Wine; each installs what it needs when missing and builds PCRE2 from
# Debian's source. See "Windows" in the README.
#   windows        dist/windows/du-vozizir.exe: one static GUI program, with
#                  qvctl.exe, a per-user installer (.msi) and a portable .zip
#   test-windows   every plain test program and the window test under Wine
#   test-installer the .msi installed, started and removed under Wine
#   bench-windows  under Wine against the simulated device: the exchanges with the
#                  program's sleeper and a coarse one, a capture through the port
#                  and one through the window
.PHONY: windows test-windows test-installer bench-windows
windows:
	JOBS=$(JOBS) ./scripts/build-windows.sh

test-installer:
	JOBS=$(JOBS) ./scripts/test-installer.sh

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
