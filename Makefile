# The two commands of the README: `make play` builds and starts the game, `make test` builds
# and runs every test. Each installs what it needs first, and only that. Beside them, `make web`
# builds the game as a web page into build-web/ and `make serve-web` serves that page on this
# machine. `make windows` builds the Windows download,
# build-windows/zorblax-windows-x86_64.zip, on this Debian machine.
.PHONY: play test web serve-web windows

PORT ?= 8000
# JOBS=N builds (and tests) with N parallel jobs; every core unless told.
JOBS ?= $(shell nproc)
export JOBS

# A build tree that already holds the tests keeps them; a new one gets only the game.
play:
	@scripts/install-deps.sh play
	@[ -f build/CMakeCache.txt ] || cmake --preset play
	cmake --build build --target zorblax-play -j $(JOBS)
	cd build/content && ../zorblax

test:
	@scripts/install-deps.sh test
	scripts/run-tests.sh

web:
	@scripts/install-deps.sh web
	cmake --preset web
	cmake --build --preset web -j $(JOBS)

serve-web: web
	@echo "The game is at http://127.0.0.1:$(PORT)/ (Ctrl+C stops the server)"
	cd build-web && python3 -m http.server --bind 127.0.0.1 $(PORT)

windows:
	@scripts/install-deps.sh windows
	scripts/build-windows.sh
