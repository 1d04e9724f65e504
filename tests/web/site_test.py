#!/usr/bin/python3
"""The site to publish (site/ of the browser build) and its server: the folder holds exactly the
files the page loads, named by their content, with a manifest whose icons are what it says; the
server serves that folder only, gzip-compressed where asked, with cache headers to suit. Exits
non-zero on the first check that fails, 77 when there is no site (no emscripten).

Usage: site_test.py WEB_BUILD_DIR
"""

import gzip
import http.client
import json
import os
import re
import struct
import sys
import threading

here = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(here, "..", "..", "tools", "web"))
from serve_site import SiteServer  # noqa: E402


class Failure(Exception):
    pass


def check(condition, message):
    if not condition:
        raise Failure(message)
    print("ok  ", message, flush=True)


NAMED = re.compile(r"^(zorblax|icon-32|icon-192|icon-512|manifest)-[0-9a-f]{10}"
                   r"\.(js|wasm|data|png|webmanifest)$")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24]) if head[:8] == b"\x89PNG\r\n\x1a\n" else None


def check_folder(site):
    names = sorted(os.listdir(site))
    stems = sorted(NAMED.match(name).group(1) + "." + NAMED.match(name).group(2)
                   for name in names if NAMED.match(name))
    check(stems == sorted(["zorblax.js", "zorblax.wasm", "zorblax.data", "icon-32.png",
                           "icon-192.png", "icon-512.png", "manifest.webmanifest"])
          and len(names) == len(stems) + 2 and "index.html" in names and "sw.js" in names,
          "the site holds the page, its worker and content-named files only: %s" % names)
    with open(os.path.join(site, "index.html")) as f:
        page = f.read()
    with open(os.path.join(site, "sw.js")) as f:
        worker = f.read()
    kept = json.loads(re.search(r"var FILES = (\[.*?\]);", worker).group(1))
    named = [name for name in names if NAMED.match(name)]
    check(sorted(kept) == named and all(name in page for name in named
                                        if not name.startswith("icon-5")),
          "the worker keeps every file and the page names every one it loads")
    manifest_name = next(name for name in names if name.startswith("manifest-"))
    with open(os.path.join(site, manifest_name)) as f:
        manifest = json.load(f)
    icons = {icon["sizes"]: icon["src"] for icon in manifest["icons"]}
    check(all(manifest.get(key) for key in ("name", "short_name", "start_url", "display",
                                            "background_color"))
          and sorted(icons) == ["192x192", "512x512"]
          and all(png_size(os.path.join(site, src)) == tuple(map(int, size.split("x")))
                  for size, src in icons.items()),
          "the manifest names the game, its start, display and colour, and icons of 192 and "
          "512 pixels that are those sizes")
    return named


def request(server, method, path, headers=None):
    connection = http.client.HTTPConnection("127.0.0.1", server.server_address[1], timeout=10)
    try:
        connection.request(method, path, headers=headers or {})
        reply = connection.getresponse()
        return reply.status, {k.lower(): v for k, v in reply.getheaders()}, reply.read()
    finally:
        connection.close()


def check_server(site, named):
    with open(os.path.join(site, "index.html"), "rb") as f:
        page = f.read()
    wasm = next(name for name in named if name.endswith(".wasm"))
    with open(os.path.join(site, wasm), "rb") as f:
        program = f.read()
    # A build folder's file next to the site, which must stay out of reach.
    outside = os.path.join(os.path.dirname(os.path.abspath(site)), "CMakeCache.txt")
    server = SiteServer(site, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        status, headers, body = request(server, "GET", "/", {"Accept-Encoding": "gzip, br"})
        check(status == 200 and headers.get("content-encoding") == "gzip"
              and gzip.decompress(body) == page and headers.get("cache-control") == "no-cache"
              and "Accept-Encoding" in headers.get("vary", ""),
              "the page comes gzipped where the browser accepts it, and is asked again each time")
        status, headers, body = request(server, "GET", "/" + wasm)
        check(status == 200 and body == program and "content-encoding" not in headers
              and headers.get("content-type") == "application/wasm"
              and "immutable" in headers.get("cache-control", ""),
              "a content-named file comes as it is to a browser that asks for no compression, "
              "kept for good")
        status, headers, body = request(server, "GET", "/" + wasm, {"Accept-Encoding": "gzip"})
        tag = headers.get("etag")
        status, headers, body = request(server, "GET", "/" + wasm,
                                        {"Accept-Encoding": "gzip", "If-None-Match": tag})
        check(status == 304 and body == b"", "an unchanged file costs a 304")
        status, headers, body = request(server, "HEAD", "/sw.js", {"Accept-Encoding": "gzip"})
        check(status == 200 and body == b"" and headers.get("cache-control") == "no-cache",
              "HEAD answers with the headers only; the worker is asked again each time")
        refused = []
        for path in ("/../CMakeCache.txt", "/%2e%2e/CMakeCache.txt", "/..%2fCMakeCache.txt",
                     "/" + outside, "/.hidden", "/nothing.js", "/site/index.html"):
            status, _, _ = request(server, "GET", path)
            if status != 404:
                refused.append((path, status))
        check(not refused, "nothing outside the site is served %s" % (refused or ""))
    finally:
        server.shutdown()
        server.server_close()


def main():
    web = os.path.abspath(sys.argv[1])
    site = os.path.join(web, "site")
    if not os.path.exists(os.path.join(site, "index.html")):
        print("skipped: no browser site in %s (emscripten is not installed)" % site)
        return 77
    check_server(site, check_folder(site))
    return 0


if __name__ == "__main__":
    try:
        sys.exit(main())
    except Failure as failure:
        print("FAIL", failure, flush=True)
        sys.exit(1)
