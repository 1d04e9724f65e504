# The two commands of the README: `make play` builds and starts the game, `make test` builds
# and runs every test. Both install what is missing first. Beside them, `make web` builds the
# game as a web page into build-web/ and `make serve-web` serves that page on this machine.
.PHONY: play test deps build web serve-web

PORT ?= 8000

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default

play: build
	cd build/content && ../zorblax

test: deps
	scripts/run-tests.sh

web:
	@scripts/install-deps.sh web
	cmake --preset web
	cmake --build --preset web

serve-web: web
	@echo "The game is at http://127.0.0.1:$(PORT)/ (Ctrl+C stops the server)"
	cd build-web && python3 -m http.server --bind 127.0.0.1 $(PORT)
