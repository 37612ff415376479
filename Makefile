# The two commands of the quick start:
#   make run    builds and starts the game
#   make test   builds everything and runs every test (what CI runs)
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
CMAKE_FLAGS ?=

.PHONY: all bootstrap configure build run test bench sounds clean

all: build

bootstrap:
	@bash scripts/bootstrap.sh

configure: bootstrap
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

run: configure
	@cmake --build $(BUILD) -j $(JOBS) --target hooprunner
	@$(BUILD)/src/hooprunner $(ARGS)

test: CMAKE_FLAGS += -DHR_WERROR=ON
test: build
	@bash scripts/run_tests.sh $(BUILD)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b --benchmark_min_time=0.2; done

sounds: configure
	@cmake --build $(BUILD) -j $(JOBS) --target hr_render_sounds
	@$(BUILD)/tools/hr_render_sounds --out $(BUILD)/sounds

clean:
	@rm -rf $(BUILD)
