# The two commands: `make run` and `make test`. Both install what is missing first.
BUILD ?= build
SANITIZE ?= 0
ifeq ($(SANITIZE),1)
  BUILD := build-sanitize
  CMAKE_FLAGS := -DSANITIZE=ON -DCMAKE_BUILD_TYPE=Debug
else
  CMAKE_FLAGS := -DCMAKE_BUILD_TYPE=Release
endif

.PHONY: deps configure build run test bench fuzz clean install package

deps:
	@tools/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

run: build
	@tools/run-orvane $(BUILD)/orvane

test: build
ifeq ($(SANITIZE),1)
	@cd $(BUILD) && ASAN_OPTIONS=detect_leaks=1 ctest --output-on-failure -L unit
else
	@cd $(BUILD) && ctest --output-on-failure
endif

# Installs the program, its menu entry, icons and metadata under PREFIX
# (`make install PREFIX=~/.local` for the user alone; a leading ~ is the home
# folder even when the shell passed it on unexpanded).
PREFIX ?= /usr/local
install: build
	@cmake --install $(BUILD) --prefix "$(abspath $(patsubst ~/%,$(HOME)/%,$(PREFIX)))"

# The Debian package, $(BUILD)/orvane_<version>_<arch>.deb.
package: build
	@cmake --build $(BUILD) --target package

bench: build
	@cmake --build $(BUILD) --target benchmarks orvane_e2e
	@bench/run-all $(BUILD)

# Each fuzz harness for a minute, one after another, in the clang tree build-fuzz/.
fuzz: deps
	@fuzz/run-fuzzers build-fuzz 60

clean:
	rm -rf build build-sanitize build-fuzz
