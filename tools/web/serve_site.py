#!/usr/bin/python3
"""Serves the built site (build-web/site/) on this machine as a static host should: that folder
and nothing outside it, gzip-compressed where the browser accepts it, files named by their
content (zorblax-1a2b3c4d5e.wasm) kept by browsers for a year, and the page, the service worker
and anything else asked again each time (with an ETag, so an unchanged file costs a 304).

Usage: serve_site.py SITE_DIR [--port PORT] [--bind ADDRESS]
"""

import argparse
import email.utils
import gzip
import hashlib
import http.server
import os
import re
import sys
import threading
import urllib.parse

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".webmanifest": "application/manifest+json",
    ".json": "application/json",
    ".png": "image/png",
    ".txt": "text/plain; charset=utf-8",
}
# PNG is compressed already.
COMPRESSED_TYPES = {".html", ".js", ".wasm", ".data", ".webmanifest", ".json", ".txt"}
CONTENT_NAMED = re.compile(r"-[0-9a-f]{10}\.[a-z]+$")
FOREVER = "public, max-age=31536000, immutable"
REVALIDATE = "no-cache"


class SiteFiles:
    """The folder's files as served, read once and kept with their gzipped form and ETag until
    the file changes."""

    def __init__(self, root):
        self.root = os.path.realpath(root)
        self.lock = threading.Lock()
        self.kept = {}

    def path_of(self, url_path):
        """The file a request path names inside the folder, or None."""
        path = urllib.parse.unquote(url_path.split("?", 1)[0].split("#", 1)[0])
        if path.endswith("/"):
            path += "index.html"
        parts = [part for part in path.split("/") if part]
        if any(part in (".", "..") or part.startswith(".") or "\\" in part for part in parts):
            return None
        full = os.path.realpath(os.path.join(self.root, *parts))
        if os.path.commonpath([full, self.root]) != self.root or not os.path.isfile(full):
            return None
        return full

    def get(self, full):
        stat = os.stat(full)
        key = (stat.st_mtime_ns, stat.st_size)
        with self.lock:
            kept = self.kept.get(full)
            if kept and kept[0] == key:
                return kept[1]
        with open(full, "rb") as f:
            body = f.read()
        suffix = os.path.splitext(full)[1]
        entry = {
            "body": body,
            "gzip": gzip.compress(body, 9, mtime=0) if suffix in COMPRESSED_TYPES else None,
            "etag": '"%s"' % hashlib.sha256(body).hexdigest()[:16],
            "type": TYPES.get(suffix, "application/octet-stream"),
            "modified": email.utils.formatdate(stat.st_mtime, usegmt=True),
            "cache": FOREVER if CONTENT_NAMED.search(full) else REVALIDATE,
        }
        with self.lock:
            self.kept[full] = (key, entry)
        return entry


def accepts_gzip(header):
    for part in (header or "").split(","):
        name, _, params = part.strip().partition(";")
        if name.strip().lower() in ("gzip", "*"):
            quality = params.strip()
            return not (quality.startswith("q=") and float(quality[2:] or 0) == 0)
    return False


class SiteHandler(http.server.BaseHTTPRequestHandler):
    files = None  # a SiteFiles, set on the server's handler class
    quiet = False
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        self.answer(send_body=True)

    def do_HEAD(self):
        self.answer(send_body=False)

    def answer(self, send_body):
        full = self.files.path_of(self.path)
        if full is None:
            body = b"Not found\n"
            self.send_response(404)
            self.send_header("Content-Type", "text/plain; charset=utf-8")
            self.send_header("Content-Length", str(len(body)))
            self.send_header("Cache-Control", REVALIDATE)
            self.end_headers()
            if send_body:
                self.wfile.write(body)
            return
        entry = self.files.get(full)
        packed = entry["gzip"] is not None and accepts_gzip(self.headers.get("Accept-Encoding"))
        body = entry["gzip"] if packed else entry["body"]
        etag = entry["etag"][:-1] + ('-gz"' if packed else '"')
        unchanged = etag in [tag.strip() for tag in
                             (self.headers.get("If-None-Match") or "").split(",")]
        self.send_response(304 if unchanged else 200)
        self.send_header("Cache-Control", entry["cache"])
        self.send_header("ETag", etag)
        self.send_header("Last-Modified", entry["modified"])
        if entry["gzip"] is not None:
            self.send_header("Vary", "Accept-Encoding")
        if unchanged:
            self.end_headers()
            return
        self.send_header("Content-Type", entry["type"])
        if packed:
            self.send_header("Content-Encoding", "gzip")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("X-Content-Type-Options", "nosniff")
        self.end_headers()
        if send_body:
            self.wfile.write(body)

    def log_message(self, *args):
        if not self.quiet:
            super().log_message(*args)


class SiteServer(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, root, address=("127.0.0.1", 0), quiet=False):
        handler = type("Handler", (SiteHandler,), {"files": SiteFiles(root), "quiet": quiet})
        super().__init__(address, handler)

    def handle_error(self, request, client_address):
        pass  # a page closed in mid-download is no fault of the site


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("site")
    parser.add_argument("--port", type=int, default=8000)
    parser.add_argument("--bind", default="127.0.0.1")
    args = parser.parse_args()
    if not os.path.isfile(os.path.join(args.site, "index.html")):
        print("%s holds no site (run make web first)" % args.site, file=sys.stderr)
        return 1
    server = SiteServer(args.site, (args.bind, args.port))
    print("Serving %s on http://%s:%d/ (Ctrl+C stops the server)"
          % (os.path.realpath(args.site), args.bind, server.server_address[1]), flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    finally:
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
