// The page around the WebAssembly firmware: canvas, side panel, on-screen
// controls, sound, and the data directory kept in IndexedDB. The firmware
// takes the queued events and hands over its screen at each animation frame
// (see the browser back-end); nothing here calls into it.
"use strict";
(function () {
  const W = 480, H = 272;
  const NUM_INPUTS = 31, NUM_CHANNELS = 12;
  const MAX_CATCH_UP_MS = 100; // a hidden or stalled tab does not run minutes of ticks
  const EV = { KEY_DOWN: 1, KEY_UP: 2, TOUCH_DOWN: 3, TOUCH_MOVE: 4, TOUCH_UP: 5, STICK: 6, SWITCH: 7, POWER: 8 };
  const KEY = { ArrowLeft: 0xff51, ArrowUp: 0xff52, ArrowRight: 0xff53, ArrowDown: 0xff54, Enter: 0xff0d, Escape: 0xff1b };
  const PUNCT = { Semicolon: ";", Comma: ",", Backslash: "\\", Quote: "'" };
  const STICK_NAMES = ["RIGHT_H", "LEFT_V", "RIGHT_V", "LEFT_H", "AUX2", "AUX3", "AUX4", "AUX5", "AUX6", "AUX7"];
  const SWITCHES = [["RUD DR", 3, 11], ["ELE DR", 3, 14], ["AIL DR", 3, 17], ["GEAR", 2, 20],
                    ["MIX", 3, 22], ["FMODE", 3, 25], ["HOLD", 2, 28], ["TRN", 2, 30]];
  const BUTTONS = [["TRIMLV-", "A"], ["TRIMLV+", "Q"], ["TRIMRV-", "D"], ["TRIMRV+", "E"], ["TRIMLH-", "S"],
                   ["TRIMLH+", "W"], ["TRIMRH-", "F"], ["TRIMRH+", "R"], ["TRIM_L-", "G"], ["TRIM_L+", "T"],
                   ["TRIM_R-", "H"], ["TRIM_R+", "Y"], ["Left", "ArrowLeft"], ["Right", "ArrowRight"],
                   ["Down", "ArrowDown"], ["Up", "ArrowUp"], ["Enter", "Enter"], ["Exit", "Escape"]];

  const $ = (id) => document.getElementById(id);
  const canvas = $("screen");
  const ctx2d = canvas.getContext("2d", { willReadFrequently: true });
  const imageData = ctx2d.createImageData(W, H);
  const events = [];
  const state = { status: "loading", firstDrawMs: null, page: -1, frames: 0, inputs: [], channels: [],
                  draws: 0, synced: 0,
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
  let quietFrames = 0, idleTimer = 0, wakeNow = null;
  const push = (words, text) => {
    events.push({ words, text });
    quietFrames = 0;
    if (wakeNow) wakeNow();
  };

  // ------------------------------------------------------------ data in IndexedDB
  const DATA = "/data";
  let syncing = false, syncAgain = false, stopSync = false;
  function sync() {
    if (stopSync) return Promise.resolve();
    if (syncing) { syncAgain = true; return Promise.resolve(); }
    syncing = true;
    return new Promise((resolve) => {
      Module.FS.syncfs(false, (err) => {
        syncing = false;
        if (err) console.warn("tarvix: saving to IndexedDB failed", err);
        else state.synced++;
        if (syncAgain) { syncAgain = false; sync().then(resolve); } else resolve();
      });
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
        if (err || !FS.analyzePath(DATA + "/tx.ini").exists) {
          copyTree(FS, "/shipped", DATA);
          sync().then(resolve);
        } else resolve();
      });
    });
  }
  async function scriptFromUrl() {
    const src = new URLSearchParams(location.search).get("script");
    if (!src) return;
    const text = await (await fetch(src)).text();
    Module.FS.writeFile("/run.script", text);
  }

  // ------------------------------------------------------------ firmware hooks
  let last = 0, carry = 0;
  const panelCells = [];
  const Module = (window.Module = {
    print: (t) => console.log(t),
    printErr: (t) => console.warn(t),
    canvas,
    onRuntimeInitialized: async () => {
      await mountData();
      await scriptFromUrl();
      setInterval(sync, 1000);
      document.addEventListener("visibilitychange", () => { if (document.hidden) sync(); });
      state.status = "running";
      status("");
      Module.callMain([]);
    },
    onExit: (code) => {
      state.status = "off";
      status("The transmitter is off (exit " + code + "). Reload the page to switch it on.");
      sync();
    },
    tarvixOpen: () => {},
    tarvixTakeEvent: () => events.shift(),
    tarvixNextFrame: () => new Promise((resolve) => {
      const frame = () => requestAnimationFrame((now) => {
        state.frames++;
        if (!last) last = now;
        let ms = now - last + carry;
        last = now;
        if (ms > MAX_CATCH_UP_MS) ms = MAX_CATCH_UP_MS;
        const whole = Math.floor(ms);
        carry = ms - whole;
        resolve(whole);
      });
      if (++quietFrames < IDLE_FRAMES || events.length) { frame(); return; }
      wakeNow = () => { clearTimeout(idleTimer); wakeNow = null; frame(); };
      idleTimer = setTimeout(wakeNow, IDLE_WAIT_MS);
    }),
    tarvixPresent: (image, panel, page, samples) => {
      state.page = page;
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
  function buildPanel() {
    const names = STICK_NAMES.slice();
    for (const [n, pos] of SWITCHES) for (let p = 0; p < pos; p++) names.push(n + p);
    for (let c = 1; c <= NUM_CHANNELS; c++) names.push("Ch" + c);
    const panel = $("panel");
    names.forEach((n) => {
      const label = document.createElement("div");
      label.textContent = n;
      const value = document.createElement("div");
      value.className = "value";
      panel.append(label, value);
      panelCells.push({ value, shown: null });
    });
  }
  function showPanel(panel) {
    state.inputs = Array.from(panel.subarray(0, NUM_INPUTS));
    state.channels = Array.from(panel.subarray(NUM_INPUTS));
    for (let i = 0; i < panelCells.length && i < panel.length; i++) {
      const cell = panelCells[i];
      if (cell.shown === panel[i]) continue;
      cell.shown = panel[i];
      cell.value.textContent = (panel[i] / 100).toFixed(2).padStart(6) + "%";
    }
    showControls();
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
  const stepOf = (v) => Math.round((v + 10000) / 2000); // input value to stick step 0..10
  let dragging = null;
  function gimbalSet(g, e) {
    const r = g.getBoundingClientRect();
    const fx = Math.min(1, Math.max(0, (e.clientX - r.left) / r.width));
    const fy = Math.min(1, Math.max(0, (e.clientY - r.top) / r.height));
    push([EV.STICK, +g.dataset.x, Math.round(fx * 10), 0]);
    push([EV.STICK, +g.dataset.y, Math.round((1 - fy) * 10), 0]);
  }
  for (const g of document.querySelectorAll(".gimbal")) {
    g.addEventListener("pointerdown", (e) => { e.preventDefault(); startAudio(); g.setPointerCapture(e.pointerId); dragging = g; gimbalSet(g, e); });
    g.addEventListener("pointermove", (e) => { if (dragging === g) gimbalSet(g, e); });
    g.addEventListener("pointerup", () => { dragging = null; });
    g.addEventListener("pointercancel", () => { dragging = null; });
  }
  const switchButtons = [], knobInputs = [];
  function buildControls() {
    SWITCHES.forEach(([name, positions], i) => {
      const b = document.createElement("button");
      b.type = "button";
      b.addEventListener("click", () => push([EV.SWITCH, i, (switchPosition(i) + 1) % positions, 0]));
      $("switches").append(b);
      switchButtons.push(b);
    });
    for (let k = 5; k <= 10; k++) {
      const label = document.createElement("label");
      label.textContent = STICK_NAMES[k - 1];
      const input = document.createElement("input");
      input.type = "range"; input.min = 0; input.max = 10; input.step = 1;
      input.addEventListener("input", () => push([EV.STICK, k, +input.value, 0]));
      label.append(input);
      $("knobs").append(label);
      knobInputs.push(input);
    }
    for (const [name, key] of BUTTONS) {
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = name;
      const k = key.length === 1 ? { code: key.toLowerCase().charCodeAt(0), text: key, shift: 1 }
                                 : { code: KEY[key], text: key === "Enter" ? "\r" : "", shift: 0 };
      const down = (e) => { e.preventDefault(); startAudio(); push([EV.KEY_DOWN, k.code, k.shift, 0], k.text); };
      const up = () => push([EV.KEY_UP, k.code, k.shift, 0], k.text);
      b.addEventListener("pointerdown", down);
      b.addEventListener("pointerup", up);
      b.addEventListener("pointerleave", (e) => { if (e.buttons) up(); });
      $("tx-buttons").append(b);
    }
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
      knob.style.left = stepOf(state.inputs[g.dataset.x - 1]) * 10 + "%";
      knob.style.top = (100 - stepOf(state.inputs[g.dataset.y - 1]) * 10) + "%";
    }
    SWITCHES.forEach(([name], i) => {
      const t = name + " " + switchPosition(i);
      if (switchButtons[i].textContent !== t) switchButtons[i].textContent = t;
    });
    knobInputs.forEach((input, j) => {
      if (document.activeElement !== input) input.value = stepOf(state.inputs[4 + j]);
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
  $("download-model").addEventListener("click", () => {
    if (state.status !== "running" && state.status !== "off") return;
    const name = "model" + currentModel() + ".ini";
    const path = DATA + "/models/" + name;
    if (!Module.FS.analyzePath(path).exists) { status("No file for " + name + " yet."); return; }
    download(name, new Blob([Module.FS.readFile(path)], { type: "text/plain" }));
  });
  $("load-model").addEventListener("change", async (e) => {
    const file = e.target.files[0];
    e.target.value = "";
    if (!file || state.status !== "running") return;
    const slot = Math.trunc(+$("slot").value);
    if (!(slot >= 1 && slot <= 255)) { status("Model slot must be 1 to 255."); return; }
    const bytes = new Uint8Array(await file.arrayBuffer());
    Module.FS.writeFile(DATA + "/models/model" + slot + ".ini", bytes);
    await sync();
    status("Loaded " + file.name + " as model " + slot + ".");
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
  buildControls();
  window.addEventListener("pagehide", sync);
})();
