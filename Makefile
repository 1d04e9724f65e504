# The two commands of the README: `make play` builds and starts the game, `make test` builds
# and runs every test. Each installs what it needs first, and only that. Beside them, `make web`
# builds the game as a web page, leaving the site to publish in build-web/site/,
# `make serve-web` serves that folder on this machine and `make audit-web` prints a publisher's
# audit of it (Lighthouse's scores, mobile and desktop). `make windows` builds the Windows
# download, build-windows/zorblax-windows-x86_64.zip, on this Debian machine.
.PHONY: play test web serve-web audit-web windows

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
	python3 tools/web/serve_site.py build-web/site --port $(PORT)

audit-web: web
	@scripts/install-deps.sh audit
	python3 tools/web/audit/audit_site.py build-web/site

windows:
	@scripts/install-deps.sh windows
	scripts/build-windows.sh
