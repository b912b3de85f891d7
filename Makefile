BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
# Lets clones in other folders share one compiler cache.
export CCACHE_BASEDIR := $(CURDIR)
export CCACHE_NOHASHDIR := true

.PHONY: all deps configure check-packages build test run clean

all: build

deps:
	@bash tools/install-deps.sh

configure: deps
	@test -f $(BUILD)/build.ninja || cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

# Fails early when the build found something a fresh machine would not have.
check-packages: configure
	@bash tools/check-packages.sh $(BUILD)

build: configure
	cmake --build $(BUILD)

test: check-packages build
	bash tools/run-tests.sh $(BUILD)

run: check-packages build
	bash tools/run-app.sh $(BUILD)

clean:
	rm -rf $(BUILD)
