# Entry points: `make run` and `make test`. Both install missing packages first.
BUILD ?= build
BUILD_TYPE ?= RelWithDebInfo
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?=

FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 600
FUZZ_SMOKE_SECONDS ?= 20

.PHONY: all deps configure build run test test-sanitize bench bench-compare clean install deb docs \
	fuzz fuzz-build fuzz-libfuzzer fuzz-smoke fuzz-model

all: build

export WF_DEPS_EXTRA
deps:
	@scripts/deps.sh

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) $(CMAKE_FLAGS)

configure: $(BUILD)/build.ninja

build: deps configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/src/app/wrenfold $(ARGS)

# The tests also check the desktop entry (desktop-file-validate).
test: WF_DEPS_EXTRA += test
test: build
	ctest --test-dir $(BUILD) --output-on-failure --no-tests=error -j $(JOBS)

# The whole suite under AddressSanitizer and UndefinedBehaviorSanitizer, in its own build folder
# (assertions on, lightly optimised so that the suite does not crawl).
test-sanitize: deps
	cmake -S . -B $(BUILD)-sanitize -G Ninja -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-g -O1" \
		-DWF_SANITIZE=ON -DWF_BENCH=OFF
	cmake --build $(BUILD)-sanitize -j $(JOBS)
	ctest --test-dir $(BUILD)-sanitize --output-on-failure --no-tests=error -j $(JOBS) -E '^e2e\.'
	@# The desktop program in Xvfb: the system's desktop libraries (D-Bus, X) lose memory that is
	@# not ours, so there only the leak check is off.
	ASAN_OPTIONS=detect_leaks=0 ctest --test-dir $(BUILD)-sanitize --output-on-failure \
		--no-tests=error -R '^e2e\.'

# Random editing against the string model for FUZZ_SECONDS with a random seed, which it prints
# first (WF_MODEL_SEED=n repeats one); a failure is shrunk and printed as a replayable case.
fuzz-model: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target model_tests
	WF_MODEL_SECONDS=$(FUZZ_SECONDS) $(BUILD)/tests/model_tests --gtest_filter=EditingModel.LongRun

# libFuzzer harnesses (fuzz/), built with clang in their own folder; the libraries carry the
# fuzzer's coverage instrumentation and both sanitizers.
fuzz-build:
	@WF_DEPS_EXTRA=fuzz scripts/deps.sh
	cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
		-DCMAKE_BUILD_TYPE=RelWithDebInfo "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-g -O1" \
		-DWF_FUZZ=ON -DWF_TESTS=OFF -DWF_BENCH=OFF
	cmake --build $(FUZZ_BUILD) -j $(JOBS)

# Every harness for FUZZ_SECONDS in turn, keeping what it learns in $(FUZZ_BUILD)/corpus.
fuzz-libfuzzer: fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) scripts/fuzz.sh long $(FUZZ_SECONDS)

# CI: every harness replays its seeds and fuzzes briefly with a fixed seed; any finding fails.
fuzz-smoke: fuzz-build
	FUZZ_BUILD=$(FUZZ_BUILD) scripts/fuzz.sh smoke $(FUZZ_SMOKE_SECONDS)

fuzz: fuzz-model fuzz-libfuzzer

bench: build
	@for b in $(BUILD)/bench/*_bench; do echo "== $$b"; "$$b" || exit 1; done

# Whole-process scenarios beside vim on the generated corpus (made once, checked by its sums).
CORPUS ?= $(BUILD)/corpus
RUNS ?= 5
COMPARE_ARGS ?=
bench-compare: configure
	@WF_DEPS_EXTRA=bench scripts/deps.sh
	cmake --build $(BUILD) -j $(JOBS) --target wf_scenario wrenfold
	@if ! (cd $(CORPUS) 2>/dev/null && sha256sum --quiet -c SHA256SUMS >/dev/null 2>&1); then \
		echo "bench-compare: generating the corpus in $(CORPUS)"; \
		python3 bench/gen_corpus.py $(CORPUS); \
	fi
	python3 bench/compare.py $(BUILD)/bench/wf_scenario $(CORPUS) --runs $(RUNS) $(COMPARE_ARGS)
	python3 bench/ui_latency.py $(BUILD)/src/app/wrenfold $(CORPUS) --runs $(RUNS)
	python3 bench/startup.py $(BUILD)/src/app/wrenfold $(CORPUS) --runs $(RUNS)

# The user guide's screenshots (docs/images/), made by the scripts in docs/ on the headless
# program with a program folder of its own (and the command line of a script's "#!args" line).
docs: build
	@for s in docs/*.wfs; do \
		home=$$(mktemp -d) && \
		(cd docs && $(CURDIR)/$(BUILD)/src/app/wrenfold --home "$$home" --headless \
			--script "$$(basename "$$s")" $$(sed -n 's/^#!args //p' "$$(basename "$$s")")) ; \
		code=$$?; rm -rf "$$home"; \
		[ $$code -eq 0 ] || exit $$code; echo "docs: $$s"; \
	done

# Installs into PREFIX (default /usr/local; DESTDIR is honoured as usual).
PREFIX ?= /usr/local
install: build
	cmake --install $(BUILD) --prefix $(PREFIX) --strip

# A Debian package in $(BUILD)/package/, depending on the libraries the binary really links.
deb: WF_DEPS_EXTRA += package
deb: build
	cd $(BUILD) && cpack -G DEB
	@ls $(BUILD)/package/*.deb

clean:
	rm -rf $(BUILD) $(BUILD)-sanitize $(FUZZ_BUILD)
