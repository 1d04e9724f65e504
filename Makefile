# The two commands of the README: `make play` builds and starts the game, `make test` builds
# and runs every test. Both install what is missing first.
.PHONY: play test deps build

deps:
	@scripts/install-deps.sh

build: deps
	cmake --preset default
	cmake --build --preset default

play: build
	cd build/content && ../zorblax

test: deps
	scripts/run-tests.sh
