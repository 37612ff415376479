# The two commands of the quick start:
#   make run    builds and starts the game
#   make test   builds everything and runs every test (what CI runs)
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
CMAKE_FLAGS ?=
# The sub-makes of the build say nothing about the directories they enter.
MAKEFLAGS += --no-print-directory

.PHONY: all bootstrap configure build run test docs bench sounds clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh

configure: bootstrap
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@bash scripts/build.sh $(BUILD) $(JOBS)

run: configure
	@bash scripts/build.sh $(BUILD) $(JOBS) hooprunner
	@$(BUILD)/src/hooprunner $(ARGS)

test: CMAKE_FLAGS += -DHR_WERROR=ON
test: build
	@bash scripts/run_tests.sh $(BUILD)

# The pictures in docs/, drawn again by the tests and the program that make them.
docs: build
	@bash scripts/make_docs.sh $(BUILD)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

sounds: configure
	@bash scripts/build.sh $(BUILD) $(JOBS) hr_render_sounds
	@$(BUILD)/tools/hr_render_sounds --out $(BUILD)/sounds

clean:
	@rm -rf $(BUILD)
