BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
# `make package SERVER=https://api.example.org` and `make windows SERVER=…`:
# the game server the built package talks to when no deployment settings
# file names one (its WebSocket at /ws of the same host). Empty: none.
SERVER ?=
# `make fuzz`: libFuzzer targets with clang in their own tree, each run for
# FUZZ_SECONDS (FUZZ_TARGETS: some of them; FUZZ_JOBS: how many at once).
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
FUZZ_JOBS ?= 1
# `make sanitize`: the rules, engine, book, core and services suites under
# AddressSanitizer and UBSan, built by GCC (its runtimes come with it; the
# default build is clang's, so this keeps the tree building with both).
SANITIZE_BUILD ?= build-asan
SANITIZE_LABELS ?= ^(rules|engine|book|core|services)$$
# `make soak`: the whole-client fault soak (tests/online/test_fault_soak.cpp)
# over GAMES games; `make test` runs its smoke form of 2 games.
GAMES ?= 50
SOAK_SEED ?= 1
SOAK_SCALE ?= 10
# Minutes of game time the server is away mid-game in the soak's long outage
# (the smoke form in `make test` runs none).
SOAK_OUTAGE_MINUTES ?= 3
# QtTest ends a run past its watchdog's 5 minutes, which 50 games on a loaded
# machine outlast.
SOAK_TIMEOUT_MS ?= 3600000
# `make test-windows`: the program's Windows parts cross-built with mingw-w64
# and checked under wine.
WIN32_BUILD ?= build-win32
# `make windows`: the program cross-built for Windows against the Windows kit
# (built once into WIN_KIT), packed as an installer and a zip in
# $(WIN_DIST_BUILD)/dist.
WIN_DIST_BUILD ?= build-windows
# `make test-windows` also cross-builds the rules, engine, book, core and
# services suites against the kit and runs them under wine.
WIN_SUITES_BUILD ?= build-windows-suites
WIN_KIT ?= $(HOME)/.cache/pelvaro-win-kit
# `make build-cost`'s scratch tree.
COST_BUILD ?= build-cost
# `make gallery`: every screen in every theme, language and size, with an
# index.html contact sheet.
GALLERY ?= $(BUILD)/gallery
# Lets clones in other folders share one compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true
# Units that read a precompiled header are cached by its preprocessed form.
export CCACHE_SLOPPINESS := pch_defines,time_macros,include_file_mtime,include_file_ctime

.PHONY: all deps configure check-packages build test run soak clean fuzz sanitize test-windows build-cost gallery \
	windows windows-kit package layout-unused

all: build

deps:
	@bash tools/install-deps.sh

# CMake runs again whenever the flags or SERVER differ from the ones the tree
# was made with (kept in $(BUILD)/configure-flags.txt); its cache is dropped
# first, so a flag left out is gone too, not kept from an earlier run. SERVER
# reaches CMake through the environment, never through the shell's parsing.
configure: export PELVARO_DEFAULT_SERVER := $(SERVER)
configure: deps
	@flags='-G Ninja $(subst ','\'',$(CMAKE_FLAGS))'; want="$$flags server=$$PELVARO_DEFAULT_SERVER"; \
	stamp=$(BUILD)/configure-flags.txt; \
	if [ ! -f $(BUILD)/build.ninja ] || [ "$$(cat $$stamp 2>/dev/null)" != "$$want" ]; then \
	  if [ -f $$stamp ]; then rm -f $(BUILD)/CMakeCache.txt; fi; \
	  eval cmake -S . -B $(BUILD) $$flags '"-DPELVARO_DEFAULT_SERVER=$$PELVARO_DEFAULT_SERVER"' && \
	    printf '%s\n' "$$want" > $$stamp; \
	fi

# Fails early when the build found something a fresh machine would not have.
check-packages: configure
	@bash tools/check-packages.sh $(BUILD)

build: configure
	cmake --build $(BUILD)

test: check-packages build
	bash tools/run-tests.sh $(BUILD)

# The finish check's suites write their pictures; a finding does not stop the
# gallery (`make test` reports it).
gallery: check-packages build
	rm -rf $(GALLERY)
	-PELVARO_SCREENSHOT_DIR=$(abspath $(GALLERY)) bash tools/run-tests.sh $(BUILD) -L layout
	python3 tools/make_gallery.py $(GALLERY)

# The lines of tests/layout_exceptions.txt that a whole finish-check run no longer needs.
layout-unused: check-packages build
	bash tools/unused-layout-exceptions.sh $(BUILD)

run: check-packages build
	bash tools/run-app.sh $(BUILD)

soak: check-packages
	cmake --build $(BUILD) --target test_fault_soak
	QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES='qt.qpa.*=false' PELVARO_AUDIO_OUTPUT=null \
		QTEST_FUNCTION_TIMEOUT=$(SOAK_TIMEOUT_MS) PELVARO_SOAK_GAMES=$(GAMES) PELVARO_SOAK_SEED=$(SOAK_SEED) PELVARO_SOAK_SCALE=$(SOAK_SCALE) \
		PELVARO_SOAK_OUTAGE_MINUTES=$(SOAK_OUTAGE_MINUTES) \
		$(BUILD)/tests/test_fault_soak

# The fuzzing compiler is not needed by `make test`, so it has a list of its own.
fuzz: deps
	@bash tools/install-deps.sh tools/fuzz-packages.txt
	@test -f $(FUZZ_BUILD)/build.ninja || CC=clang CXX=clang++ cmake -S . -B $(FUZZ_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELVARO_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target pelvaro_fuzz_targets
	FUZZ_JOBS=$(FUZZ_JOBS) bash tools/run-fuzz.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

sanitize: deps
	@test -f $(SANITIZE_BUILD)/build.ninja || CXX=g++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo -DPELVARO_SANITIZE=ON
	cmake --build $(SANITIZE_BUILD) --target pelvaro_sanitize_suites
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
		bash tools/run-tests.sh $(SANITIZE_BUILD) -L '$(SANITIZE_LABELS)'

# mingw-w64 and wine (about 1 GB) are not needed by `make test`, which skips
# the `wine` tests without them, so they have a list of their own.
# Then the suites of the layers below the screens, cross-built against the
# Windows kit and run under wine (summary in $(WIN_SUITES_BUILD)/suite-summary.txt).
# Then the installer: silently into a fresh wine prefix, the installed
# program started under wine in Xvfb against the Linux development server
# (screenshots and figures in $(WIN_DIST_BUILD)/app-check), then the
# installer's and the uninstaller's wizards page by page into another prefix.
test-windows: windows configure
	bash tools/run-windows-tests.sh $(WIN32_BUILD)
	PELVARO_WIN_KIT=$(WIN_KIT) bash tools/run-windows-suites.sh $(WIN_SUITES_BUILD)
	cmake --build $(BUILD) --target pelvaro app pelvaro-devserver
	bash tools/run-windows-app-check.sh $$(ls -t $(WIN_DIST_BUILD)/dist/Pelvaro-*-setup.exe | head -1) \
		$(BUILD) $(WIN_DIST_BUILD)/app-check
	bash tools/run-windows-installer-check.sh $$(ls -t $(WIN_DIST_BUILD)/dist/Pelvaro-*-setup.exe | head -1) \
		$(WIN_DIST_BUILD)/app-check

# The Windows kit: Qt and the app's other libraries for Windows, built from
# their sources once (about 100 processor-minutes) and again only when an
# input changes.
windows-kit: deps
	@bash tools/install-deps.sh tools/windows-packages.txt
	PELVARO_WIN_KIT=$(WIN_KIT) bash tools/build-windows-kit.sh

windows: export PELVARO_DEFAULT_SERVER := $(SERVER)
windows: windows-kit
	PELVARO_WIN_KIT=$(WIN_KIT) bash tools/build-windows.sh $(WIN_DIST_BUILD)

# The .deb for Linux players, in $(BUILD)/package; tools/package-check.sh
# installs it into an empty Debian 12 root.
package: check-packages
	@bash tools/install-deps.sh tools/package-packages.txt
	cmake --build $(BUILD) --target pelvaro app
	cd $(BUILD) && cpack -G DEB

# What a cold build of everything `make test` builds costs (no compiler cache),
# in build-cost/.
build-cost: deps
	bash tools/build-cost.sh $(COST_BUILD)

# Every tree the targets above make; the Windows kit ($(WIN_KIT)) is a cache
# outside the checkout, kept.
clean:
	rm -rf $(BUILD) $(FUZZ_BUILD) $(SANITIZE_BUILD) $(WIN32_BUILD) $(WIN_DIST_BUILD) $(WIN_SUITES_BUILD) $(COST_BUILD)
