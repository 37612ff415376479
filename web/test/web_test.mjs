// SPDX-License-Identifier: MIT
// The browser build in headless Chromium, on a phone-sized touch screen:
//   1. an input script played in the page gives the same event log (minus "t") as the same
//      script in the native headless program;
//   2. the main menu is drawn (a screenshot that is not one flat colour);
//   3. what the first run saved is read back after a reload of the page;
//   4. the page draws at quality low into a buffer of at most 1.5 pixels per CSS pixel.
// Prints the figures of the run (page start, frames a second) and, with --shot FILE, keeps
// the main menu's screenshot.
//
//   node web_test.mjs --page DIR --native BIN --assets DIR [--shot FILE]
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

const here = path.dirname(fileURLToPath(import.meta.url));

function parseArgs(argv) {
  const out = {};
  for (let i = 0; i < argv.length; i += 2) {
    const name = argv[i];
    if (!name.startsWith("--") || i + 1 >= argv.length) usage(`bad argument "${name}"`);
    out[name.slice(2)] = argv[i + 1];
  }
  for (const need of ["page", "native", "assets"]) if (!out[need]) usage(`--${need} is missing`);
  return out;
}
function usage(problem) {
  console.error(`web_test: ${problem}\nusage: node web_test.mjs --page DIR --native BIN --assets DIR [--shot FILE]`);
  process.exit(2);
}

// One table of checks, each reported; the run fails if any fails.
const results = [];
function check(name, ok, detail = "") {
  results.push({ name, ok });
  console.log(`${ok ? "ok  " : "FAIL"} ${name}${detail ? ": " + detail : ""}`);
}

// A static server for the page, on a free port of 127.0.0.1 only. Paths are confined to
// the page's folder.
function serve(root) {
  const types = { ".html": "text/html", ".js": "text/javascript", ".wasm": "application/wasm",
                  ".data": "application/octet-stream" };
  const server = http.createServer((req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    const file = path.resolve(root, "." + decodeURIComponent(url.pathname === "/" ? "/index.html" : url.pathname));
    if (!file.startsWith(path.resolve(root) + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                         "Content-Length": fs.statSync(file).size, "Cache-Control": "no-store" });
    fs.createReadStream(file).pipe(res);
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve(server)));
}

function withoutTime(lines) {
  return lines.map((l) => {
    const { t, ...rest } = l;
    return rest;
  });
}
function readJsonLines(text) {
  return text.split("\n").filter((l) => l.trim()).map((l) => JSON.parse(l));
}
// Two log lines name the host by design: the start-up line (headless or browser, null or GL
// renderer) and the sound output (null, the browser's, or a device still opening, whose
// outcome is told later). They are compared with that part masked, so that each must still
// be there, at the same frame and place.
const hostParts = [
  [/ starting \(.*\)$/, " starting (<host>)"],
  [/^(Audio: \d+ sounds )(through the .*|loaded; the sound device is still opening.*)$/,
   "$1<output>"],
];
// A headless run has no screen to show adverts on: its presenter narrates them in the log
// ("Advert: banner shown", "Dialog: ..."), where the page draws them. Those lines are left
// out; the publisher's own events about the same adverts are compared like any other.
function isHeadlessNarration(e) {
  return e.event === "log" && /^(Advert|Dialog): /.test(e.message || "");
}
function maskHost(e) {
  if (e.event !== "log" || typeof e.message !== "string") return e;
  let message = e.message;
  for (const [pattern, mask] of hostParts) message = message.replace(pattern, mask);
  return { ...e, message };
}

const args = parseArgs(process.argv.slice(2));
const frames = 420;
const seed = 7;
const script = fs.readFileSync(path.join(here, "input_script.json"), "utf8");
const work = fs.mkdtempSync(path.join(os.tmpdir(), "hr-web-test-"));

// [1] The native reference run.
fs.writeFileSync(path.join(work, "input.json"), script);
const native = spawnSync(args.native, [
  "--headless", "--frames", String(frames), "--seed", String(seed), "--assets", args.assets,
  "--data-dir", path.join(work, "data"), "--input-script", path.join(work, "input.json"),
  "--event-log", path.join(work, "native.jsonl"),
], { encoding: "utf8", env: { ...process.env, SDL_AUDIODRIVER: "dummy" } });
if (native.status !== 0) {
  console.error(native.stderr);
  check("the native run ends normally", false, `status ${native.status}`);
  process.exit(1);
}
const nativeLog = readJsonLines(fs.readFileSync(path.join(work, "native.jsonl"), "utf8"));

const server = await serve(args.page);
const origin = `http://127.0.0.1:${server.address().port}`;
// A slow or busy machine (two cores beside other builds) can take minutes over the scripted
// run; every wait below states its own limit, so the protocol's default of three minutes for
// one call, which the longest wait is, must not cut in first.
const browser = await puppeteer.launch({
  protocolTimeout: 1000000,
  executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
  headless: true,
  args: [
    ...(process.getuid && process.getuid() === 0 ? ["--no-sandbox"] : []),
    "--use-angle=swiftshader", "--enable-unsafe-swiftshader", "--ignore-gpu-blocklist",
  ],
});

let failed = false;
const consoleLines = [];
try {
  const page = await browser.newPage();
  // A phone held upright: touch events, no mouse.
  await page.emulate({
    userAgent: "Mozilla/5.0 (Linux; Android 14) Mobile",
    viewport: { width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  });
  page.on("console", (m) => consoleLines.push(m.text()));
  page.on("pageerror", (e) => consoleLines.push("page error: " + e.message));
  await page.evaluateOnNewDocument((text) => {
    window.hrBeforeRun = (Module) => Module.FS.writeFile("/input.json", text);
  }, script);

  const query = (list) => "?" + list.map((a) => "arg=" + encodeURIComponent(a)).join("&");
  const scripted = query(["--fixed-step", "--frames", String(frames), "--seed", String(seed),
                          "--input-script", "/input.json", "--event-log", "/events.jsonl"]);
  const t0 = Date.now();
  await page.goto(origin + "/index.html" + scripted);
  await page.waitForFunction("window.hrStartMs !== undefined", { timeout: 180000 });
  const startMs = await page.evaluate("window.hrStartMs");
  await page.waitForFunction("window.hrExitStatus !== undefined", { timeout: 900000 });
  const wallSeconds = (Date.now() - t0) / 1000;
  const status = await page.evaluate("window.hrExitStatus");
  check("the scripted page run ends normally", status === 0, `status ${status}`);
  const webText = await page.evaluate(() => new TextDecoder().decode(Module.FS.readFile("/events.jsonl")));
  const webLog = readJsonLines(webText);

  const a = withoutTime(nativeLog).filter((e) => !isHeadlessNarration(e)).map(maskHost);
  const b = withoutTime(webLog).map(maskHost);
  let firstDiff = -1;
  for (let i = 0; i < Math.max(a.length, b.length); ++i) {
    if (JSON.stringify(a[i]) !== JSON.stringify(b[i])) { firstDiff = i; break; }
  }
  check("the page's event log equals the native headless run's (minus t)", firstDiff < 0,
        firstDiff < 0 ? `${a.length} lines`
                      : `line ${firstDiff + 1}: native ${JSON.stringify(a[firstDiff])} page ${JSON.stringify(b[firstDiff])}`);
  check("the run reached the main menu and a level",
        a.some((e) => e.event === "menu_shown" && e.menu === "MainMenu") &&
        a.some((e) => e.event === "scene_loaded" && e.index > 0));
  // The page draws at quality low unless its address asks otherwise.
  check("the page draws at quality low by default",
        webLog.some((e) => e.event === "log" && / starting \(browser, .*, low quality\)$/.test(e.message || "")));
  const writes = new Map();
  for (const e of webLog) if (e.event === "kv_write") writes.set(e.key, e.value);
  check("the run saved values", writes.size > 0, `${writes.size} keys`);

  // [2] and [3]: the page again, free-running, as a player would open it.
  await page.goto(origin + "/index.html" + query(["--event-log", "/events.jsonl", "--state-every", "30"]));
  await page.waitForFunction("window.hrStartMs !== undefined", { timeout: 180000 });
  const readEvents = () => page.evaluate(() => {
    try { return new TextDecoder().decode(Module.FS.readFile("/events.jsonl")); } catch (e) { return ""; }
  });
  const fpsStart = await page.evaluate(() => ({ t: performance.now(), f: window.hrFrames || 0 }));
  let events = [];
  for (let i = 0; i < 600; ++i) {
    events = readJsonLines(await readEvents());
    if (events.some((e) => e.event === "menu_shown" && e.menu === "MainMenu")) break;
    await new Promise((r) => setTimeout(r, 100));
  }
  check("the reloaded page shows the main menu",
        events.some((e) => e.event === "menu_shown" && e.menu === "MainMenu"));
  // Let the menu's entrance finish before the picture.
  await new Promise((r) => setTimeout(r, 1500));
  const fpsEnd = await page.evaluate(() => ({ t: performance.now(), f: window.hrFrames || 0 }));
  const fps = (fpsEnd.f - fpsStart.f) / ((fpsEnd.t - fpsStart.t) / 1000);

  const png = await page.screenshot({ type: "png" });
  if (args.shot) fs.writeFileSync(args.shot, png);
  const colours = await page.evaluate(async (b64) => {
    const blob = await (await fetch("data:image/png;base64," + b64)).blob();
    const bitmap = await createImageBitmap(blob);
    const c = new OffscreenCanvas(bitmap.width, bitmap.height);
    const g = c.getContext("2d");
    g.drawImage(bitmap, 0, 0);
    const d = g.getImageData(0, 0, bitmap.width, bitmap.height).data;
    const seen = new Set();
    for (let i = 0; i < d.length; i += 4 * 7) seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
    return seen.size;
  }, png.toString("base64"));
  check("the main menu's screenshot is not blank", colours > 50, `${colours} colours`);

  // A finger on the screen starts the run, as on a phone.
  const box = await page.$eval("#canvas", (c) => { const r = c.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; });
  // On this doubled-density screen the drawing buffer has 1.5 pixels per CSS pixel, not 2.
  const buffer = await page.$eval("#canvas", (c) => [c.width, c.height]);
  check("the drawing buffer is capped at 1.5 pixels per CSS pixel",
        Math.abs(buffer[0] - box[2] * 1.5) <= 1 && Math.abs(buffer[1] - box[3] * 1.5) <= 1,
        `${buffer[0]} × ${buffer[1]} for ${box[2]} × ${box[3]} CSS pixels`);
  await page.touchscreen.tap(box[0] + box[2] * 0.5, box[1] + box[3] * 0.6);
  let started = false;
  for (let i = 0; i < 100 && !started; ++i) {
    await new Promise((r) => setTimeout(r, 100));
    started = readJsonLines(await readEvents()).some((e) => e.event === "menu_shown" && e.menu === "GameMenu");
  }
  check("a touch on the page starts the run", started);
  events = readJsonLines(await readEvents());

  // Every value the first run saved is what the reloaded page holds, and the game reads
  // them: the reloaded run writes no first-launch value over them.
  const stored = await page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
  const lost = [...writes].filter(([k, v]) => stored["hooprunner:" + k] !== String(v));
  check("every saved value survives the reload", lost.length === 0,
        lost.length ? `lost ${JSON.stringify(lost.slice(0, 5))}` : `${writes.size} keys`);
  const reloadedWrites = events.filter((e) => e.event === "kv_write" && writes.has(e.key) &&
                                              e.value !== writes.get(e.key));
  check("the reloaded game keeps the saved values", reloadedWrites.length === 0,
        reloadedWrites.length ? JSON.stringify(reloadedWrites.slice(0, 3)) : "");
  const states = events.filter((e) => e.event === "state");
  if (writes.has("Cash") && states.length) {
    check("the reloaded game shows the saved cash", states.at(-1).cash === writes.get("Cash"),
          `${states.at(-1).cash}`);
  }

  console.log(`figures: page start ${(startMs / 1000).toFixed(2)} s to the first frame; ` +
              `${fps.toFixed(1)} frames a second on the main menu; scripted run of ${frames} ` +
              `frames took ${wallSeconds.toFixed(1)} s`);
  if (results.some((r) => !r.ok)) {
    console.log("page console:\n" + consoleLines.slice(-30).join("\n"));
  }
} catch (e) {
  console.error(e);
  console.log("page console:\n" + consoleLines.slice(-30).join("\n"));
  failed = true;
} finally {
  await browser.close();
  server.close();
}
const passed = results.filter((r) => r.ok).length;
const failedCount = results.length - passed + (failed ? 1 : 0);
console.log(`${passed} passed, ${failedCount} failed`);
process.exit(failedCount ? 1 : 0);
