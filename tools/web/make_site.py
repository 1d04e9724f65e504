#!/usr/bin/python3
"""Assembles the site to publish from the browser build: the game's script, program and data,
the icons, the manifest and the service worker, each named by its content where a page names it
(zorblax-1a2b3c4d5e.wasm), so that a server may let browsers keep them for good, and the page
(index.html) with its own script inside. The output folder holds exactly these files.

Usage: make_site.py --build DIR --source DIR --icon SIZE=PNG... --out DIR
  --build   the browser build: zorblax.js, zorblax.wasm, zorblax.data
  --source  src/platform/web: index.html, site.js, sw.js
"""

import argparse
import hashlib
import json
import os
import shutil
import struct
import sys
import zlib


def content_name(stem, suffix, data):
    return "%s-%s%s" % (stem, hashlib.sha256(data).hexdigest()[:10], suffix)


def png_chunks(data):
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def packed_png(data):
    """The same image with its pixels deflated: the asset compiler stores them as they are."""
    chunks = list(png_chunks(data))
    pixels = zlib.decompress(b"".join(body for kind, body in chunks if kind == b"IDAT"))
    out = [data[:8]]
    for kind, body in chunks:
        if kind == b"IDAT":
            continue
        if kind == b"IEND":
            out.append(chunk(b"IDAT", zlib.compress(pixels, 9)))
        out.append(chunk(kind, body))
    return b"".join(out)


def read(path):
    with open(path, "rb") as f:
        return f.read()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    parser.add_argument("--icon", action="append", default=[], metavar="SIZE=PNG")
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    site = {}  # name in the site -> bytes

    def add(stem, suffix, data):
        name = content_name(stem, suffix, data)
        site[name] = data
        return name

    program = {suffix: read(os.path.join(args.build, "zorblax" + suffix))
               for suffix in (".js", ".wasm", ".data")}
    script = add("zorblax", ".js", program[".js"])
    wasm = add("zorblax", ".wasm", program[".wasm"])
    data = add("zorblax", ".data", program[".data"])

    icons = {}
    for entry in args.icon:
        size, path = entry.split("=", 1)
        icons[int(size)] = add("icon-%s" % size, ".png", packed_png(read(path)))
    manifest = {
        "name": "Zorblax Vendrik Kest",
        "short_name": "Zorblax",
        "description": "A small arcade game of aliens, barriers and a lone ship.",
        "start_url": "./",
        "scope": "./",
        "display": "standalone",
        "orientation": "any",
        "background_color": "#000000",
        "theme_color": "#000000",
        "icons": [{"src": icons[size], "sizes": "%dx%d" % (size, size), "type": "image/png",
                   "purpose": "any"} for size in sorted(icons) if size >= 192],
    }
    manifest_name = add("manifest", ".webmanifest",
                        json.dumps(manifest, indent=1).encode() + b"\n")

    files = {"script": script, "wasm": wasm, "data": data, "worker": "sw.js",
             "sizes": {"wasm": len(program[".wasm"]), "data": len(program[".data"])}}
    page_script = read(os.path.join(args.source, "site.js")).decode()
    # Nothing in the script may end the element it sits in.
    if "</script" in page_script.lower():
        raise ValueError("site.js holds </script")
    page = read(os.path.join(args.source, "index.html")).decode()
    smallest = min(icons) if icons else None
    for key, value in (("@MANIFEST@", manifest_name),
                       ("@FAVICON@", icons.get(smallest, "")),
                       ("@TOUCH_ICON@", icons.get(192, icons.get(smallest, ""))),
                       ("@SITE_SCRIPT@", "<script>\nwindow.zorblaxFiles = %s;\n%s</script>"
                        % (json.dumps(files), page_script))):
        if key not in page:
            raise ValueError("index.html lacks %s" % key)
        page = page.replace(key, value)
    site["index.html"] = page.encode()

    # The version is that of everything the worker keeps, the page included, so any change
    # makes a new one.
    version = hashlib.sha256(b"".join(hashlib.sha256(site[name]).digest()
                                      for name in sorted(site))).hexdigest()[:10]
    worker = read(os.path.join(args.source, "sw.js")).decode()
    kept = sorted(name for name in site if name != "index.html")
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(kept))
    site["sw.js"] = worker.encode()

    # A fresh folder each time, so nothing of an older build stays to be published.
    if os.path.isdir(args.out):
        shutil.rmtree(args.out)
    os.makedirs(args.out)
    for name, body in sorted(site.items()):
        with open(os.path.join(args.out, name), "wb") as f:
            f.write(body)
    return 0


if __name__ == "__main__":
    sys.exit(main())
