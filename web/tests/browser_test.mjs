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

// A PNG as written by the headless screenshot (8-bit RGB, any filter).
function readPng(file) {
  const buf = fs.readFileSync(file);
  let at = 8, width = 0, height = 0;
  const idat = [];
  while (at < buf.length) {
    const len = buf.readUInt32BE(at), type = buf.toString("latin1", at + 4, at + 8);
    const data = buf.subarray(at + 8, at + 8 + len);
    if (type === "IHDR") {
      width = data.readUInt32BE(0); height = data.readUInt32BE(4);
      if (data[8] !== 8 || data[9] !== 2) throw new Error("not 8-bit RGB");
    } else if (type === "IDAT") idat.push(data);
    at += 12 + len;
  }
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * 3, rgb = Buffer.alloc(width * height * 3);
  for (let y = 0; y < height; y++) {
    const f = raw[y * (stride + 1)], line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    const out = rgb.subarray(y * stride, (y + 1) * stride), prev = y ? rgb.subarray((y - 1) * stride, y * stride) : null;
    for (let x = 0; x < stride; x++) {
      const a = x >= 3 ? out[x - 3] : 0, b = prev ? prev[x] : 0, c = prev && x >= 3 ? prev[x - 3] : 0;
      let v = line[x];
      if (f === 1) v += a; else if (f === 2) v += b; else if (f === 3) v += (a + b) >> 1;
      else if (f === 4) { const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c; }
      out[x] = v & 255;
    }
  }
  return { width, height, rgb };
}

// Runs a script headless on a copy of the shipped data; returns console output and the work dir.
function headless(script) {
  const work = fs.mkdtempSync(path.join(os.tmpdir(), "tarvix-web-test-"));
  fs.cpSync(process.env.TARVIX_DATA, path.join(work, "data"), { recursive: true });
  fs.writeFileSync(path.join(work, "run.script"), script);
  const r = spawnSync(emu, ["--headless", "--data", path.join(work, "data"), "--script", "run.script"], { cwd: work, encoding: "utf8" });
  if (r.status !== 0) throw new Error("headless run failed: " + r.stderr);
  return { out: r.stdout, work };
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
  await page.goto(base + "/index.html");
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
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tarvix-chromium-"));
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const context = await chromium.launchPersistentContext(profile, { executablePath: chromiumPath(), args, headless: true,
                                                                      viewport: { width: 1400, height: 1000 } });
  let failed = 0;
  for (const [name, fn] of Object.entries(tests)) {
    if (only.length && !only.some((o) => name.includes(o))) continue;
    const t = Date.now();
    try {
      await fn(context);
      console.log("ok   " + name + " (" + (Date.now() - t) + " ms)");
    } catch (e) {
      failed++;
      console.log("FAIL " + name + ": " + (e && e.stack || e));
    }
    for (const p of context.pages()) await p.close();
  }
  await context.close();
  server.kill();
  fs.rmSync(profile, { recursive: true, force: true });
  console.log(failed ? failed + " browser test(s) failed" : "browser tests passed");
  process.exit(failed ? 1 : 0);
}
main().catch((e) => { console.error(e); if (server) server.kill(); process.exit(1); });
