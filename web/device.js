// The page's side of the web backend (platform/backend_web.cpp): the
// object Module.koru that shows the screen, queues the keys and plays the
// tones, and the data folders in emscripten's file system kept in IndexedDB.
"use strict";

const KoruPc = (() => {
  // KeyboardEvent.key -> the key names of the key scripts (platform/key_script.h).
  const keyNames = {
    ArrowUp: "Up", ArrowDown: "Down", ArrowLeft: "Left", ArrowRight: "Right",
    PageUp: "PgUp", PageDown: "PgDn", Home: "Home", End: "End", Insert: "Ins", Delete: "Del",
    Backspace: "Backspace", Tab: "Tab", Enter: "Enter", Escape: "Esc",
    F1: "F1", F2: "F2", F3: "F3", F4: "F4", F5: "F5", F6: "F6", F7: "F7", F8: "F8", F9: "F9", F10: "F10",
  };

  // The key of a key press, as the backend takes it: a key name, or "=" and
  // the typed character; undefined for a press that makes no key.
  function keyOf(event) {
    if (event.altKey || event.metaKey) return undefined;
    if (keyNames[event.key]) return keyNames[event.key];
    if (event.ctrlKey) return undefined;
    if ([...event.key].length === 1) return "=" + event.key;
    return undefined;
  }

  // The speaker: square waves one after the other, from the first key on
  // (browsers start sound only after a user's gesture).
  class Speaker {
    constructor() { this.context = null; this.nextStart = 0; }
    start() {
      if (!this.context) this.context = new AudioContext();
      if (this.context.state === "suspended") this.context.resume();
    }
    tone(frequencyHz, seconds) {
      if (!this.context) return;
      const c = this.context;
      const start = Math.max(c.currentTime, this.nextStart);
      const oscillator = c.createOscillator();
      const gain = c.createGain();
      oscillator.type = "square";
      oscillator.frequency.value = frequencyHz;
      gain.gain.value = 0.08;
      oscillator.connect(gain).connect(c.destination);
      oscillator.start(start);
      oscillator.stop(start + seconds);
      this.nextStart = start + seconds;
    }
  }

  // Module.koru for a canvas, the screen-text element and the status line.
  function makeDevice(canvas, textElement, onStatus) {
    const queue = [];
    const speaker = new Speaker();
    const context2d = canvas.getContext("2d");
    const area = canvas.parentElement;
    // The picture without and with the text cursor; the canvas blinks
    // between them as the window does, the cursor on at every new picture.
    let plain = null, withCursor = null, blink = 0, cursorOn = false;
    const draw = (on) => {
      cursorOn = on && withCursor !== null;
      context2d.putImageData(cursorOn ? withCursor : plain, 0, 0);
    };
    const stopBlinking = () => { clearInterval(blink); blink = 0; };
    const device = {
      firstScreenMs: undefined,
      onFinished: () => {},
      show(rgba, cursorRgba, width, height, text, cursor) {
        if (canvas.width !== width) canvas.width = width;
        if (canvas.height !== height) canvas.height = height;
        plain = new ImageData(new Uint8ClampedArray(rgba), width, height);
        withCursor = cursorRgba ? new ImageData(new Uint8ClampedArray(cursorRgba), width, height) : null;
        stopBlinking();
        draw(true);
        if (withCursor) blink = setInterval(() => draw(!cursorOn), cursor.blinkMs);
        // Where the cursor is and its scan lines (for tests: the canvas
        // keeps the picture's own pixels).
        canvas.dataset.cursor = withCursor ? [cursor.row, cursor.column, cursor.start, cursor.stop].join(" ") : "";
        textElement.textContent = text;
        if (device.firstScreenMs === undefined) {
          device.firstScreenMs = performance.now();
          document.body.dataset.firstScreenMs = device.firstScreenMs.toFixed(0);
        }
      },
      // The final picture of a run, the cursor off, and the one with the
      // cursor (or null), as PNG data URLs.
      pictures() {
        stopBlinking();
        draw(false);
        const plainUrl = canvas.toDataURL("image/png");
        if (!withCursor) return { plain: plainUrl, cursor: null };
        const other = document.createElement("canvas");
        other.width = withCursor.width;
        other.height = withCursor.height;
        other.getContext("2d").putImageData(withCursor, 0, 0);
        return { plain: plainUrl, cursor: other.toDataURL("image/png") };
      },
      areaWidth: () => Math.floor(area.clientWidth * (window.devicePixelRatio || 1)) || 640,
      areaHeight: () => Math.floor(area.clientHeight * (window.devicePixelRatio || 1)) || 400,
      nextKey: () => queue.shift(),
      flushKeys: () => { queue.length = 0; },
      tone: (frequencyHz, seconds) => speaker.tone(frequencyHz, seconds),
      setTitle: (title) => { document.title = title; },
      failure: (message) => onStatus(message),
      finished: () => {
        stopBlinking();
        device.onFinished();
        draw(false);
      },
      press(event) {
        const key = keyOf(event);
        if (key === undefined) return;
        event.preventDefault();
        speaker.start();
        queue.push(key);
      },
    };
    // The canvas shows device pixels: its CSS size undoes the page's zoom.
    const fit = () => {
      const ratio = window.devicePixelRatio || 1;
      canvas.style.width = canvas.width / ratio + "px";
      canvas.style.height = canvas.height / ratio + "px";
    };
    new MutationObserver(fit).observe(canvas, { attributes: true, attributeFilter: ["width", "height"] });
    return device;
  }

  // The data folders: /data in the file system, kept in IndexedDB. An
  // example folder missing there is made from the site's examples/.
  async function mountData(module) {
    const FS = module.FS;
    FS.mkdir("/data");
    FS.mount(module.IDBFS || FS.filesystems.IDBFS, {}, "/data");
    await new Promise((resolve, reject) => FS.syncfs(true, (e) => (e ? reject(e) : resolve())));
  }

  function saveData(module) {
    return new Promise((resolve) => module.FS.syncfs(false, () => resolve()));
  }

  async function copyExample(module, examples, name, replace) {
    const FS = module.FS;
    const folder = "/data/" + name;
    const present = FS.analyzePath(folder).exists;
    if (present && !replace) return folder;
    if (!present) FS.mkdir(folder);
    for (const file of examples[name] || []) {
      const response = await fetch("examples/" + name + "/" + file);
      if (!response.ok) throw new Error("cannot fetch the example file " + name + "/" + file);
      FS.writeFile(folder + "/" + file, new Uint8Array(await response.arrayBuffer()));
    }
    return folder;
  }

  return { keyOf, makeDevice, mountData, saveData, copyExample };
})();
