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

# The plain C++ parts and their tests cross-compiled for Windows (MinGW-w64)
# and run under Wine, the Win32 serial layer against the simulated device.
# Installs MinGW-w64 and Wine when missing. See docs/windows.md.
.PHONY: test-windows package-windows
test-windows:
	JOBS=$(JOBS) ./scripts/test-windows.sh

# On Windows, in an MSYS2 UCRT64 shell: the program and everything it loads in
# dist/du-vozizir. windeployqt brings Qt's libraries and plugins; the DLLs that
# they and the program load from MSYS2 itself (PCRE2, the compiler's runtime
# and the rest) are copied after it. See docs/windows.md.
WINDIST ?= dist/du-vozizir
package-windows:
	@[ "$$MSYSTEM" = UCRT64 ] || { echo "package-windows runs in an MSYS2 UCRT64 shell on Windows"; exit 1; }
	cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF -DQV_BUILD_BENCHMARKS=OFF
	cmake --build build-windows --target du-vozizir
	rm -rf $(WINDIST) && mkdir -p $(WINDIST)
	cp build-windows/src/app/gui/du-vozizir.exe $(WINDIST)/
	deploy=$$(command -v windeployqt6 || command -v windeployqt-qt6 || command -v windeployqt); \
	  "$$deploy" --release --no-translations --no-system-d3d-compiler --no-opengl-sw $(WINDIST)/du-vozizir.exe
	find $(WINDIST) -name '*.exe' -o -name '*.dll' | xargs ldd \
	  | awk '$$3 ~ /^\/ucrt64\// {print $$3}' | sort -u | xargs -r cp -n -t $(WINDIST)/
