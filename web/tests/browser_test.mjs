// Browser tests of the WebAssembly build: the page in a real (headless)
// Chromium, driven like a user. Run by scripts/web-test, which builds the
// page and installs what these need.
// usage: node browser_test.mjs SITE_DIR HEADLESS_EMU [TEST_NAME...]
import { createRequire } from "node:module";
import { spawn, spawnSync, execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import net from "node:net";
import zlib from "node:zlib";

const require = createRequire(process.env.TARVIX_NODE_MODULES + "/");
const { chromium, devices } = require("playwright-core");

const [siteArg, emuArg, ...only] = process.argv.slice(2);
const site = path.resolve(siteArg), emu = path.resolve(emuArg);
const MAIN_PAGE_TIMEOUT = 30000;

// ------------------------------------------------------------ helpers
function freePort() {
  return new Promise((resolve) => {
    const s = net.createServer();
    s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
  });
}

function chromiumPath() {
  for (const dir of (process.env.PATH || "").split(":")) {
    for (const name of ["chromium", "chromium-browser"]) {
      const p = path.join(dir, name);
      if (fs.existsSync(p)) return p;
    }
  }
  throw new Error("chromium not found on PATH");
}

// A PNG with 8-bit RGB (the headless screenshot) or RGBA (the browser's
// download) pixels, any filter; returns RGB.
function readPng(file) {
  const buf = fs.readFileSync(file);
  let at = 8, width = 0, height = 0, bpp = 3;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at), type = buf.toString("latin1", at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      if (data[8] !== 8 || (data[9] !== 2 && data[9] !== 6) || data[12] !== 0) throw new Error("unexpected PNG format");
      bpp = data[9] === 6 ? 4 : 3;
    } else if (type === "IDAT") idat.push(data);
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * bpp, px = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = px.subarray(y * stride, (y + 1) * stride), prev = y ? px.subarray((y - 1) * stride, y * stride) : null;
    for (let x = 0; x < stride; x++) {
      const a = x >= bpp ? out[x - bpp] : 0, b = prev ? prev[x] : 0, c = prev && x >= bpp ? prev[x - bpp] : 0;
      let v = line[x];
      if (f === 1) v += a; else if (f === 2) v += b; else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      out[x] = v & 255;
    }
  }
  const rgb = Buffer.alloc(width * height * 3);
  for (let i = 0, j = 0; i < px.length; i += bpp) { rgb[j++] = px[i]; rgb[j++] = px[i + 1]; rgb[j++] = px[i + 2]; }
  return { width, height, rgb };
}

const workDirs = [];
// Runs a script headless on a copy of the shipped data; returns console output and the work dir.
function headless(script, work = null, extraFiles = {}, extraArgs = []) {
  if (!work) {
    work = fs.mkdtempSync(path.join(os.tmpdir(), "tarvix-web-test-"));
    fs.cpSync(process.env.TARVIX_DATA, path.join(work, "data"), { recursive: true });
    workDirs.push(work);
  }
  for (const [name, text] of Object.entries(extraFiles)) fs.writeFileSync(path.join(work, "data", name), text);
  fs.writeFileSync(path.join(work, "run.script"), script);
  const r = spawnSync(emu, ["--headless", "--data", path.join(work, "data"), "--script", "run.script", ...extraArgs], { cwd: work, encoding: "utf8" });
  if (r.status !== 0) throw new Error("headless run failed: " + r.stderr);
  return { out: r.stdout, work };
}

// Where a failing comparison leaves the canvas it saw.
async function dumpCanvas(page, name) {
  const url = await page.evaluate(() => document.getElementById("screen").toDataURL("image/png"));
  const file = path.join(os.tmpdir(), "tarvix-web-" + name + ".png");
  fs.writeFileSync(file, Buffer.from(url.split(",")[1], "base64"));
  return file;
}

async function canvasRgb(page) {
  const data = await page.evaluate(() => {
    const c = document.getElementById("screen");
    return Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data);
  });
  const rgb = Buffer.alloc((data.length / 4) * 3);
  for (let i = 0, j = 0; i < data.length; i += 4) { rgb[j++] = data[i]; rgb[j++] = data[i + 1]; rgb[j++] = data[i + 2]; }
  return rgb;
}

function differingPixels(a, b) {
  let n = 0;
  for (let i = 0; i < a.length; i += 3) if (a[i] !== b[i] || a[i + 1] !== b[i + 1] || a[i + 2] !== b[i + 2]) n++;
  return n;
}

function check(cond, what) { if (!cond) throw new Error(what); }

// A picture of the whole window compared with web/tests/golden/NAME.png;
// TARVIX_UPDATE_GOLDEN=1 writes it instead. Text drawn by the browser may
// differ in a few edge pixels between font versions: up to 0.2 % may differ.
const GOLDEN_DIR = path.join(path.dirname(new URL(import.meta.url).pathname), "golden");
async function compareGolden(page, name) {
  const file = path.join(GOLDEN_DIR, name + ".png");
  const shot = path.join(os.tmpdir(), "tarvix-web-layout-" + name + ".png");
  await page.screenshot({ path: shot });
  if (process.env.TARVIX_UPDATE_GOLDEN === "1") { fs.mkdirSync(GOLDEN_DIR, { recursive: true }); fs.copyFileSync(shot, file); return; }
  check(fs.existsSync(file), "no golden " + file + " (TARVIX_UPDATE_GOLDEN=1 makes it)");
  const a = readPng(shot), b = readPng(file);
  check(a.width === b.width && a.height === b.height, name + ": " + a.width + "x" + a.height + " against the golden's " + b.width + "x" + b.height);
  const diff = differingPixels(a.rgb, b.rgb);
  check(diff <= a.width * a.height * 0.002, name + ": " + diff + " pixels differ from " + file + "; see " + shot);
}

// ------------------------------------------------------------ the page
let server, base, browser, mainPageId;

async function openPage(context, query = "") {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  // The clock as in the headless runs, so that the two screens compare.
  await page.goto(base + "/index.html?clock=fixed" + query);
  await page.waitForFunction((id) => window.tarvix && window.tarvix.page === id, mainPageId, { timeout: MAIN_PAGE_TIMEOUT });
  page.tarvixErrors = errors;
  return page;
}

// Waits until the firmware has run at least `ms` more of its time.
async function settle(page, frames = 30) {
  const start = await page.evaluate(() => window.tarvix.frames);
  await page.waitForFunction((n) => window.tarvix.frames >= n, start + frames);
}

// The data log offered as CSV and drawn in the page: a log put into the
// page's data directory downloads as the same CSV that tools/datalog writes
// for it, and the plot draws on its canvas.
async function testDatalog(context) {
  const page = await openPage(context);
  const fixture = path.join(path.dirname(process.env.TARVIX_DATA), "..", "tests", "fixtures", "datalog", "every_kind.bin");
  const bytes = Array.from(fs.readFileSync(fixture));
  await page.evaluate((b) => window.Module.FS.writeFile("/data/datalog.bin", new Uint8Array(b)), bytes);
  await page.selectOption("#datalog-family", "frsky");
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#datalog-csv")]);
  const got = fs.readFileSync(await download.path(), "utf8");
  const tool = path.join(path.dirname(process.env.TARVIX_DATA), "..", "tools", "datalog");
  const want = spawnSync("python3", [tool, fixture, "--telemetry", "frsky"], { encoding: "utf8" });
  check(want.status === 0, "tools/datalog failed: " + want.stderr);
  check(got === want.stdout, "the page's CSV differs from tools/datalog's:\n" + got + "\n" + want.stdout);
  const note = await page.textContent("#datalog-status");
  check(note.includes("5 records"), "status " + note);
  await page.click("#datalog-plot");
  const drawn = await page.evaluate(() => {
    const c = document.getElementById("datalog-canvas");
    const d = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    const colours = new Set();
    for (let i = 0; i < d.length; i += 4) colours.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return { w: c.width, h: c.height, shown: !c.hidden && c.getBoundingClientRect().width > 0, colours: colours.size };
  });
  check(drawn.shown && drawn.w === 720 && drawn.h === 320, "plot canvas " + JSON.stringify(drawn));
  check(drawn.colours > 8, "the plot drew nothing: " + drawn.colours + " colours");
  // A damaged log is named so, and what could be read still downloads.
  await page.evaluate((b) => window.Module.FS.writeFile("/data/datalog.bin", new Uint8Array(b.slice(0, 190))), bytes);
  const [cut] = await Promise.all([page.waitForEvent("download"), page.click("#datalog-csv")]);
  const rows = fs.readFileSync(await cut.path(), "utf8").trim().split("\n");
  check(rows.length === 5, rows.length + " rows from the cut log");
  check((await page.textContent("#datalog-status")).includes("damaged"), "no word of the damage");
  check(page.tarvixErrors.length === 0, "page errors: " + page.tarvixErrors.join("; "));
}

const tests = {
  // The page loads, draws the screen and reaches the main page with no script errors.
  async "loads and reaches the main page"(context) {
    const page = await openPage(context);
    const st = await page.evaluate(() => window.tarvix);
    check(st.status === "running", "status " + st.status);
    check(st.firstDrawMs !== null && st.draws > 0, "nothing was drawn");
    check(await page.evaluate(() => !document.getElementById("receiver") && !window.tarvix.rx), "a receiver panel without ?bench=receiver");
    const shot = readPng(path.join(headless("wait 4000\nscreenshot main.png\n").work, "main.png"));
    const diff = differingPixels(await canvasRgb(page), shot.rgb);
    check(diff === 0, diff + " pixels differ from the headless main page");
    check(page.tarvixErrors.length === 0, "page errors: " + page.tarvixErrors.join("; "));
    console.log("  first drawn screen after " + st.firstDrawMs.toFixed(0) + " ms");
  },

  // Key presses and canvas clicks give the same screen as the same sequence headless.
  async "keys and clicks match the headless screen"(context) {
    const page = await openPage(context);
    const canvas = page.locator("#screen");
    // Enter opens the main menu; a click on its first entry, then two throttle steps.
    await page.keyboard.press("Enter");
    await settle(page);
    const box = await canvas.boundingBox();
    const scale = box.width / 480;
    await page.mouse.click(box.x + 60 * scale + 1, box.y + 70 * scale + 1);
    await settle(page);
    await page.keyboard.press("e");
    await page.keyboard.press("e");
    await settle(page);
    const got = await canvasRgb(page);
    const shot = readPng(path.join(headless(
      "wait 4000\nkey enter\nwait 500\ntouch 60 70\nwait 500\nkey e\nkey e\nwait 500\nscreenshot seq.png\n").work, "seq.png"));
    const diff = differingPixels(got, shot.rgb);
    check(diff === 0, diff + " pixels differ from the headless screen");
    const main = readPng(path.join(headless("wait 4000\nscreenshot main.png\n").work, "main.png"));
    check(differingPixels(got, main.rgb) > 0, "the sequence did not change the screen");
  },

  // Trims changed and saved by the power key are there after a reload: the
  // reloaded page shows what a second headless run on the saved data shows.
  async "a changed model survives a reload"(context) {
    let page = await openPage(context);
    for (let i = 0; i < 3; i++) { await page.keyboard.press("Shift+E"); await settle(page, 10); }
    await page.keyboard.press("Backslash");
    await page.waitForFunction(() => window.tarvix.status === "off");
    await page.waitForFunction((n) => window.tarvix.synced > n, await page.evaluate(() => window.tarvix.synced));
    await page.reload();
    await page.waitForFunction((id) => window.tarvix && window.tarvix.page === id, mainPageId, { timeout: MAIN_PAGE_TIMEOUT });
    await settle(page);
    const got = await canvasRgb(page);
    const first = headless("wait 4000\nkey shift+e\nwait 100\nkey shift+e\nwait 100\nkey shift+e\nwait 500\npower\n");
    headless("wait 4000\nscreenshot again.png\n", first.work);
    const again = readPng(path.join(first.work, "again.png"));
    check(differingPixels(got, again.rgb) === 0, "the reloaded page differs from the saved model's screen");
    const fresh = readPng(path.join(headless("wait 4000\nscreenshot main.png\n").work, "main.png"));
    check(differingPixels(got, fresh.rgb) > 0, "the reloaded page shows the shipped model, not the changed one");
  },

  // A model file chosen on the computer lands in the slot and in the load list.
  async "a loaded model file appears in the load list"(context) {
    const page = await openPage(context);
    const text = fs.readFileSync(path.join(process.env.TARVIX_DATA, "models", "model2.ini"), "utf8")
      .replace(/^name=.*$/m, "name=WebLoaded");
    await page.fill("#slot", "4");
    await page.setInputFiles("#load-model", { name: "mine.ini", mimeType: "text/plain", buffer: Buffer.from(text) });
    await page.waitForFunction(() => /as model 4/.test(document.getElementById("status").textContent));
    const canvas = page.locator("#screen");
    await canvas.focus(); // the keys go to the page, not to the slot field
    const box = await canvas.boundingBox();
    const s = box.width / 480;
    await page.keyboard.press("Enter");
    await settle(page);
    for (const [x, y] of [[240, 50], [240, 50], [264, 68]]) {
      await page.mouse.click(box.x + x * s + 1, box.y + y * s + 1);
      await settle(page);
    }
    const got = await canvasRgb(page);
    const nav = "wait 4000\nkey enter\nwait 500\ntouch 240 50\nwait 500\ntouch 240 50\nwait 500\ntouch 264 68\nwait 800\nscreenshot list.png\n";
    const want = readPng(path.join(headless(nav, null, { "models/model4.ini": text }).work, "list.png"));
    if (differingPixels(got, want.rgb)) throw new Error("the load list differs from one with the loaded file; see " + await dumpCanvas(page, "load-list"));
    const without = readPng(path.join(headless(nav).work, "list.png"));
    check(differingPixels(got, without.rgb) > 0, "the load list looks as without the loaded file");
  },

  // The download buttons give the current model's file and the screen; Reset
  // data forgets a loaded model.
  async "downloads and reset"(context) {
    const page = await openPage(context);
    const saved = async (button) => {
      const [d] = await Promise.all([page.waitForEvent("download"), page.click(button)]);
      return { name: d.suggestedFilename(), bytes: fs.readFileSync(await d.path()) };
    };
    const model = await saved("#download-model");
    check(model.name === "model1.ini", "downloaded " + model.name);
    check(model.bytes.equals(fs.readFileSync(path.join(process.env.TARVIX_DATA, "models", "model1.ini"))),
          "the downloaded model is not the current model's file");
    const shot = await saved("#shot");
    const png = path.join(os.tmpdir(), "tarvix-web-download-" + process.pid + ".png");
    fs.writeFileSync(png, shot.bytes);
    const img = readPng(png);
    fs.rmSync(png);
    check(img.width === 480 && img.height === 272, "screenshot is " + img.width + "x" + img.height);
    check(differingPixels(img.rgb, await canvasRgb(page)) === 0, "the screenshot is not the screen");

    await page.fill("#slot", "7");
    await page.setInputFiles("#load-model", { name: "m.ini", mimeType: "text/plain", buffer: Buffer.from("name=Gone\n") });
    await page.waitForFunction(() => /as model 7/.test(document.getElementById("status").textContent));
    page.once("dialog", (d) => d.accept());
    await Promise.all([page.waitForEvent("load"), page.click("#reset")]);
    await page.waitForFunction((id) => window.tarvix && window.tarvix.page === id, mainPageId, { timeout: MAIN_PAGE_TIMEOUT });
    const left = await page.evaluate(() => Module.FS.analyzePath("/data/models/model7.ini").exists);
    check(!left, "the loaded model is still there after Reset data");
  },

  // The start-up tune reaches the page sample for sample as the headless run
  // renders it, and nothing goes to the speaker before a gesture.
  async "buzzer samples match the headless run"(context) {
    const page = await openPage(context);
    const st = await page.evaluate(() => ({ frames: window.tarvix.soundFrames, head: window.tarvix.soundHead,
                                            played: window.tarvix.playedFrames }));
    const run = headless("wait 2000\n", null, {}, ["--audio-wav", "a.wav"]);
    const wav = fs.readFileSync(path.join(run.work, "a.wav"));
    const samples = [];
    for (let i = 44; i + 4 <= wav.length; i += 4) samples.push(wav.readFloatLE(i));
    let first = samples.findIndex((v) => v !== 0);
    first -= first % 2;
    let last = samples.length - 1;
    while (last > 0 && samples[last] === 0) last--;
    const tuneFrames = (last - first) / 2 + 1;
    check(first >= 0 && tuneFrames > 4410, "the headless run rendered no tune");
    // Every frame is handed over while a tune plays, its silent ends included.
    check(st.frames >= tuneFrames && st.frames < tuneFrames + 44100, st.frames + " frames for a tune of " + tuneFrames);
    const head = st.head.slice(st.head.findIndex((v) => v !== 0));
    const want = samples.slice(first, first + head.length);
    check(head.length > 1000 && head.every((v, i) => v === want[i]), "the page's tune differs from the headless one");
    check(st.played === 0, "sound went to the speaker before any gesture");
  },

  // At a phone's viewport the screen fits the width, a tap on the canvas is a
  // touch, and dragging the on-screen stick moves the stick.
  async "works at a phone viewport with touch"(context) {
    const phone = await browser.newContext({ ...devices["Pixel 5"] });
    try {
      const page = await openPage(phone);
      const fit = await page.evaluate(() => ({ w: document.getElementById("screen").getBoundingClientRect().width,
                                                 vw: window.innerWidth, sw: document.documentElement.scrollWidth }));
      check(fit.w <= fit.vw && fit.sw <= fit.vw, "the page is wider than the phone: " + JSON.stringify(fit));
      await page.locator("#tx-buttons button", { hasText: "Enter" }).tap();
      await settle(page);
      // The buttons sit below the screen on a phone: the tap above scrolled.
      await page.evaluate(() => window.scrollTo(0, 0));
      const box = await page.locator("#screen").boundingBox();
      const s = box.width / 480;
      await page.touchscreen.tap(box.x + 240 * s, box.y + 80 * s);
      await settle(page);
      const got = await canvasRgb(page);
      const want = readPng(path.join(headless("wait 4000\nkey enter\nwait 500\ntouch 240 80\nwait 500\nscreenshot t.png\n").work, "t.png"));
      if (differingPixels(got, want.rgb)) throw new Error("the tapped screen differs from the headless one; see " + await dumpCanvas(page, "phone"));
      // A finger on the left stick pulled to the top right corner moves it there.
      const g = await page.locator("#gimbal-left").boundingBox();
      const cdp = await phone.newCDPSession(page);
      const at = (x, y) => [{ x: g.x + x * g.width, y: g.y + y * g.height }];
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at(0.5, 0.5) });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(0.8, 0.3) });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(1.2, -0.2) });
      await settle(page);
      const inputs = await page.evaluate(() => window.tarvix.inputs);
      check(inputs[3] === 10000 && inputs[1] === 10000, "left stick at " + inputs[3] + ", " + inputs[1]);
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
    } finally {
      await phone.close();
    }
  },

  "the data log downloads as CSV and plots in the page": testDatalog,
  // A change is stored without Power off: after a reload one second later,
  // and after a reload at once (the page saves while it is being hidden),
  // the page shows what a headless run shows after saving the same change.
  async "a change survives a reload without power off"(context) {
    const first = headless("wait 4000\nkey shift+e\nwait 100\nkey shift+e\nwait 100\nkey shift+e\nwait 500\npower\n");
    headless("wait 4000\nscreenshot again.png\n", first.work);
    const want = readPng(path.join(first.work, "again.png"));
    for (const pause of [1000, 0]) {
      const ctx = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
      try {
        const page = await openPage(ctx);
        for (let i = 0; i < 3; i++) { await page.keyboard.press("Shift+E"); if (i < 2 || pause) await settle(page, 10); }
        if (pause) await page.waitForTimeout(pause);
        await page.reload();
        await page.waitForFunction((id) => window.tarvix && window.tarvix.page === id, mainPageId, { timeout: MAIN_PAGE_TIMEOUT });
        await settle(page);
        const diff = differingPixels(await canvasRgb(page), want.rgb);
        if (diff) throw new Error("reload " + pause + " ms after the change: " + diff + " pixels differ from the saved model's screen; see " + await dumpCanvas(page, "reload-" + pause));
      } finally {
        await ctx.close();
      }
    }
  },

  // Download model gives the model as it is now, not as it was last saved.
  async "download gives the current model"(context) {
    const page = await openPage(context);
    for (let i = 0; i < 3; i++) { await page.keyboard.press("Shift+E"); await settle(page, 10); }
    await settle(page, 5);
    const [d] = await Promise.all([page.waitForEvent("download"), page.click("#download-model")]);
    const got = fs.readFileSync(await d.path());
    const run = headless("wait 4000\nkey shift+e\nwait 100\nkey shift+e\nwait 100\nkey shift+e\nwait 500\npower\n");
    const want = fs.readFileSync(path.join(run.work, "data", "models", "model1.ini"));
    check(!want.equals(fs.readFileSync(path.join(process.env.TARVIX_DATA, "models", "model1.ini"))), "the trims did not change the saved model");
    check(got.equals(want), "the downloaded model is not the changed one:\n" + got.toString().slice(0, 400));
  },

  // Load model file takes only what the model reader reads, asks before it
  // replaces a model, and a file for the current slot becomes the model the
  // transmitter runs (it is not overwritten by the one in memory).
  async "load model file checks, asks and reloads"(context) {
    const page = await openPage(context);
    const statusText = () => page.evaluate(() => document.getElementById("status").textContent);
    const load = async (slot, name, buffer, answer) => {
      const before = await statusText();
      await page.fill("#slot", String(slot));
      let asked = null;
      const onDialog = (d) => { asked = d.message(); answer ? d.accept() : d.dismiss(); };
      page.on("dialog", onDialog);
      await page.setInputFiles("#load-model", { name, mimeType: "application/octet-stream", buffer });
      await page.waitForFunction((b) => { const t = document.getElementById("status").textContent; return t && t !== b; }, before);
      page.off("dialog", onDialog);
      return { text: await statusText(), asked };
    };
    const exists = (slot) => page.evaluate((n) => Module.FS.analyzePath("/data/models/model" + n + ".ini").exists, slot);
    const fileOf = (slot) => page.evaluate((n) => Module.FS.readFile("/data/models/model" + n + ".ini", { encoding: "utf8" }), slot);
    const png = fs.readFileSync(path.join(headless("wait 100\nscreenshot s.png\n").work, "s.png"));
    const model2 = fs.readFileSync(path.join(process.env.TARVIX_DATA, "models", "model2.ini"), "utf8");
    for (const [what, buffer, line] of [["a PNG", png, "line 1"], ["a broken model", Buffer.from("name=Broken\nthis is no setting\n"), "line 2"],
                                         ["an empty file", Buffer.alloc(0), "no model settings"]]) {
      const r = await load(9, "x.ini", buffer, true);
      check(r.text.includes("Nothing was changed") && r.text.includes(line), what + ": " + r.text);
      check(!(await exists(9)), what + " was written into slot 9");
    }
    // An existing model: the question names it; No keeps it, Yes replaces it.
    const renamed = model2.replace(/^name=.*$/m, "name=Replaced");
    const before3 = await fileOf(3);
    let r = await load(3, "mine.ini", Buffer.from(renamed), false);
    check(r.asked && r.asked.includes("Model 3"), "no question before replacing model 3: " + r.asked);
    check((await fileOf(3)) === before3 && r.text.includes("Nothing was changed"), "No replaced model 3: " + r.text);
    r = await load(3, "mine.ini", Buffer.from(renamed), true);
    check((await fileOf(3)) === renamed && /as model 3/.test(r.text), "Yes did not replace model 3: " + r.text);
    r = await load(12, "new.ini", Buffer.from(renamed), true);
    check(r.asked === null && /as model 12/.test(r.text), "a free slot asked or failed: " + r.asked + " / " + r.text);
    // The current model: the transmitter runs the loaded file, and a
    // reload shows it too (the old model in memory was not saved over it).
    const current = model2.replace(/^name=.*$/m, "name=NowCurrent");
    r = await load(1, "cur.ini", Buffer.from(current), true);
    check(/as model 1/.test(r.text), r.text);
    await settle(page);
    const want = readPng(path.join(headless("wait 4000\nscreenshot m.png\n", null, { "models/model1.ini": current }).work, "m.png"));
    let diff = differingPixels(await canvasRgb(page), want.rgb);
    if (diff) throw new Error("the current model was not loaded again; see " + await dumpCanvas(page, "current"));
    await page.waitForTimeout(600);
    check((await fileOf(1)) === current, "the model in memory was saved over the loaded file");
    await page.reload();
    await page.waitForFunction((id) => window.tarvix && window.tarvix.page === id, mainPageId, { timeout: MAIN_PAGE_TIMEOUT });
    await settle(page);
    diff = differingPixels(await canvasRgb(page), want.rgb);
    check(diff === 0, diff + " pixels differ after a reload");
  },

  // Two fingers move both sticks at once, at full resolution; let go, the
  // self-centring axes come back to the middle and the throttle stays.
  async "two fingers move both gimbals"(context) {
    const phone = await browser.newContext({ ...devices["Pixel 5 landscape"] });
    try {
      const page = await openPage(phone);
      const cdp = await phone.newCDPSession(page);
      const l = await page.locator("#gimbal-left").boundingBox(), r = await page.locator("#gimbal-right").boundingBox();
      const pt = (b, fx, fy, id) => ({ x: b.x + fx * b.width, y: b.y + fy * b.height, id });
      const send = (type, points) => cdp.send("Input.dispatchTouchEvent", { type, touchPoints: points });
      await send("touchStart", [pt(l, 0.5, 0.5, 1)]);
      await send("touchStart", [pt(l, 0.5, 0.5, 1), pt(r, 0.5, 0.5, 2)]);
      await send("touchMove", [pt(l, 0.13, 0.31, 1), pt(r, 0.83, 0.72, 2)]);
      await settle(page);
      const held = await page.evaluate(() => ({ inputs: window.tarvix.inputs, throttle: window.tarvix.throttle }));
      const near = (v, f) => Math.abs(v - Math.round((f * 2 - 1) * 10000)) <= 150;
      // Inputs: 1 right horizontal, 2 left vertical, 3 right vertical, 4 left horizontal.
      const [rh, lv, rv, lh] = held.inputs;
      check(near(lh, 0.13) && near(lv, 1 - 0.31) && near(rh, 0.83) && near(rv, 1 - 0.72),
            "sticks at " + [lh, lv, rh, rv].join(", "));
      check([lh, lv, rh, rv].some((v) => v % 2000 !== 0), "the sticks moved in key steps only: " + [lh, lv, rh, rv].join(", "));
      await send("touchEnd", []);
      await settle(page);
      const after = await page.evaluate(() => window.tarvix.inputs);
      const thr = held.throttle;
      for (const i of [1, 2, 3, 4]) {
        const want = i === thr ? held.inputs[i - 1] : 0;
        check(after[i - 1] === want, "input " + i + " is at " + after[i - 1] + " after letting go (throttle is input " + thr + "), not " + want);
      }
    } finally {
      await phone.close();
    }
  },

  // ?bench=receiver: the bench receiver binds to the DEVO trainer (without
  // its fixed id it binds by itself), its servo bars follow a stick, the link
  // counters grow, and a sensor value entered in the panel reaches the
  // transmitter's telemetry monitor as `telemetry` does in a headless run.
  async "the receiver panel follows the link and sets telemetry"(context) {
    const page = await openPage(context, "&bench=receiver");
    page.on("dialog", (d) => d.accept());
    const model = fs.readFileSync(path.join(process.env.TARVIX_DATA, "models", "model1.ini"), "utf8").replace(/^fixed_id=.*\n/m, "");
    await page.fill("#slot", "1");
    await page.setInputFiles("#load-model", { name: "devo.ini", mimeType: "text/plain", buffer: Buffer.from(model) });
    await page.waitForFunction(() => /as model 1/.test(document.getElementById("status").textContent));
    const rx = () => page.evaluate(() => JSON.parse(JSON.stringify(window.tarvix.rx)));
    await page.waitForFunction(() => window.tarvix.rx.bound === 1 && window.tarvix.rx.received > 0, null, { timeout: 15000 });
    const first = await rx();
    check(first.family === "DEVO", "family " + first.family);
    check(JSON.stringify(first.sensors.slice(0, 3)) === JSON.stringify(["Volt1", "Volt2", "Volt3"]), "sensor fields " + first.sensors.join(","));
    await settle(page);
    const later = await rx();
    check(later.received > first.received, "received stays at " + first.received);
    const shown = await page.evaluate(() => [document.getElementById("receiver-link").textContent, window.tarvix.rx]);
    check(shown[0] === "DEVO: bound 1 received " + shown[1].received + " missed " + shown[1].missed + " bad " + shown[1].bad, "link line " + shown[0]);
    const dashes = await page.$$eval("#receiver .servos .value", (v) => v.map((e) => e.textContent));
    check(dashes.length === 12 && dashes.slice(8).every((t) => t === "-") && dashes.slice(0, 8).every((t) => /^-?\d+$/.test(t)),
          "servo values " + dashes.join(" "));
    // The right gimbal held at its right edge: the servos follow the channels
    // (DEVO carries 1600 steps per 100 %).
    const barWidths = () => page.$$eval("#receiver .servos .bar > div", (d) => d.map((e) => parseFloat(e.style.width) || 0));
    const widthsBefore = await barWidths();
    const g = await page.locator("#gimbal-right").boundingBox();
    await page.mouse.move(g.x + g.width - 1, g.y + g.height / 2);
    await page.mouse.down();
    try {
      await page.waitForFunction((before) => {
        const { channels, rx: r } = window.tarvix;
        return r.servos.slice(0, 8).every((v, i) => v !== null && Math.abs(v - channels[i]) <= 7) &&
          r.servos.some((v, i) => v !== null && Math.abs(v - before[i]) > 5000);
      }, later.servos, { timeout: 5000 }).catch(async () => {
        throw new Error("servos " + JSON.stringify((await rx()).servos) + " channels " + JSON.stringify(await page.evaluate(() => window.tarvix.channels)));
      });
      const widths = await barWidths();
      check(widths.some((w, i) => Math.abs(w - widthsBefore[i]) > 15), "no bar moved: " + widthsBefore.join(" ") + " then " + widths.join(" "));
    } finally {
      await page.mouse.up();
    }
    // A value the DEVO frame cannot carry is refused with the script's words;
    // one it can carry is taken.
    const volt1 = page.locator('#receiver-sensors input[data-sensor="Volt1"]');
    await volt1.fill("30.0");
    await volt1.press("Enter");
    await page.waitForFunction(() => window.tarvix.rx.message !== "");
    check((await page.textContent("#receiver-status")) === "value out of range for Volt1: '30.0'", "status " + await page.textContent("#receiver-status"));
    await volt1.fill("4.10");
    await volt1.press("Enter");
    await page.waitForFunction(() => window.tarvix.rx.message === "Volt1 = 4.10");
    // The telemetry monitor (transmitter menu, its third entry) as the
    // headless run with the same model and `telemetry Volt1 4.10` shows it.
    await page.locator("#screen").focus();
    for (const key of ["Enter", "ArrowDown", "Enter", "ArrowDown", "ArrowDown", "Enter"]) { await page.keyboard.press(key); await settle(page, 15); }
    await page.waitForFunction(() => window.tarvix.page === 29);
    await settle(page, 60);
    const got = await canvasRgb(page);
    const nav = "wait 3000\ntelemetry Volt1 4.10\nkey enter\nwait 300\nkey down\nwait 300\nkey enter\nwait 300\nkey down\nwait 300\n" +
      "key down\nwait 300\nkey enter\nwait 1500\nprint page\nprint telemetry\nscreenshot telem.png\n";
    const run = headless(nav, null, { "models/model1.ini": model }, ["--radio-time", "real", "--radio-bench", "receiver"]);
    check(/^page: 29 /m.test(run.out), "headless page: " + run.out);
    check(/^telemetry: Volt1=4\.1V$/m.test(run.out), "headless print telemetry: " + run.out);
    const want = readPng(path.join(run.work, "telem.png"));
    const diff = differingPixels(got, want.rgb);
    if (diff) throw new Error(diff + " pixels differ from the headless telemetry monitor; see " + await dumpCanvas(page, "telemetry-monitor"));
    const idle = readPng(path.join(headless(nav.replace("telemetry Volt1 4.10\n", ""), null, { "models/model1.ini": model },
      ["--radio-time", "real", "--radio-bench", "receiver"]).work, "telem.png"));
    check(differingPixels(got, idle.rgb) > 0, "the monitor looks as without the value");
    check(page.tarvixErrors.length === 0, "page errors: " + page.tarvixErrors.join("; "));
  },

  // The page looks as the committed pictures at a desktop and a phone held
  // sideways: the screen between the gimbals, switches above, knobs below;
  // on the phone the transmitter fits without scrolling, every control is a
  // finger wide, and held upright the page stacks.
  async "the page is laid out like the transmitter"(context) {
    const views = [["desktop", { viewport: { width: 1400, height: 1000 } }], ["phone-landscape", devices["Pixel 5 landscape"]],
                   ["phone-portrait", devices["Pixel 5"]]];
    for (const [name, options] of views) {
      const ctx = await browser.newContext(options);
      try {
        const page = await openPage(ctx);
        await settle(page);
        const m = await page.evaluate(() => {
          const box = (el) => el.getBoundingClientRect().toJSON();
          const small = [];
          for (const el of document.querySelectorAll("#tx button, #tx input, #extras button, #extras label.file, #extras label.slot, .gimbal")) {
            const b = el.getBoundingClientRect();
            if (b.width < 44 || b.height < 44) small.push((el.title || el.id || el.textContent || el.getAttribute("aria-label")) + " " + b.width.toFixed(0) + "x" + b.height.toFixed(0));
          }
          return { vw: innerWidth, vh: innerHeight, sw: document.documentElement.scrollWidth, tx: box(document.getElementById("tx")),
                   screen: box(document.getElementById("screen")), left: box(document.getElementById("gimbal-left")),
                   right: box(document.getElementById("gimbal-right")), sw0: box(document.querySelector("#switches button")),
                   knob: box(document.querySelector("#knobs input")), nav: box(document.querySelector("#tx-buttons button")), small };
        });
        check(m.small.length === 0, name + ": controls under 44 px: " + m.small.join("; "));
        check(m.sw <= m.vw, name + ": wider than the window");
        check(m.sw0.bottom <= m.left.top + 1 && m.knob.top >= m.left.bottom - 1, name + ": switches not above or knobs not below the gimbals");
        check(m.nav.top >= m.screen.bottom - 1, name + ": navigation not under the screen");
        if (name === "phone-portrait") {
          check(m.left.top >= m.screen.bottom && m.right.top >= m.screen.bottom, name + ": the gimbals are not below the screen");
        } else {
          check(m.left.right <= m.screen.left && m.right.left >= m.screen.right, name + ": the screen is not between the gimbals");
          check(m.tx.bottom <= m.vh, name + ": the transmitter needs scrolling (" + m.tx.bottom + " > " + m.vh + ")");
        }
        if (name !== "phone-portrait") await compareGolden(page, name);
      } finally {
        await ctx.close();
      }
    }
  },

  // The transmitter's clock shows the local time of day: the same moment in
  // two time zones 5 h 45 min apart gives two different screens.
  async "the clock shows the local time"() {
    const screens = [];
    for (const timezoneId of ["UTC", "Asia/Kathmandu"]) {
      const ctx = await browser.newContext({ viewport: { width: 1400, height: 1000 }, timezoneId });
      try {
        const page = await ctx.newPage();
        await page.goto(base + "/index.html");
        await page.waitForFunction((id) => window.tarvix && window.tarvix.page === id, mainPageId, { timeout: MAIN_PAGE_TIMEOUT });
        await settle(page);
        screens.push(await canvasRgb(page));
      } finally {
        await ctx.close();
      }
    }
    check(differingPixels(screens[0], screens[1]) > 0, "the screen is the same in both time zones");
  },

  // After one visit the page starts again without a network.
  async "starts offline after the first load"(context) {
    const page = await openPage(context);
    await page.evaluate(async () => { await navigator.serviceWorker.ready; });
    await page.waitForFunction(async () => (await caches.open("tarvix-site").then((c) => c.keys())).length >= 9, null, { timeout: 30000 });
    await context.setOffline(true);
    try {
      await page.reload();
      await page.waitForFunction((id) => window.tarvix && window.tarvix.page === id, mainPageId, { timeout: MAIN_PAGE_TIMEOUT });
      const failed = await page.evaluate(() => fetch("index.html?probe=" + Date.now(), { cache: "no-store" }).then(() => "", (e) => String(e)));
      check(failed === "", "offline fetch through the page failed: " + failed);
      check((await page.evaluate(() => navigator.onLine)) === false, "the browser was not offline");
    } finally {
      await context.setOffline(false);
    }
  },

  // The built folder is the site and nothing else: it can be served as it is.
  async "the site folder holds only the site"() {
    const want = ["app.js", "datalog.js", "icon.svg", "index.html", "manifest.webmanifest", "style.css", "sw.js", "tarvix.data", "tarvix.js", "tarvix.wasm"];
    const got = fs.readdirSync(site).sort();
    check(JSON.stringify(got) === JSON.stringify(want), "the site folder holds " + got.join(", "));
    const checkout = path.resolve(path.dirname(new URL(import.meta.url).pathname), "../..");
    for (const f of got) {
      check(fs.statSync(path.join(site, f)).isFile(), f + " is not a file");
      check(!fs.readFileSync(path.join(site, f)).includes(checkout), f + " holds the path of the checkout");
    }
  },
};

// ------------------------------------------------------------ runner
async function main() {
  mainPageId = +/^page: (\d+)/m.exec(headless("wait 4000\nprint page\n").out)[1];
  const port = await freePort();
  server = spawn("python3", ["-m", "http.server", "--bind", "127.0.0.1", String(port)], { cwd: site, stdio: "ignore" });
  base = "http://127.0.0.1:" + port;
  for (let i = 0; i < 100; i++) {
    if (await new Promise((r) => { const s = net.connect(port, "127.0.0.1", () => { s.end(); r(true); }); s.on("error", () => r(false)); })) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  // Playwright starts the browser with a fresh temporary --user-data-dir of its own.
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  browser = await chromium.launch({ executablePath: chromiumPath(), args, headless: true });
  let failed = 0;
  for (const [name, fn] of Object.entries(tests)) {
    if (only.length && !only.some((o) => name.includes(o))) continue;
    const t = Date.now();
    // Each test has a browser profile of its own: nothing kept from another test.
    const context = await browser.newContext({ viewport: { width: 1400, height: 1000 } });
    try {
      await fn(context);
      console.log("ok   " + name + " (" + (Date.now() - t) + " ms)");
    } catch (e) {
      failed++;
      console.log("FAIL " + name + ": " + (e && e.stack || e));
    }
    await context.close();
  }
  await browser.close();
  server.kill();
  for (const w of workDirs) fs.rmSync(w, { recursive: true, force: true });
  console.log(failed ? failed + " browser test(s) failed" : "browser tests passed");
  process.exit(failed ? 1 : 0);
}
main().catch((e) => { console.error(e); if (server) server.kill(); process.exit(1); });
