# The two commands of the README: `make test` and `make run`. Both install
# what a fresh Debian machine lacks, build the x86_64 and i686 targets, and
# then test or start the program under Wine. The i686 build holds the
# programs and tools only (VEL_BUILD_TESTS is off there): its test programs
# could never run.

BUILD    ?= build
X64      := $(BUILD)/x86_64
X86      := $(BUILD)/i686
GENERATOR = -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps configure build test run clean

all: build

deps:
	@sh scripts/install-deps.sh

$(X64)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(X64) $(GENERATOR) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-x86_64-w64-mingw32.cmake

$(X86)/build.ninja: CMakeLists.txt | deps
	cmake -S . -B $(X86) $(GENERATOR) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-i686-w64-mingw32.cmake

configure: $(X64)/build.ninja $(X86)/build.ninja

build: configure
	cmake --build $(X64)
	cmake --build $(X86)

# Both suites run whatever the other gave; either failing fails the target.
# deps has installed every tool the checks hand output to, so a check that
# skipped itself lacks one anyway and fails the target too.
test: build
	sh scripts/run-test-suites.sh --no-skips $(BUILD)

run: build
	sh scripts/run-velwin.sh $(X64)

clean:
	rm -rf $(BUILD)
