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

// ------------------------------------------------------------ the page
let server, base, browser, mainPageId;

async function openPage(context) {
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  // The clock as in the headless runs, so that the two screens compare.
  await page.goto(base + "/index.html?clock=fixed");
  await page.waitForFunction((id) => window.tarvix && window.tarvix.page === id, mainPageId, { timeout: MAIN_PAGE_TIMEOUT });
  page.tarvixErrors = errors;
  return page;
}

// Waits until the firmware has run at least `ms` more of its time.
async function settle(page, frames = 30) {
  const start = await page.evaluate(() => window.tarvix.frames);
  await page.waitForFunction((n) => window.tarvix.frames >= n, start + frames);
}

const tests = {
  // The page loads, draws the screen and reaches the main page with no script errors.
  async "loads and reaches the main page"(context) {
    const page = await openPage(context);
    const st = await page.evaluate(() => window.tarvix);
    check(st.status === "running", "status " + st.status);
    check(st.firstDrawMs !== null && st.draws > 0, "nothing was drawn");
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
      // Drag the left stick to its top right corner with touch events.
      const g = await page.locator("#gimbal-left").boundingBox();
      const cdp = await phone.newCDPSession(page);
      const at = (x, y) => [{ x: g.x + x * g.width, y: g.y + y * g.height }];
      await cdp.send("Input.dispatchTouchEvent", { type: "touchStart", touchPoints: at(0.5, 0.5) });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(0.8, 0.3) });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchMove", touchPoints: at(0.99, 0.01) });
      await cdp.send("Input.dispatchTouchEvent", { type: "touchEnd", touchPoints: [] });
      await settle(page);
      const inputs = await page.evaluate(() => window.tarvix.inputs);
      check(inputs[3] === 10000 && inputs[1] === 10000, "left stick at " + inputs[3] + ", " + inputs[1]);
    } finally {
      await phone.close();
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
