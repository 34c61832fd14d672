"""The page of build-web/site in headless Chromium against the native
programs: for scripted runs of each program (index.html?program=...&keys=...
as --keys), the element screen-text against the native --screen-text and
the canvas against the native --screen-png, pixel for pixel after undoing
the whole-number scale (the nearest-neighbour enlargement of the window).

    python3 tests/web/web_page_test.py BUILD_DIR SITE_DIR
"""
import base64
import contextlib
import http.server
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# program, example folder, key script: a text screen and a graphics mode of each.
RUNS = [
    ("loopcheck", "sallen_key", "Enter"),
    ("loopcheck", "sallen_key", "Enter Esc"),
    ("loopcheck", "top", "Down Enter"),
    ("tolscan", "sallen_key", "Enter"),
    ("tolscan", "tow_thomas", "Down Enter"),
    ("dualfn", "top", "Enter"),
    ("dualfn", "butterworth4", "Down Enter"),
    ("koru", "top", "Enter"),
    ("koru", "top", "Enter Down"),
]
MAX_WASM_BYTES = 3 * 1024 * 1024


def read_png(data):
    """(width, height, rows of RGB bytes) of an 8-bit RGB, RGBA or grey PNG."""
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, width = 8, b"", 0
    while at < len(data):
        n = int.from_bytes(data[at:at + 4], "big")
        kind, body = data[at + 4:at + 8], data[at + 8:at + 8 + n]
        if kind == b"IHDR":
            width, height, depth, colour = (int.from_bytes(body[0:4], "big"), int.from_bytes(body[4:8], "big"),
                                            body[8], body[9])
            assert depth == 8 and body[12] == 0, "only 8-bit PNGs without interlace"
        elif kind == b"IDAT":
            idat += body
        at += 12 + n
    channels = {0: 1, 2: 3, 6: 4}[colour]
    raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        f, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if f == 1:
                line[i] = (line[i] + a) & 255
            elif f == 2:
                line[i] = (line[i] + b) & 255
            elif f == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif f == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        rgb = bytearray()
        for x in range(width):
            px = line[x * channels:(x + 1) * channels]
            rgb += bytes(px[:3]) if channels >= 3 else bytes(px) * 3
        rows.append(bytes(rgb))
    return width, height, rows


def enlarged(picture, width, height):
    """The nearest-neighbour enlargement of platform/window_frame.h."""
    w, h, rows = picture
    out = []
    for y in range(height):
        src = rows[y * h // height]
        out.append(b"".join(src[(x * w // width) * 3:(x * w // width) * 3 + 3] for x in range(width)))
    return out


def native_run(build, program, example, keys, work):
    folder = os.path.join(work, "native")
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    source = os.path.join(ROOT, "examples", "" if example == "top" else example)
    for name in os.listdir(source):
        if os.path.isfile(os.path.join(source, name)) and not name.endswith(".md"):
            shutil.copy(os.path.join(source, name), folder)
    subprocess.run([os.path.join(build, program), "--keys", keys, "--screen-text", "../screen.txt",
                    "--screen-png", "../screen.png"], cwd=folder, check=True, env=dict(os.environ, KORU_HOME=work),
                   stdout=subprocess.DEVNULL)
    with open(os.path.join(work, "screen.txt"), encoding="utf-8") as f:
        final = f.read().split("\f\n")[-2]
    with open(os.path.join(work, "screen.png"), "rb") as f:
        return final, read_png(f.read())


@contextlib.contextmanager
def served(site):
    class Quiet(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *a, **k):
            super().__init__(*a, directory=site, **k)

        def log_message(self, *a):
            pass

    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        port = s.getsockname()[1]
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Quiet)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    try:
        yield f"http://127.0.0.1:{port}"
    finally:
        server.shutdown()


def main():
    build, site = sys.argv[1], sys.argv[2]
    failures = []
    for program in ("koru", "loopcheck", "tolscan", "dualfn", "koru-import"):
        size = os.path.getsize(os.path.join(site, program + ".wasm"))
        print(f"{program}.wasm: {size / 1e6:.2f} MB")
        if size >= MAX_WASM_BYTES:
            failures.append(f"{program}.wasm is {size} bytes, not under 3 MB")
    with served(site) as url, tempfile.TemporaryDirectory(prefix="koru-web-") as work:
        for program, example, keys in RUNS:
            name = f"{program} {example} '{keys}'"
            text, png = native_run(build, program, example, keys, work)
            browser = cdp.Browser(1600, 1300)  # a fresh profile: the example's own files; scale 2
            try:
                query = urllib.parse.urlencode({"program": program, "example": example, "keys": keys},
                                               quote_via=urllib.parse.quote)
                browser.call("Page.navigate", url=f"{url}/index.html?{query}")
                browser.wait_for("document.body && document.body.dataset.exitStatus !== undefined")
                status = browser.evaluate("document.body.dataset.exitStatus")
                page_text = browser.evaluate("document.getElementById('screen-text').textContent")
                shot = browser.evaluate("document.body.dataset.screenPng") or ""
                first = browser.evaluate("document.body.dataset.firstScreenMs")
            finally:
                browser.close()
            problems = []
            if status != "0":
                problems.append(f"exit status {status}")
            if page_text != text:
                problems.append("screen-text differs from --screen-text")
            canvas = read_png(base64.b64decode(shot.split(",", 1)[1])) if shot.startswith("data:") else None
            if not canvas:
                problems.append("no picture of the canvas")
            elif canvas[0] < png[0] or canvas[0] % png[0]:
                problems.append(f"canvas {canvas[0]} x {canvas[1]} is not a whole scale of {png[0]} x {png[1]}")
            elif enlarged(png, canvas[0], canvas[1]) != canvas[2]:
                problems.append("canvas pixels differ from --screen-png")
            scale = canvas[0] // png[0] if canvas else 0
            print(f"{'ok  ' if not problems else 'FAIL'} {name}: {png[0]} x {png[1]} at scale {scale}, "
                  f"first screen at {first} ms" + "".join("; " + p for p in problems))
            failures += [f"{name}: {p}" for p in problems]
    for f in failures:
        print("web page test:", f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
