"""The page of build-web/site in headless Chromium against the native
programs: for scripted runs of each program (index.html?program=...&keys=...
as --keys), the element screen-text against the native --screen-text and
the canvas against the native --screen-png, pixel for pixel after undoing
the whole-number scale (the nearest-neighbour enlargement of the window),
the canvas at the largest whole scale that fits and the text cursor drawn
as the window draws it, and a screenshot of the canvas's place on the page
equal to the canvas. Then what a person does with the page: the names of
the key presses, the speaker after the first key, keys typed on the
screen, a smaller window, files kept between visits, the upload,
the downloads of DATAFILE.DAT and the printout, the netlist import, each
against the native programs doing the same in a folder of their own.

    python3 tests/web/web_page_test.py BUILD_DIR SITE_DIR
"""
import base64
import contextlib
import http.server
import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time
import urllib.parse
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import cdp  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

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


def write_png(picture):
    """An 8-bit RGB PNG of (width, height, rows)."""
    width, height, rows = picture

    def chunk(kind, body):
        return len(body).to_bytes(4, "big") + kind + body + zlib.crc32(kind + body).to_bytes(4, "big")
    header = width.to_bytes(4, "big") + height.to_bytes(4, "big") + bytes([8, 2, 0, 0, 0])
    data = zlib.compress(b"".join(b"\0" + r for r in rows))
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", data) + chunk(b"IEND", b"")


def data_url(png_bytes):
    return "data:image/png;base64," + base64.b64encode(png_bytes).decode()


def enlarged(picture, width, height):
    """The nearest-neighbour enlargement of platform/window_frame.h."""
    w, h, rows = picture
    out = []
    for y in range(height):
        src = rows[y * h // height]
        out.append(b"".join(src[(x * w // width) * 3:(x * w // width) * 3 + 3] for x in range(width)))
    return out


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


# program, example folder, key script: text screens and graphics modes.
TO_GRAPH = "Enter Down Enter Down Down Enter Enter Esc"  # tolscan: R1's |H(jw)| sensitivity graph
RUNS = [
    ("loopcheck", "sallen_key", "Enter"),
    ("loopcheck", "sallen_key", "Enter Esc"),
    ("loopcheck", "top", "Down Enter"),
    ("tolscan", "sallen_key", "Enter"),
    ("tolscan", "tow_thomas", "Down Enter"),
    ("tolscan", "sallen_key", TO_GRAPH),
    ("dualfn", "top", "Enter"),  # the accuracy field: the text cursor shows
    ("dualfn", "butterworth4", "Down Enter"),
    ("koru", "top", "Enter"),
    ("koru", "top", "Enter Down"),
    ("koru", "top", "Enter Enter"),
]
MAX_WASM_BYTES = 3 * 1024 * 1024
# The page in CSS pixels, one device pixel each: every mode fits at scale 2.
VIEWPORT = (1500, 1200)
# A first screen later than this is a page that hangs (speed goals are in bench/).
FIRST_SCREEN_BOUND_MS = 15000
# The rows the monitor gave a mode's picture at scale 1 (the 4:3 modes).
PICTURE_ROWS = {(640, 200): 480, (640, 350): 480, (720, 348): 540}


def picture_size(width, height, scale):
    """platform/window_frame.h: the mode's picture at a whole scale."""
    return width * scale, round(PICTURE_ROWS.get((width, height), height) * scale)


def fit_scale(width, height, area_width, area_height):
    scale = 1
    while True:
        w, h = picture_size(width, height, scale + 1)
        if w > area_width or h > area_height:
            return scale
        scale += 1


def cursor_rows(start, stop, cell_height):
    """platform/window_frame.h: the cell rows the text cursor covers."""
    lines = 8 if max(start, stop) <= 7 else 14 if max(start, stop) <= 13 else cell_height
    rows = []
    for y in range(cell_height):
        line = y * lines // cell_height
        rows.append(start <= line <= stop if start <= stop else (line >= start or line <= stop))
    return rows


def with_cursor(png, cursor, colour):
    """The native picture with the text cursor of the page's data-cursor drawn in."""
    width, height, rows = png
    row, column, start, stop = cursor
    cell_w, cell_h = 8, height // 25
    out = [bytearray(r) for r in rows]
    for y, on in enumerate(cursor_rows(start, stop, cell_h)):
        if on:
            at = ((row - 1) * cell_h + y, (column - 1) * cell_w * 3)
            out[at[0]][at[1]:at[1] + cell_w * 3] = colour * cell_w
    return width, height, [bytes(r) for r in out]


def example_folder(example, folder):
    """A fresh copy of an example folder (the files the site's examples/ has)."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    source = os.path.join(ROOT, "examples", "" if example == "top" else example)
    for name in os.listdir(source):
        if os.path.isfile(os.path.join(source, name)) and not name.endswith(".md") and not name.startswith("."):
            shutil.copy(os.path.join(source, name), folder)
    return folder


def native_run(build, program, keys, folder):
    """The native program on the folder: its final --screen-text and --screen-png."""
    out = os.path.dirname(folder)
    subprocess.run([os.path.join(build, program), "--keys", keys, "--screen-text", os.path.join(out, "screen.txt"),
                    "--screen-png", os.path.join(out, "screen.png")], cwd=folder, check=True,
                   env=dict(os.environ, KORU_HOME=out), stdout=subprocess.DEVNULL)
    with open(os.path.join(out, "screen.txt"), encoding="utf-8") as f:
        final = f.read().split("\f\n")[-2]
    with open(os.path.join(out, "screen.png"), "rb") as f:
        return final, f.read()


class Page:
    """The site in one headless Chromium."""

    def __init__(self, url, downloads):
        self.url = url
        self.browser = cdp.Browser(*VIEWPORT)
        self.browser.set_viewport(*VIEWPORT)
        self.browser.allow_downloads(downloads)
        self.downloads = downloads
        # The tones the page plays: each oscillator it makes, kept for a look.
        self.browser.call("Page.enable")
        self.browser.call("Page.addScriptToEvaluateOnNewDocument", source="""
            window.koruTones = [];
            const make = AudioContext.prototype.createOscillator;
            AudioContext.prototype.createOscillator = function () {
                const o = make.call(this);
                window.koruTones.push(o);
                return o;
            };""")

    def open(self, program, example, keys=None):
        """Loads the page (a scripted run when keys are given) and waits for
        its first screen, or for the run's end when scripted."""
        query = {"program": program, "example": example}
        if keys is not None:
            query["keys"] = keys
        b = self.browser
        b.evaluate("document.body && (document.body.dataset.before = '1')")
        b.call("Page.navigate", url=f"{self.url}/index.html?" + urllib.parse.urlencode(query, quote_via=urllib.parse.quote))
        done = "exitStatus" if keys is not None else "firstScreenMs"
        b.wait_for(f"document.body && !document.body.dataset.before && document.body.dataset.{done} !== undefined")

    def state(self):
        """What the page shows and left behind; for a scripted run also how its
        screenshot compares with the canvas."""
        state = self.browser.evaluate("""(() => {
            const d = document.body.dataset, area = document.getElementById('screen-area');
            const canvas = document.getElementById('screen');
            return {status: d.exitStatus, first: Number(d.firstScreenMs), plain: d.screenPng, cursorPng: d.cursorPng,
                    cursor: canvas.dataset.cursor, text: document.getElementById('screen-text').textContent,
                    area: [area.clientWidth * devicePixelRatio, area.clientHeight * devicePixelRatio],
                    canvas: [canvas.width, canvas.height],
                    files: [...document.querySelectorAll('#file-list li')].map((li) => li.textContent)};
        })()""")
        if state.get("status") is not None:
            state["shot"] = self.screenshot_difference()
        return state

    def compare(self, native_url, page_url):
        """The page's picture against the native one enlarged by the window's
        nearest-neighbour rule (platform/window_frame.h), in the page (where
        the big pictures are quick to read): their sizes and the pixels that
        differ."""
        return self.browser.evaluate("""(async (nativeUrl, pageUrl) => {
            const load = (url) => new Promise((resolve, reject) => {
                const img = new Image();
                img.onload = () => resolve(img);
                img.onerror = () => reject(new Error("a picture does not load"));
                img.src = url;
            });
            const pixels = (img) => {
                const c = document.createElement('canvas');
                c.width = img.width;
                c.height = img.height;
                c.getContext('2d').drawImage(img, 0, 0);
                return c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
            };
            const [n, p] = await Promise.all([load(nativeUrl), load(pageUrl)]);
            const a = pixels(n), b = pixels(p);
            let differing = 0;
            for (let y = 0; y < p.height; ++y) {
                const sy = Math.floor(y * n.height / p.height);
                for (let x = 0; x < p.width; ++x) {
                    const i = (sy * n.width + Math.floor(x * n.width / p.width)) * 4, j = (y * p.width + x) * 4;
                    if (a[i] !== b[j] || a[i + 1] !== b[j + 1] || a[i + 2] !== b[j + 2]) ++differing;
                }
            }
            return {native: [n.width, n.height], page: [p.width, p.height], differing};
        })(%s, %s)""" % (json.dumps(native_url), json.dumps(page_url)), await_promise=True)

    def pixel(self, page_url, x, y):
        """The RGB bytes of a pixel of a picture of the page."""
        return bytes(self.browser.evaluate("""(async (url) => {
            const img = new Image();
            await new Promise((resolve) => { img.onload = resolve; img.src = url; });
            const c = document.createElement('canvas');
            c.width = img.width;
            c.height = img.height;
            c.getContext('2d').drawImage(img, 0, 0);
            return [...c.getContext('2d').getImageData(%d, %d, 1, 1).data.slice(0, 3)];
        })(%s)""" % (x, y, json.dumps(page_url)), await_promise=True))

    def screenshot_difference(self):
        """A screenshot of the canvas's place on the page against the canvas's
        own pixels: "" when they are the same, else what differs."""
        b = self.browser
        x, y, w, h = b.evaluate("(() => { const r = document.getElementById('screen').getBoundingClientRect();"
                                " return [r.x, r.y, r.width, r.height]; })()")
        shot = b.call("Page.captureScreenshot", format="png", clip={"x": x, "y": y, "width": w, "height": h, "scale": 1})
        return b.evaluate("""new Promise((resolve) => {
            const img = new Image();
            img.onload = () => {
                const screen = document.getElementById('screen');
                if (img.width !== screen.width || img.height !== screen.height)
                    return resolve(`the screenshot is ${img.width} x ${img.height}`);
                const c = document.createElement('canvas');
                c.width = img.width;
                c.height = img.height;
                c.getContext('2d').drawImage(img, 0, 0);
                const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
                const own = screen.getContext('2d').getImageData(0, 0, screen.width, screen.height).data;
                let n = 0;
                for (let i = 0; i < own.length; i += 4)
                    if (own[i] !== shown[i] || own[i + 1] !== shown[i + 1] || own[i + 2] !== shown[i + 2]) ++n;
                resolve(n ? `${n} pixels of the screenshot differ from the canvas` : "");
            };
            img.onerror = () => resolve("the screenshot does not load");
            img.src = "data:image/png;base64,%s";
        })""" % shot["data"], await_promise=True)

    def download(self, button, name):
        """Clicks a download button; the bytes of the file the browser saved."""
        path = os.path.join(self.downloads, name)
        with contextlib.suppress(FileNotFoundError):
            os.remove(path)
        self.browser.evaluate(f"document.getElementById('{button}').click()")
        end = time.time() + 20
        while time.time() < end:
            if os.path.exists(path) and not os.path.exists(path + ".crdownload"):
                with open(path, "rb") as f:
                    return f.read()
            time.sleep(0.05)
        return None

    def close(self):
        self.browser.close()


def screen_problems(page, state, text, png):
    """What the page's final screen of a scripted run has that the native one
    (its --screen-text, its --screen-png as bytes) has not."""
    problems = []
    if state.get("status") != "0":
        problems.append(f"exit status {state.get('status')}")
    if not state["first"] < FIRST_SCREEN_BOUND_MS:
        problems.append(f"the first screen came at {state['first']} ms (bound {FIRST_SCREEN_BOUND_MS} ms)")
    if state["text"] != text:
        problems.append("screen-text differs from --screen-text")
    if not state.get("plain"):
        return problems + ["no picture of the canvas"]
    width, height = png_size(png)
    scale = fit_scale(width, height, *state["area"])
    if scale < 2:
        problems.append(f"the test's page gives {width} x {height} no scale 2 ({state['area']})")
    want = list(picture_size(width, height, scale))
    seen = page.compare(data_url(png), state["plain"])
    if seen["page"] != want:
        problems.append(f"canvas {seen['page'][0]} x {seen['page'][1]}, not {want[0]} x {want[1]} (scale {scale}, "
                        f"the largest that fits {state['area'][0]} x {state['area'][1]})")
    elif seen["differing"]:
        problems.append(f"{seen['differing']} canvas pixels differ from --screen-png")
    if state.get("shot"):
        problems.append(state["shot"])
    if state.get("cursorPng") and not problems:
        row, column, start, stop = (int(v) for v in state["cursor"].split())
        cell_h = height // 25
        y = ((row - 1) * cell_h + cursor_rows(start, stop, cell_h).index(True)) * scale
        colour = page.pixel(state["cursorPng"], (column - 1) * 8 * scale, y)
        drawn = write_png(with_cursor(read_png(png), (row, column, start, stop), colour))
        if drawn == write_png(read_png(png)):
            problems.append("no text cursor in the picture with the cursor")
        elif page.compare(data_url(drawn), state["cursorPng"])["differing"]:
            problems.append("the text cursor is not drawn as the window draws it")
    return problems


def png_size(png):
    return int.from_bytes(png[16:20], "big"), int.from_bytes(png[20:24], "big")


def report(name, problems, failures, detail=""):
    print(f"{'ok  ' if not problems else 'FAIL'} {name}{detail}" + "".join("; " + p for p in problems))
    failures += [f"{name}: {p}" for p in problems]


def scripted_runs(page, build, work, failures):
    for program, example, keys in RUNS:
        text, png = native_run(build, program, keys, example_folder(example, os.path.join(work, "native")))
        page.browser.clear_storage(page.url)  # the example's own files
        page.open(program, example, keys)
        state = page.state()
        width, height = png_size(png)
        shown = state["canvas"][0] // width
        cursor = " with the text cursor" if state.get("cursorPng") else ""
        report(f"{program} {example} '{keys}'", screen_problems(page, state, text, png), failures,
               f": {width} x {height} at scale {shown}{cursor}, first screen at {state['first']:.0f} ms")


def child_programs(page, build, work, failures):
    """The launcher's items that start another program say that the browser build has none."""
    page.browser.clear_storage(page.url)
    problems = []
    for keys, what in (("Enter Enter Enter", "NODAL.EXE cannot be started:"),
                       ("Enter Enter Down Down Down Enter", "The command shell cannot be started:")):
        page.open("koru", "top", keys)
        state = page.state()
        if state.get("status") != "0" or what not in state["text"] or \
                "the browser build of KORU starts no other program and no shell." not in state["text"]:
            problems.append(f"'{keys}' does not end on the note that the browser build starts no program")
    report("koru: no child program, no shell", problems, failures)


def typed_keys(page, build, work, failures):
    """A person's keys on the canvas (each as the key script's key), the
    blinking cursor, a smaller window, the end of a run that waited for keys."""
    page.browser.clear_storage(page.url)
    problems = []

    def type_key(key, script):
        """Presses the key; the screen must become the one of --keys script."""
        page.browser.press(key)
        text, _ = native_run(build, "dualfn", script, example_folder("top", os.path.join(work, "native")))
        try:
            page.browser.wait_for(f"document.getElementById('screen-text').textContent === {json.dumps(text)}", 10)
        except TimeoutError:
            problems.append(f"{key} typed on the canvas does not give the screen of --keys '{script}'")

    page.open("dualfn", "top")
    page.browser.evaluate("document.getElementById('screen').focus()")
    type_key("Enter", "Enter")
    # The canvas blinks the cursor: two pictures within a second.
    seen = page.browser.evaluate("""new Promise((resolve) => {
        const canvas = document.getElementById('screen'), seen = new Set();
        const look = setInterval(() => seen.add(canvas.toDataURL()), 60);
        setTimeout(() => { clearInterval(look); resolve(seen.size); }, 1000);
    })""", await_promise=True)
    if seen != 2:
        problems.append(f"the cursor's cell shows {seen} pictures in a second, not 2 (blinking)")
    page.browser.set_viewport(760, 520)
    try:
        page.browser.wait_for("document.getElementById('screen').width === 640", 10)
    except TimeoutError:
        problems.append("a smaller window does not give the picture at scale 1")
    page.browser.set_viewport(*VIEWPORT)
    type_key("5", 'Enter "5"')
    type_key("Backspace", 'Enter "5" Backspace')
    type_key("7", 'Enter "5" Backspace "7"')
    page.open("dualfn", "top")  # the menu's Exit item ends the run
    page.browser.evaluate("document.getElementById('screen').focus()")
    type_key("ArrowDown", "Down")
    type_key("ArrowDown", "Down Down")
    page.browser.press("Enter")
    try:
        page.browser.wait_for("document.body.dataset.exitStatus === '0'", 10)
    except TimeoutError:
        problems.append("the Exit item does not end dualfn with status 0")
    report("dualfn: keys typed on the canvas", problems, failures)


def speaker(page, build, work, failures):
    """koru's title tones: none before the first key (browsers allow sound only
    after one), square waves after it."""
    page.browser.clear_storage(page.url)
    problems = []
    page.open("koru", "top")
    time.sleep(1)
    if page.browser.evaluate("koruTones.length"):
        problems.append("tones before the first key")
    page.browser.evaluate("document.getElementById('screen').focus()")
    page.browser.press("Enter")
    try:
        page.browser.wait_for("koruTones.length > 3", 10)
        kinds = page.browser.evaluate("[...new Set(koruTones.map((o) => o.type))]")
        if kinds != ["square"]:
            problems.append(f"the tones are {kinds}, not square waves")
    except TimeoutError:
        problems.append("no tones after the first key")
    report("speaker: square waves after the first key", problems, failures)


# KeyboardEvent.key (and a modifier) -> the key of the key scripts the page queues.
KEY_NAMES = [
    ("ArrowUp", "Up"), ("ArrowDown", "Down"), ("ArrowLeft", "Left"), ("ArrowRight", "Right"),
    ("PageUp", "PgUp"), ("PageDown", "PgDn"), ("Home", "Home"), ("End", "End"), ("Enter", "Enter"),
    ("Escape", "Esc"), ("Backspace", "Backspace"), ("Tab", "Tab"), ("Delete", "Del"), ("Insert", "Ins"),
    *[(f"F{n}", f"F{n}") for n in range(1, 11)],
    ("a", "=a"), ("Z", "=Z"), (" ", "= "), ("é", "=é"),
    ("Shift", None), ("F11", None), (("c", "ctrlKey"), None), (("x", "altKey"), None),
]


def key_names(page, build, work, failures):
    """The keys of a person's key presses, as the window takes them."""
    problems = []
    for key, want in KEY_NAMES:
        name, modifier = key if isinstance(key, tuple) else (key, None)
        event = {"key": name, "altKey": False, "ctrlKey": False, "metaKey": False}
        if modifier:
            event[modifier] = True
        got = page.browser.evaluate(f"KoruPc.keyOf({json.dumps(event)}) ?? null")
        if got != want:
            problems.append(f"{name}{' with ' + modifier if modifier else ''} gives {got!r}, not {want!r}")
    report("keys: the names of the key presses", problems, failures)


def files_between_visits(page, build, work, failures):
    """koru's choice of card kept for tolscan's next visit (the graphics modes
    of the other cards), the printout and DATAFILE.DAT downloaded, an upload
    kept for the visit after."""
    folder = example_folder("sallen_key", os.path.join(work, "native"))
    page.browser.clear_storage(page.url)
    problems = []
    # koru's next card each time (Hercules, EGA, VGA), then tolscan's graph in
    # its mode; the last one printed.
    for mode, printed in (((720, 348), ""), ((640, 350), ""), ((640, 480), ' "P" Enter')):
        for program, keys in (("koru", "Down Enter Enter"), ("tolscan", TO_GRAPH + printed)):
            text, png = native_run(build, program, keys, folder)
            page.open(program, "sallen_key", keys)
            problems += [f"{program} '{keys}': {p}" for p in screen_problems(page, page.state(), text, png)]
        if png_size(png) != mode:
            problems.append(f"koru's next card does not give tolscan's graph {mode} ({png_size(png)})")
    for button, name in (("download-datafile", "DATAFILE.DAT"), ("download-printout", "LPT1.PRN")):
        with open(os.path.join(folder, name), "rb") as f:
            if page.download(button, name) != f.read():
                problems.append(f"the downloaded {name} differs from the native program's")
    # Another example's network uploaded into the folder: the next visit opens it.
    uploads = []
    for name in ("DATAFILE.DAT", "MATRIX.DAT"):
        uploads.append(os.path.join(work, "upload", name))
        os.makedirs(os.path.dirname(uploads[-1]), exist_ok=True)
        shutil.copy(os.path.join(ROOT, "examples", "butterworth4", name), uploads[-1])
        shutil.copy(uploads[-1], folder)
    page.browser.set_input_files("#upload", uploads)
    try:
        page.browser.wait_for("document.getElementById('status').textContent.startsWith('uploaded')", 10)
    except TimeoutError:
        problems.append("the upload does not finish")
    text, png = native_run(build, "loopcheck", "Enter", folder)
    page.open("loopcheck", "sallen_key", "Enter")  # the next visit
    state = page.state()
    problems += [f"loopcheck 'Enter' after the upload: {p}" for p in screen_problems(page, state, text, png)]
    for name in ("CARD____.DAT", "LPT1.PRN", "SK2.SNS"):
        if name not in state["files"]:
            problems.append(f"{name} is not in the folder on the next visit ({' '.join(state['files'])})")
    with open(uploads[0], "rb") as f:
        if page.download("download-datafile", "DATAFILE.DAT") != f.read():
            problems.append("the DATAFILE.DAT downloaded on the next visit is not the uploaded one")
    report("files: kept between visits, downloaded, uploaded", problems, failures)


def netlist_import(page, build, work, failures):
    """The import box: a pasted netlist imported with options, then tolscan opens it."""
    folder = example_folder("rc_ladder", os.path.join(work, "native"))
    page.browser.clear_storage(page.url)
    problems = []
    with open(os.path.join(ROOT, "examples", "rc_ladder", "rc_ladder.cir"), encoding="utf-8") as f:
        netlist = f.read()
    shutil.copy(os.path.join(ROOT, "examples", "rc_ladder", "rc_ladder.cir"), os.path.join(folder, "NETLIST.CIR"))
    options = {"import-output-node": "out", "import-normalize": "1000", "import-title": "Web ladder"}
    subprocess.run([os.path.join(build, "koru-import"), "NETLIST.CIR", "--output", "out", "--normalize", "1000",
                    "--title", "Web ladder"], cwd=folder, check=True, stdout=subprocess.DEVNULL)
    page.open("tolscan", "rc_ladder", "Esc")
    fill = "".join(f"document.getElementById('{k}').value = {json.dumps(v)};" for k, v in options.items())
    page.browser.evaluate(f"document.getElementById('netlist').value = {json.dumps(netlist)};{fill}"
                          "document.getElementById('import-run').click()")
    try:
        page.browser.wait_for("document.getElementById('import-output').textContent.includes('(status ')", 20)
        if "(status 0)" not in page.browser.evaluate("document.getElementById('import-output').textContent"):
            problems.append("koru-import in the page failed")
    except TimeoutError:
        problems.append("the import does not finish")
    text, png = native_run(build, "tolscan", "Enter", folder)
    page.open("tolscan", "rc_ladder", "Enter")
    problems += screen_problems(page, page.state(), text, png)
    if "Title:Web ladder" not in text:
        problems.append("the imported title is not on tolscan's screen")
    report("import: a pasted netlist, then tolscan", problems, failures)


def main():
    build, site = sys.argv[1], sys.argv[2]
    failures = []
    for program in ("koru", "loopcheck", "tolscan", "dualfn", "koru-import"):
        size = os.path.getsize(os.path.join(site, program + ".wasm"))
        print(f"{program}.wasm: {size / 1e6:.2f} MB")
        if size >= MAX_WASM_BYTES:
            failures.append(f"{program}.wasm is {size} bytes, not under 3 MB")
    with served(site) as url, tempfile.TemporaryDirectory(prefix="koru-web-") as work:
        downloads = os.path.join(work, "downloads")
        os.makedirs(downloads)
        page = Page(url, downloads)
        try:
            for check in (scripted_runs, child_programs, key_names, speaker, typed_keys, files_between_visits, netlist_import):
                try:
                    check(page, build, work, failures)
                except (TimeoutError, RuntimeError, subprocess.CalledProcessError) as e:
                    report(check.__name__, [str(e)], failures)
        finally:
            page.close()
    for f in failures:
        print("web page test:", f, file=sys.stderr)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
