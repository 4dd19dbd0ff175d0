// The page around the WebAssembly firmware: canvas, side panel, on-screen
// controls, sound, and the data directory kept in IndexedDB. The firmware
// takes the queued events and hands over its screen at each animation frame
// (see the browser back-end); nothing here calls into it.
"use strict";
(function () {
  const W = 480, H = 272;
  const NUM_INPUTS = 31, NUM_CHANNELS = 12;
  const MAX_CATCH_UP_MS = 100; // a hidden or stalled tab does not run minutes of ticks
  const EV = { KEY_DOWN: 1, KEY_UP: 2, TOUCH_DOWN: 3, TOUCH_MOVE: 4, TOUCH_UP: 5, STICK: 6, SWITCH: 7, POWER: 8,
               SAVE: 9, IMPORT_MODEL: 10, AXIS: 11, RX_TELEMETRY: 12 };
  const MODEL_FILE_MAX = 1 << 20; // no model file comes near this
  const IMPORT_PATH = "/tmp/import.ini";
  const KEY = { ArrowLeft: 0xff51, ArrowUp: 0xff52, ArrowRight: 0xff53, ArrowDown: 0xff54, Enter: 0xff0d, Escape: 0xff1b };
  const PUNCT = { Semicolon: ";", Comma: ",", Backslash: "\\", Quote: "'" };
  const STICK_NAMES = ["RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H", "AUX2", "AUX3", "AUX4", "AUX5", "AUX6", "AUX7"];
  const SWITCHES = [["RUD DR", 3, 11], ["ELE DR", 3, 14], ["AIL DR", 3, 17], ["GEAR", 2, 20],
                    ["MIX", 3, 22], ["FMODE", 3, 25], ["HOLD", 2, 28], ["TRN", 2, 30]];
  // The transmitter's buttons: name, key, where the button sits and its label.
  const BUTTONS = [["TRIMLV-", "A", "trims-left-v", "▼"], ["TRIMLV+", "Q", "trims-left-v", "▲"],
                   ["TRIMRV-", "D", "trims-right-v", "▼"], ["TRIMRV+", "E", "trims-right-v", "▲"],
                   ["TRIMLH-", "S", "trims-left-h", "◀"], ["TRIMLH+", "W", "trims-left-h", "▶"],
                   ["TRIMRH-", "F", "trims-right-h", "◀"], ["TRIMRH+", "R", "trims-right-h", "▶"],
                   ["TRIM_L-", "G", "trims-left-h", "L−"], ["TRIM_L+", "T", "trims-left-h", "L+"],
                   ["TRIM_R-", "H", "trims-right-h", "R−"], ["TRIM_R+", "Y", "trims-right-h", "R+"],
                   ["Left", "ArrowLeft", "tx-buttons", "Left"], ["Right", "ArrowRight", "tx-buttons", "Right"],
                   ["Down", "ArrowDown", "tx-buttons", "Down"], ["Up", "ArrowUp", "tx-buttons", "Up"],
                   ["Enter", "Enter", "tx-buttons", "Enter"], ["Exit", "Escape", "tx-buttons", "Exit"]];
  // Where each button goes in its row (vertical trims top down, the others
  // from the outer edge of the transmitter inwards).
  const BUTTON_ORDER = { "trims-left-v": ["TRIMLV+", "TRIMLV-"], "trims-right-v": ["TRIMRV+", "TRIMRV-"],
                         "trims-left-h": ["TRIM_L-", "TRIM_L+", "TRIMLH-", "TRIMLH+"],
                         "trims-right-h": ["TRIMRH-", "TRIMRH+", "TRIM_R-", "TRIM_R+"] };

  const $ = (id) => document.getElementById(id);
  const canvas = $("screen");
  const ctx2d = canvas.getContext("2d", { willReadFrequently: true });
  const imageData = ctx2d.createImageData(W, H);
  const events = [];
  const state = { status: "loading", firstDrawMs: null, page: -1, frames: 0, inputs: [], channels: [],
                  draws: 0, synced: 0, saves: 0, throttle: 3,
                  // buzzer frames the firmware rendered, those sent to the speaker, and
                  // the first ones rendered (interleaved stereo) for the tests
                  soundFrames: 0, playedFrames: 0, soundHead: [] };
  window.tarvix = state;
  const t0 = performance.now();

  const status = (text) => { $("status").textContent = text; };
  // While nothing changes on the screen and no input comes, frames are
  // asked for at about 20 a second instead of every display refresh (a
  // frame loop at 60 Hz kept an idle page above 5 % of a core); an event
  // brings the next frame at once.
  const IDLE_FRAMES = 30, IDLE_WAIT_MS = 50;
  // While a save is asked for (the tab is being hidden or closed, or a
  // download waits for it) frames come at once instead of at the next
  // display refresh, which a hidden tab never gets; for at most this long.
  const URGENT_MS = 500;
  let quietFrames = 0, urgentUntil = 0;
  let waiting = null; // the firmware's pending frame: { resolve, raf, timer }
  const urgent = () => performance.now() < urgentUntil;
  const push = (words, text) => {
    events.push({ words, text });
    quietFrames = 0;
    if (waiting && waiting.timer) { clearTimeout(waiting.timer); waiting.timer = 0; waiting.raf = requestAnimationFrame(deliver); }
  };

  // ------------------------------------------------------------ data in IndexedDB
  // The firmware writes into /data (MEMFS); what it wrote reaches IndexedDB
  // at the next check (every SYNC_CHECK_MS), and only when something in
  // /data was written, renamed or removed since the last store.
  const DATA = "/data", SYNC_CHECK_MS = 200;
  let syncing = false, syncAgain = false, stopSync = false, dirty = false;
  function sync() {
    if (stopSync) return Promise.resolve();
    if (syncing) { syncAgain = true; return new Promise((resolve) => afterSync.push(resolve)); }
    syncing = true;
    dirty = false;
    storing = new Set(changed);
    changed.clear();
    return new Promise((resolve) => {
      afterSync.push(resolve);
      Module.FS.syncfs(false, (err) => {
        syncing = false;
        if (err) {
          dirty = true;
          for (const p of storing) changed.add(p);
          console.warn("tarvix: saving to IndexedDB failed", err);
        } else state.synced++;
        storing = new Set();
        if (syncAgain) { syncAgain = false; sync(); return; }
        const done = afterSync; afterSync = [];
        done.forEach((f) => f());
      });
    });
  }
  let afterSync = [];
  // Files of /data written since the last store began, and those the store
  // under way takes: what the store on leaving puts.
  const changed = new Set();
  let storing = new Set();
  function watchWrites(FS) {
    // The firmware names its files relative to /data, its working directory.
    const abs = (p) => (typeof p === "string" && !p.startsWith("/") ? FS.cwd().replace(/\/$/, "") + "/" + p : p);
    const mark = (name) => {
      const p = abs(name);
      if (typeof p !== "string" || p === DATA || p.startsWith(DATA + "/")) dirty = true;
      if (typeof p === "string" && p.startsWith(DATA + "/")) changed.add(p);
    };
    const wrap = (name, pathOf) => {
      const f = FS[name];
      FS[name] = function (...args) { mark(pathOf(...args)); return f.apply(this, args); };
    };
    wrap("write", (stream) => stream && stream.path);
    wrap("rename", (from, to) => { mark(to); return from; });
    for (const name of ["unlink", "mkdir", "rmdir", "truncate"]) wrap(name, (p) => p);
    wrap("ftruncate", () => undefined);
  }
  // A tab being closed or reloaded gets no more turns of the event loop,
  // which a full store needs (it reads what IndexedDB holds first): the
  // files written since the last store are put in one transaction at once,
  // as entries of the same form the full store writes. The next full store
  // makes the rest agree.
  function storeChangedNow() {
    const FS = Module.FS, db = Module.IDBFS.dbs && Module.IDBFS.dbs[DATA];
    const paths = new Set([...storing, ...changed]);
    if (!db || !paths.size || stopSync) return;
    try {
      const tx = db.transaction([Module.IDBFS.DB_STORE_NAME], "readwrite");
      const store = tx.objectStore(Module.IDBFS.DB_STORE_NAME);
      for (const p of paths) {
        if (!FS.analyzePath(p).exists) continue;
        const st = FS.stat(p);
        if (FS.isFile(st.mode)) store.put({ timestamp: st.mtime, mode: st.mode, contents: FS.readFile(p) }, p);
      }
      if (tx.commit) tx.commit();
    } catch (e) {
      console.warn("tarvix: storing on leaving failed", e);
    }
  }
  let leaving = false;
  // Asks the firmware to save what changed now; resolves once that is in
  // IndexedDB (or after `ms` when the firmware does not get to it).
  let saveWaiters = [];
  function flush(ms = 2000) {
    if (state.status !== "running") return sync();
    return new Promise((resolve) => {
      const timer = setTimeout(() => { saveWaiters = saveWaiters.filter((w) => w !== done); sync().then(resolve); }, ms);
      const done = () => { clearTimeout(timer); resolve(); };
      saveWaiters.push(done);
      if (saveWaiters.length === 1) push([EV.SAVE, 0, 0, 0]);
      urgentUntil = performance.now() + URGENT_MS;
      if (waiting) queueMicrotask(() => deliver(performance.now()));
    });
  }
  function copyTree(FS, from, to) {
    for (const name of FS.readdir(from)) {
      if (name === "." || name === "..") continue;
      const a = from + "/" + name, b = to + "/" + name;
      if (FS.isDir(FS.stat(a).mode)) { FS.mkdir(b); copyTree(FS, a, b); }
      else FS.writeFile(b, FS.readFile(a));
    }
  }
  function mountData() {
    const FS = Module.FS;
    FS.mkdir(DATA);
    FS.mount(Module.IDBFS, {}, DATA);
    return new Promise((resolve) => {
      FS.syncfs(true, (err) => {
        if (err) console.warn("tarvix: reading IndexedDB failed; starting from the shipped data", err);
        watchWrites(FS);
        if (err || !FS.analyzePath(DATA + "/tx.ini").exists) {
          copyTree(FS, "/shipped", DATA);
          sync().then(resolve);
        } else resolve();
      });
    });
  }
  async function scriptFromUrl() {
    const src = params.get("script");
    if (!src) return;
    const text = await (await fetch(src)).text();
    Module.FS.writeFile("/run.script", text);
  }
  const params = new URLSearchParams(location.search);

  // ------------------------------------------------------------ firmware hooks
  let last = 0, carry = 0;
  // Hands the firmware the real milliseconds since the last frame.
  function deliver(now) {
    const w = waiting;
    if (!w) return;
    waiting = null;
    if (w.raf) cancelAnimationFrame(w.raf);
    if (w.timer) clearTimeout(w.timer);
    state.frames++;
    if (!last) last = now;
    let ms = Math.max(0, now - last) + carry;
    last = Math.max(last, now);
    if (ms > MAX_CATCH_UP_MS) ms = MAX_CATCH_UP_MS;
    // An urgent frame moves the firmware on at least 1 ms; later frames
    // give that back through the carry.
    const whole = urgent() ? Math.max(1, Math.floor(ms)) : Math.floor(ms);
    carry = ms - whole;
    w.resolve(whole);
  }
  const panelCells = [];
  let importDone = null;
  const Module = (window.Module = {
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    canvas,
    onRuntimeInitialized: async () => {
      await mountData();
      await scriptFromUrl();
      setInterval(() => { if (dirty && !syncing) sync(); }, SYNC_CHECK_MS);
      document.addEventListener("visibilitychange", () => { if (document.hidden) flush(); });
      window.addEventListener("pagehide", () => { leaving = true; flush(); });
      window.addEventListener("pageshow", () => { leaving = false; });
      state.status = "running";
      status("");
      // ?clock=fixed: the time of day of the headless runs (tests compare
      // the two screens), instead of the local time.
      const args = params.get("clock") === "fixed" ? ["fixed-clock"] : [];
      if (receiverOn) args.push("radio-bench-receiver");
      Module.callMain(args);
    },
    onExit: (code) => {
      state.status = "off";
      if (importDone) importDone(null, -1); // the file was never taken
      status("The transmitter is off (exit " + code + "). Reload the page to switch it on.");
      const done = saveWaiters; saveWaiters = [];
      sync().then(() => done.forEach((f) => f()));
    },
    tarvixOpen: () => {},
    tarvixTakeEvent: () => events.shift(),
    tarvixNextFrame: () => new Promise((resolve) => {
      waiting = { resolve, raf: 0, timer: 0 };
      if (urgent()) { queueMicrotask(() => deliver(performance.now())); return; }
      if (++quietFrames < IDLE_FRAMES || events.length) { waiting.raf = requestAnimationFrame(deliver); return; }
      waiting.timer = setTimeout(() => { waiting.timer = 0; waiting.raf = requestAnimationFrame(deliver); }, IDLE_WAIT_MS);
    }),
    tarvixSaved: () => {
      state.saves++;
      urgentUntil = 0;
      if (leaving) storeChangedNow();
      const done = saveWaiters; saveWaiters = [];
      sync().then(() => done.forEach((f) => f()));
    },
    tarvixImported: (slot, result) => { if (importDone) importDone(slot, result); },
    tarvixReceiver: (link, fields, message) => showReceiver(link, fields, message),
    tarvixPresent: (image, panel, page, samples, throttle) => {
      state.page = page;
      state.throttle = throttle;
      if (image || samples) quietFrames = 0;
      if (image) {
        imageData.data.set(image);
        ctx2d.putImageData(imageData, 0, 0);
        state.draws++;
        if (state.firstDrawMs === null) state.firstDrawMs = performance.now() - t0;
      }
      showPanel(panel);
      if (samples) play(samples);
    },
  });

  // ------------------------------------------------------------ panel
  // Every input and channel: its name, a bar from the centre (-100 % to
  // +100 %, channels may go further and are held at the ends) and the value.
  function buildPanel() {
    const names = STICK_NAMES.slice();
    for (const [n, pos] of SWITCHES) for (let p = 0; p < pos; p++) names.push(n + p);
    for (let c = 1; c <= NUM_CHANNELS; c++) names.push("Ch" + c);
    const panel = $("panel");
    names.forEach((n) => panelCells.push({ ...barRow(panel, n), shown: null }));
  }
  // One row of a panel: the name, a bar with its fill, the value.
  function barRow(parent, name) {
    const label = document.createElement("div");
    label.className = "name";
    label.textContent = name;
    const bar = document.createElement("div");
    bar.className = "bar";
    const fill = document.createElement("div");
    bar.append(fill);
    const value = document.createElement("div");
    value.className = "value";
    parent.append(label, bar, value);
    return { bar, fill, value };
  }
  // The fill of a bar centred on 0 whose ends are -span and +span.
  function setFill(fill, v, span) {
    const c = Math.max(-span, Math.min(span, v));
    fill.style.left = (50 + Math.min(c, 0) * 50 / span) + "%";
    fill.style.width = Math.abs(c) * 50 / span + "%";
  }
  function showPanel(panel) {
    state.inputs = Array.from(panel.subarray(0, NUM_INPUTS));
    state.channels = Array.from(panel.subarray(NUM_INPUTS));
    for (let i = 0; i < panelCells.length && i < panel.length; i++) {
      const cell = panelCells[i];
      if (cell.shown === panel[i]) continue;
      cell.shown = panel[i];
      cell.value.textContent = (panel[i] / 100).toFixed(2).padStart(7) + "%";
      setFill(cell.fill, panel[i], 10000);
    }
    showControls();
  }

  // ------------------------------------------------------------ receiver
  // ?bench=receiver: the radio bench with a receiver of the model's protocol
  // (as --radio-bench receiver --radio-time real), and its panel beside the
  // inputs and channels: a bar per servo as the receiver decoded it, the
  // link counters, and fields for the main sensors of the protocol's
  // telemetry. A value entered goes to the receiver as the script's
  // `telemetry` command sends it; the firmware checks it and answers with
  // the line shown under the fields. Without the parameter the page has no
  // panel at all.
  const receiverOn = params.get("bench") === "receiver";
  const SERVO_SPAN = 15000; // a bar's end: servos may go past 100 %
  const rxCells = [];
  let rxLinkText = null, rxStatus = null, rxFields = null;
  function buildReceiver() {
    const box = document.createElement("section");
    box.id = "receiver";
    box.setAttribute("aria-label", "receiver");
    const title = document.createElement("h2");
    title.textContent = "Receiver";
    const bars = document.createElement("div");
    bars.className = "servos";
    for (let c = 1; c <= NUM_CHANNELS; c++) rxCells.push({ ...barRow(bars, "Ch" + c), shown: undefined });
    rxLinkText = document.createElement("div");
    rxLinkText.id = "receiver-link";
    rxFields = document.createElement("div");
    rxFields.id = "receiver-sensors";
    rxStatus = document.createElement("div");
    rxStatus.id = "receiver-status";
    rxStatus.setAttribute("role", "status");
    box.append(title, bars, rxLinkText, rxFields, rxStatus);
    $("panel").after(box);
    state.rx = { bound: 0, received: 0, missed: 0, bad: 0, servos: [], family: null, sensors: [], message: "" };
  }
  function sensorFields(fields) {
    rxFields.textContent = "";
    state.rx.family = fields.family;
    state.rx.sensors = fields.names;
    fields.ids.forEach((id, i) => {
      const label = document.createElement("label");
      const name = document.createElement("span");
      name.textContent = fields.names[i];
      const input = document.createElement("input");
      input.type = "text";
      input.size = 10;
      input.dataset.sensor = fields.names[i];
      input.setAttribute("aria-label", fields.names[i]);
      input.addEventListener("change", () => push([EV.RX_TELEMETRY, id, 0, 0], input.value.trim()));
      label.append(name, input);
      rxFields.append(label);
    });
    rxStatus.textContent = fields.family && !fields.ids.length ? "no telemetry from this protocol's receiver" : "";
  }
  function showReceiver(link, fields, message) {
    if (!rxLinkText) return;
    if (fields) sensorFields(fields);
    if (message !== null) { rxStatus.textContent = message; state.rx.message = message; }
    const [bound, received, missed, bad, carried] = link;
    Object.assign(state.rx, { bound, received, missed, bad });
    state.rx.servos = link.slice(5).map((v, i) => (carried & (1 << i) ? v : null));
    const text = state.rx.family ? state.rx.family + ": bound " + bound + " received " + received + " missed " + missed + " bad " + bad
                                 : "no bench receiver for this protocol";
    if (rxLinkText.textContent !== text) rxLinkText.textContent = text;
    rxCells.forEach((cell, i) => {
      const v = state.rx.servos[i];
      if (cell.shown === v) return;
      cell.shown = v;
      cell.bar.classList.toggle("off", v === null);
      cell.value.textContent = v === null ? "-" : String(v);
      setFill(cell.fill, v === null ? 0 : v, SERVO_SPAN);
    });
  }

  // ------------------------------------------------------------ keyboard
  function keyOf(e) {
    if (KEY[e.key]) return { code: KEY[e.key], text: e.key === "Enter" ? "\r" : "" };
    if (/^Key[A-Z]$/.test(e.code)) return { code: e.code.charCodeAt(3) + 32, text: e.key.length === 1 ? e.key : "" };
    if (PUNCT[e.code]) return { code: PUNCT[e.code].charCodeAt(0), text: PUNCT[e.code] };
    return null;
  }
  function onKey(e, kind) {
    if (e.target instanceof HTMLInputElement) return;
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    const k = keyOf(e);
    if (!k) return;
    e.preventDefault();
    startAudio();
    push([kind, k.code, e.shiftKey ? 1 : 0, 0], k.text);
  }
  window.addEventListener("keydown", (e) => onKey(e, EV.KEY_DOWN));
  window.addEventListener("keyup", (e) => onKey(e, EV.KEY_UP));

  // ------------------------------------------------------------ touch panel
  function screenXY(e) {
    const r = canvas.getBoundingClientRect();
    return [Math.floor((e.clientX - r.left) * W / r.width), Math.floor((e.clientY - r.top) * H / r.height)];
  }
  let touching = false;
  canvas.addEventListener("pointerdown", (e) => {
    e.preventDefault();
    startAudio();
    canvas.focus();
    canvas.setPointerCapture(e.pointerId);
    touching = true;
    push([EV.TOUCH_DOWN, ...screenXY(e), 0]);
  });
  canvas.addEventListener("pointermove", (e) => { if (touching) push([EV.TOUCH_MOVE, ...screenXY(e), 0]); });
  const release = () => { if (touching) { touching = false; push([EV.TOUCH_UP, 0, 0, 0]); } };
  canvas.addEventListener("pointerup", release);
  canvas.addEventListener("pointercancel", release);

  // ------------------------------------------------------------ on-screen controls
  // A gimbal follows its finger at full resolution; let go, its
  // self-centring axes spring back to the middle and the throttle axis
  // stays. Each gimbal follows a pointer of its own, so two fingers move
  // both sticks at once.
  const FULL = 10000;
  const toValue = (f) => Math.round((Math.min(1, Math.max(0, f)) * 2 - 1) * FULL);
  function gimbalSet(g, e) {
    const r = g.getBoundingClientRect();
    push([EV.AXIS, +g.dataset.x, toValue((e.clientX - r.left) / r.width), 0]);
    push([EV.AXIS, +g.dataset.y, toValue(1 - (e.clientY - r.top) / r.height), 0]);
  }
  for (const g of document.querySelectorAll(".gimbal")) {
    let pointer = null;
    g.addEventListener("pointerdown", (e) => {
      e.preventDefault();
      if (pointer !== null) return;
      startAudio();
      g.setPointerCapture(e.pointerId);
      pointer = e.pointerId;
      gimbalSet(g, e);
    });
    g.addEventListener("pointermove", (e) => { if (e.pointerId === pointer) gimbalSet(g, e); });
    const letGo = (e) => {
      if (e.pointerId !== pointer) return;
      pointer = null;
      push([EV.AXIS, +g.dataset.x, 0, 0]);
      if (+g.dataset.y !== state.throttle) push([EV.AXIS, +g.dataset.y, 0, 0]);
    };
    g.addEventListener("pointerup", letGo);
    g.addEventListener("pointercancel", letGo);
  }
  const switchButtons = [], knobInputs = [];
  function buildControls() {
    SWITCHES.forEach(([name, positions], i) => {
      const b = document.createElement("button");
      b.type = "button";
      b.addEventListener("click", () => push([EV.SWITCH, i, (switchPosition(i) + 1) % positions, 0]));
      (i < SWITCHES.length / 2 ? switchRow("l") : switchRow("r")).append(b);
      switchButtons.push(b);
    });
    for (let k = 5; k <= 10; k++) {
      const label = document.createElement("label");
      const name = document.createElement("span");
      name.textContent = STICK_NAMES[k - 1];
      const input = document.createElement("input");
      input.type = "range"; input.min = -100; input.max = 100; input.step = 1; input.value = 0;
      input.setAttribute("aria-label", STICK_NAMES[k - 1]);
      input.addEventListener("input", () => push([EV.AXIS, k, +input.value * 100, 0]));
      label.append(name, input);
      knobRow(k <= 7 ? "l" : "r").append(label);
      knobInputs.push(input);
    }
    const made = {};
    for (const [name, key, where, text] of BUTTONS) {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = text;
      b.title = name;
      b.dataset.name = name;
      const k = key.length === 1 ? { code: key.toLowerCase().charCodeAt(0), text: key, shift: 1 }
                                 : { code: KEY[key], text: key === "Enter" ? "\r" : "", shift: 0 };
      let held = false;
      const down = (e) => {
        e.preventDefault(); startAudio(); held = true; b.classList.add("down");
        push([EV.KEY_DOWN, k.code, k.shift, 0], k.text);
      };
      const up = () => { if (!held) return; held = false; b.classList.remove("down"); push([EV.KEY_UP, k.code, k.shift, 0], k.text); };
      b.addEventListener("pointerdown", down);
      b.addEventListener("pointerup", up);
      b.addEventListener("pointercancel", up);
      b.addEventListener("pointerleave", up);
      made[name] = b;
      if (!BUTTON_ORDER[where]) $(where).append(b);
    }
    for (const [where, names] of Object.entries(BUTTON_ORDER)) for (const n of names) $(where).append(made[n]);
  }
  function switchRow(side) { return rowIn("switches", "switches-" + side, "switches"); }
  function knobRow(side) { return rowIn("knobs", "knobs-" + side, "knobs"); }
  function rowIn(parent, cls, kind) {
    let row = $(parent).querySelector("." + cls);
    if (!row) { row = document.createElement("div"); row.className = kind + " " + cls; $(parent).append(row); }
    return row;
  }
  function switchPosition(i) {
    const [, positions, first] = SWITCHES[i];
    for (let p = 0; p < positions; p++) if (state.inputs[first - 1 + p] > 0) return p;
    return 0;
  }
  function showControls() {
    if (!state.inputs.length) return;
    for (const g of document.querySelectorAll(".gimbal")) {
      const knob = g.firstElementChild;
      knob.style.left = (state.inputs[g.dataset.x - 1] + FULL) / 200 + "%";
      knob.style.top = (FULL - state.inputs[g.dataset.y - 1]) / 200 + "%";
    }
    SWITCHES.forEach(([name], i) => {
      const t = name + "\n" + switchPosition(i);
      if (switchButtons[i].textContent !== t) switchButtons[i].textContent = t;
    });
    knobInputs.forEach((input, j) => {
      if (document.activeElement !== input) input.value = Math.round(state.inputs[4 + j] / 100);
    });
  }

  // ------------------------------------------------------------ sound
  let audio = null, muted = false, nextTime = 0;
  function startAudio() {
    if (audio || muted) return;
    const AC = window.AudioContext || window.webkitAudioContext;
    if (!AC) return;
    audio = new AC({ sampleRate: 44100 });
    audio.resume();
  }
  const SOUND_HEAD = 2 * 4410;
  function play(samples) {
    state.soundFrames += samples.length / 2;
    for (let i = 0; i < samples.length && state.soundHead.length < SOUND_HEAD; i++) state.soundHead.push(samples[i]);
    if (!audio || muted || audio.state !== "running") return;
    const n = samples.length / 2;
    state.playedFrames += n;
    const buf = audio.createBuffer(2, n, 44100);
    const l = buf.getChannelData(0), r = buf.getChannelData(1);
    for (let i = 0; i < n; i++) { l[i] = samples[2 * i]; r[i] = samples[2 * i + 1]; }
    const src = audio.createBufferSource();
    src.buffer = buf;
    src.connect(audio.destination);
    const now = audio.currentTime;
    if (nextTime < now + 0.02) nextTime = now + 0.05;
    src.start(nextTime);
    nextTime += n / 44100;
  }
  $("mute").addEventListener("click", () => {
    muted = !muted;
    $("mute").textContent = muted ? "Unmute" : "Mute";
    if (muted && audio) audio.suspend();
    if (!muted) { if (audio) audio.resume(); else startAudio(); }
  });

  // ------------------------------------------------------------ files
  function download(name, blob) {
    const a = document.createElement("a");
    a.href = URL.createObjectURL(blob);
    a.download = name;
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(a.href), 1000);
  }
  function currentModel() {
    const ini = Module.FS.readFile(DATA + "/tx.ini", { encoding: "utf8" });
    const m = /^current_model=(\d+)/m.exec(ini);
    return m ? +m[1] : 1;
  }
  // The file as it is now: what changed is saved first.
  $("download-model").addEventListener("click", async () => {
    if (state.status !== "running" && state.status !== "off") return;
    await flush();
    const name = "model" + currentModel() + ".ini";
    const path = DATA + "/models/" + name;
    if (!Module.FS.analyzePath(path).exists) { status("No file for " + name + " yet."); return; }
    download(name, new Blob([Module.FS.readFile(path)], { type: "text/plain" }));
  });
  function modelName(path) {
    try {
      const m = /^name=(.*)$/m.exec(Module.FS.readFile(path, { encoding: "utf8" }));
      return m ? m[1].trim() : "";
    } catch (e) { return ""; }
  }
  const IMPORT_REFUSED = { "-1": "cannot be read", "-2": "holds no model settings",
                           "-10": "needs a slot from 1 to 255",
                           "-11": "waits: close the dialog on the transmitter's screen first",
                           "-12": "could not be written into the data directory" };
  // A model file from the computer: the firmware reads it with its model
  // reader and takes it only when every line reads; an existing model is
  // replaced only when the user says so; the current model is then loaded
  // again from the new file.
  $("load-model").addEventListener("change", async (e) => {
    const file = e.target.files[0];
    e.target.value = "";
    if (!file) return;
    if (state.status !== "running") { status("The transmitter is off: reload the page, then load the file."); return; }
    const slot = Math.trunc(+$("slot").value);
    if (!(slot >= 1 && slot <= 255)) { status("Model slot must be 1 to 255."); return; }
    if (file.size > MODEL_FILE_MAX) { status(file.name + " is not a model file (too large). Nothing was changed."); return; }
    const path = DATA + "/models/model" + slot + ".ini";
    if (Module.FS.analyzePath(path).exists) {
      const name = modelName(path);
      const current = slot === currentModel() ? ", the model in use" : "";
      if (!confirm("Model " + slot + (name ? " (" + name + ")" : "") + current + " exists. Replace it with " + file.name + "?")) {
        status("Nothing was changed."); return;
      }
    }
    Module.FS.writeFile(IMPORT_PATH, new Uint8Array(await file.arrayBuffer()));
    const result = await new Promise((resolve) => {
      importDone = (s, r) => { if (s === slot || s === null) { importDone = null; resolve(r); } };
      push([EV.IMPORT_MODEL, slot, 0, 0]);
    });
    if (Module.FS.analyzePath(IMPORT_PATH).exists) Module.FS.unlink(IMPORT_PATH);
    if (result === 0) {
      await sync();
      status("Loaded " + file.name + " as model " + slot + ".");
    } else if (result > 0) {
      status(file.name + " is not a model file: line " + result + " cannot be read. Nothing was changed.");
    } else {
      status(file.name + " " + (IMPORT_REFUSED[result] || "was refused") + ". Nothing was changed.");
    }
  });
  $("shot").addEventListener("click", () => canvas.toBlob((b) => download("tarvix.png", b), "image/png"));
  $("power").addEventListener("click", () => push([EV.POWER, 0, 0, 0]));
  $("reset").addEventListener("click", () => {
    if (!confirm("Forget every change and go back to the shipped data?")) return;
    stopSync = true;
    const req = indexedDB.deleteDatabase(DATA);
    req.onsuccess = req.onerror = req.onblocked = () => location.reload();
  });

  // The data log as CSV and as a plot (datalog.js).
  TarvixDatalog.attach($("datalog-tools"), { download, read: () =>
    (state.status === "running" || state.status === "off") && Module.FS.analyzePath(DATA + "/datalog.bin").exists
      ? Module.FS.readFile(DATA + "/datalog.bin") : null });

  buildPanel();
  if (receiverOn) buildReceiver();
  buildControls();
  // Installed as an app, the page works offline: the service worker keeps
  // the built files.
  if ("serviceWorker" in navigator && location.protocol !== "file:") {
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("tarvix: no offline copy", e));
  }
})();
