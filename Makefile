# The two commands of the quick start:
#   make run    builds and starts the game
#   make test   builds everything and runs every test (what CI runs)
BUILD ?= build
JOBS ?= $(shell nproc 2>/dev/null || echo 4)
CMAKE_FLAGS ?=
# The sub-makes of the build say nothing about the directories they enter.
MAKEFLAGS += --no-print-directory

.PHONY: all bootstrap configure build run test docs contact-sheet bench sounds clean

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

# docs/levels.png: one shot of every level, played by the bot under a virtual display.
contact-sheet: configure
	@bash scripts/build.sh $(BUILD) $(JOBS) hooprunner
	@bash scripts/build.sh $(BUILD) $(JOBS) hr_contact_sheet
	@bash scripts/contact_sheet.sh $(BUILD)

# Every benchmark, the whole game last: its table has one row a level (bench/README.md).
bench: build
	@for b in $(BUILD)/bench/bench_*; do \
	  [ "$$b" = "$(BUILD)/bench/bench_whole_game" ] || { echo "== $$b"; $$b --benchmark_min_time=0.2; }; \
	done
	@echo "== the whole game, level by level"
	@$(BUILD)/bench/bench_whole_game

sounds: configure
	@bash scripts/build.sh $(BUILD) $(JOBS) hr_render_sounds
	@$(BUILD)/tools/hr_render_sounds --out $(BUILD)/sounds

clean:
	@rm -rf $(BUILD)

# The browser build (WebAssembly and WebGL2): build-web/ holds the page. Its third-party
# libraries are built once into WEB_CACHE; everything compiles with two jobs at most.
WEB_BUILD ?= build-web
WEB_CACHE ?= $(HOME)/.cache/hooprunner-web
WEB_JOBS ?= 2
WEB_HOST ?= 127.0.0.1
WEB_PORT ?= 8080

.PHONY: web serve-web web-test

web: bootstrap
	@bash scripts/bootstrap_web.sh $(WEB_CACHE)
	@NODE_PATH=/usr/share/nodejs emcmake cmake -S . -B $(WEB_BUILD) -DCMAKE_BUILD_TYPE=Release \
	  -DHR_WERROR=ON -DHR_WEB_PREFIX=$(WEB_CACHE)/prefix >/dev/null
	@NODE_PATH=/usr/share/nodejs cmake --build $(WEB_BUILD) -j $(WEB_JOBS)

serve-web: web
	@echo "serving $(WEB_BUILD) on http://$(WEB_HOST):$(WEB_PORT)/"
	@python3 -m http.server --bind $(WEB_HOST) --directory $(WEB_BUILD) $(WEB_PORT)

# The page in headless Chromium against the native headless program.
web-test: CMAKE_FLAGS += -DHR_WERROR=ON
web-test: web configure
	@bash scripts/build.sh $(BUILD) $(JOBS) hooprunner
	@node web/test/web_test.mjs --page $(WEB_BUILD) --native $(BUILD)/src/hooprunner \
	  --assets assets $(if $(WEB_SHOT),--shot $(WEB_SHOT))
