// Measures the web build in headless Chromium: load to the first drawn
// screen, main-thread CPU while the main page is idle, and the size of what
// a visitor downloads. Prints one line per number.
// usage: node browser_bench.mjs SITE_DIR
import { createRequire } from "node:module";
import { spawn } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import net from "node:net";

const require = createRequire(process.env.TARVIX_NODE_MODULES + "/");
const { chromium } = require("playwright-core");
const site = path.resolve(process.argv[2]);
const LOADS = 5, IDLE_SECONDS = 10;

const port = await new Promise((resolve) => {
  const s = net.createServer();
  s.listen(0, "127.0.0.1", () => { const p = s.address().port; s.close(() => resolve(p)); });
});
const server = spawn("python3", ["-m", "http.server", "--bind", "127.0.0.1", String(port)], { cwd: site, stdio: "ignore" });
for (let i = 0; i < 100; i++) {
  const up = await new Promise((r) => { const s = net.connect(port, "127.0.0.1", () => { s.end(); r(true); }); s.on("error", () => r(false)); });
  if (up) break;
  await new Promise((r) => setTimeout(r, 100));
}
const exe = (process.env.PATH || "").split(":").map((d) => path.join(d, "chromium")).find((p) => fs.existsSync(p));
const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
              "--disable-component-update", "--disable-sync"];
if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
const browser = await chromium.launch({ executablePath: exe, args, headless: true });
try {
  const url = "http://127.0.0.1:" + port + "/index.html";
  const loads = [];
  for (let i = 0; i < LOADS; i++) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(url);
    await page.waitForFunction(() => window.tarvix && window.tarvix.firstDrawMs !== null, null, { timeout: 30000 });
    loads.push(await page.evaluate(() => window.tarvix.firstDrawMs));
    await context.close();
  }
  loads.sort((a, b) => a - b);
  console.log("load to first drawn screen: median " + loads[LOADS >> 1].toFixed(0) + " ms (of " + loads.map((x) => x.toFixed(0)).join(", ") + ")");

  const context = await browser.newContext();
  const page = await context.newPage();
  await page.goto(url);
  await page.waitForFunction(() => window.tarvix.page === 0 && window.tarvix.frames > 300, null, { timeout: 30000 });
  const cdp = await context.newCDPSession(page);
  await cdp.send("Performance.enable");
  const metric = async () => Object.fromEntries((await cdp.send("Performance.getMetrics")).metrics.map((m) => [m.name, m.value]));
  const a = await metric();
  const d0 = await page.evaluate(() => [window.tarvix.draws, window.tarvix.frames]);
  await page.waitForTimeout(IDLE_SECONDS * 1000);
  const b = await metric();
  const d1 = await page.evaluate(() => [window.tarvix.draws, window.tarvix.frames]);
  const wall = b.Timestamp - a.Timestamp;
  console.log("idle main page: page main thread busy " + (100 * (b.TaskDuration - a.TaskDuration) / wall).toFixed(1) +
              " % of a core, of it script " + (100 * (b.ScriptDuration - a.ScriptDuration) / wall).toFixed(1) + " %; " +
              ((d1[1] - d0[1]) / wall).toFixed(0) + " frames/s, " + ((d1[0] - d0[0]) / wall).toFixed(1) + " screen draws/s");
  await context.close();
} finally {
  await browser.close();
  server.kill();
}
const size = (f) => fs.statSync(path.join(site, f)).size;
const kb = (n) => (n / 1024).toFixed(0) + " KiB";
const total = ["tarvix.wasm", "tarvix.data", "tarvix.js", "index.html", "app.js", "style.css"].reduce((s, f) => s + size(f), 0);
console.log("size: tarvix.wasm " + kb(size("tarvix.wasm")) + ", tarvix.data " + kb(size("tarvix.data")) +
            ", wasm + data " + kb(size("tarvix.wasm") + size("tarvix.data")) + ", whole site " + kb(total));
