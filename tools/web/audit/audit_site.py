#!/usr/bin/python3
"""A publisher's audit of the built site: Lighthouse (the version pinned in package.json and
package-lock.json beside this script, installed with npm ci into .cache/) with Debian's
chromium, on the site served by our own server, with its mobile and its desktop settings. It
prints each category's score and the layout shift, and writes the reports beside the install.
A report, not a test: it judges nothing.

Usage: audit_site.py SITE_DIR
"""

import json
import os
import shutil
import subprocess
import sys
import threading

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(os.path.dirname(os.path.dirname(here)))
sys.path.insert(0, os.path.dirname(here))
from serve_site import SiteServer  # noqa: E402

INSTALL = os.path.join(root, ".cache", "audit-web")
CATEGORIES = ("performance", "accessibility", "best-practices", "seo")


def install():
    """Lighthouse as the lock file pins it, installed again only when the lock changes."""
    lock = os.path.join(here, "package-lock.json")
    kept = os.path.join(INSTALL, "package-lock.json")
    binary = os.path.join(INSTALL, "node_modules", ".bin", "lighthouse")
    if os.path.exists(binary) and os.path.exists(kept):
        with open(lock, "rb") as a, open(kept, "rb") as b:
            if a.read() == b.read():
                return binary
    os.makedirs(INSTALL, exist_ok=True)
    for name in ("package.json", "package-lock.json"):
        shutil.copy(os.path.join(here, name), INSTALL)
    subprocess.run(["npm", "ci", "--no-audit", "--no-fund"], cwd=INSTALL, check=True)
    return binary


def layout_shift(trace_path):
    """The largest session window of layout shifts without recent input, from the trace: shifts
    less than a second apart in a window of at most five seconds, as the metric counts them."""
    with open(trace_path) as f:
        trace = json.load(f)
    events = trace["traceEvents"] if isinstance(trace, dict) else trace
    shifts = sorted((event["ts"] / 1e6, event["args"]["data"]["score"]) for event in events
                    if event.get("name") == "LayoutShift"
                    and not event.get("args", {}).get("data", {}).get("had_recent_input"))
    best = window = 0.0
    start = last = None
    for at, score in shifts:
        if start is None or at - last > 1 or at - start > 5:
            start, window = at, 0.0
        window += score
        last = at
        best = max(best, window)
    return best


def audit(binary, url, preset, out):
    flags = "--headless --disable-gpu" + (" --no-sandbox" if os.geteuid() == 0 else "")
    args = [binary, url, "--quiet", "--output=json", "--output-path=" + out + ".json",
            "--save-assets", "--chrome-flags=" + flags,
            "--only-categories=" + ",".join(CATEGORIES)]
    if preset == "desktop":
        args.append("--preset=desktop")
    env = dict(os.environ, CHROME_PATH=shutil.which("chromium") or "/usr/bin/chromium")
    subprocess.run(args, check=True, env=env)
    with open(out + ".json") as f:
        report = json.load(f)
    scores = {name: report["categories"][name]["score"] for name in CATEGORIES}
    # Lighthouse's own figure, and the one read from its trace, where some of its layout
    # audits fail with chromium's newer traces.
    cls = report["audits"].get("cumulative-layout-shift", {}).get("numericValue")
    trace = out + "-0.trace.json"
    traced = layout_shift(trace) if os.path.exists(trace) else None
    failed = [name for name, result in report["audits"].items()
              if result.get("score") is not None and result["score"] < 1
              and result.get("scoreDisplayMode") in ("binary", "numeric", "metricSavings")]
    errors = [name for name, result in report["audits"].items()
              if result.get("scoreDisplayMode") == "error"]
    return scores, (cls, traced), failed, errors


def main():
    site = os.path.abspath(sys.argv[1])
    if not os.path.isfile(os.path.join(site, "index.html")):
        print("%s holds no site (run make web first)" % site, file=sys.stderr)
        return 1
    binary = install()
    server = SiteServer(site, quiet=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    url = "http://127.0.0.1:%d/" % server.server_address[1]
    try:
        for preset in ("mobile", "desktop"):
            out = os.path.join(INSTALL, "report-" + preset)
            scores, cls, failed, errors = audit(binary, url, preset, out)
            print("%-8s %s; layout shift %s (Lighthouse), %s (from the trace)" % (
                preset, ", ".join("%s %d" % (name, round(100 * (score or 0)))
                                  for name, score in scores.items()),
                *("%.3f" % value if value is not None else "unknown" for value in cls)))
            if failed:
                print("         below full marks: %s" % ", ".join(sorted(failed)))
            if errors:
                print("         audits that failed inside Lighthouse: %s"
                      % ", ".join(sorted(errors)))
        print("reports: %s/report-*.json" % INSTALL)
    finally:
        server.shutdown()
        server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
