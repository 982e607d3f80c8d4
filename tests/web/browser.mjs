// The browser tests' tools: the page's files served from 127.0.0.1, and
// headless Chromium on SwiftShader driven through puppeteer-core.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';

const root = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const require = createRequire(path.join(root, 'build/web-deps/node/package.json'));
// Installed by scripts/install-web-deps; a machine that could not fetch it
// skips the browser tests (ctest's skip code) rather than failing them.
let puppeteer;
try {
  puppeteer = require('puppeteer-core');
} catch {
  console.log('skipped: puppeteer-core is not installed in build/web-deps/node (make web-deps)');
  process.exit(77);
}

export const webDir = process.env.INKBLADE_WEB_DIR || path.join(root, 'build/web');
export const assetsDir = path.join(root, 'assets');

const types = {
  '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.mjs': 'text/javascript',
  '.wasm': 'application/wasm', '.data': 'application/octet-stream', '.png': 'image/png',
  '.json': 'application/json',
};

/// Serves `dir` on 127.0.0.1 at a free port; resolves to { url, close }.
export function serve(dir = webDir, port = 0) {
  const server = createServer(async (req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://x').pathname);
    const file = path.join(dir, name.endsWith('/') ? name + 'index.html' : name);
    if (!file.startsWith(dir)) { res.writeHead(403).end(); return; }
    try {
      const body = await readFile(file);
      res.writeHead(200, { 'Content-Type': types[path.extname(file)] || 'application/octet-stream',
                           'Cache-Control': 'no-store' });
      res.end(body);
    } catch {
      res.writeHead(404).end('not found');
    }
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() });
    });
  });
}

/// Headless Chromium with WebGL 2 on SwiftShader; `userDataDir` keeps its
/// storage (IndexedDB) from one launch to the next.
export function launch(userDataDir) {
  return puppeteer.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    headless: 'new',
    userDataDir,
    args: ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--no-sandbox',
           '--no-first-run', '--mute-audio', '--autoplay-policy=no-user-gesture-required'],
  });
}

// The tests wait on the game's own progress (frames played, game seconds),
// never on the wall clock: a loaded machine plays fewer frames a second, and
// SwiftShader's frames are slow to begin with. This is only how long a wait
// may go without the awaited thing happening before the test calls the game
// stalled.
const stalled = 180000;

/// Waits for `predicate(arg)` in the page, failing with `what` if the game stalls.
export async function waitInPage(page, what, predicate, arg) {
  try {
    await page.waitForFunction(predicate, { timeout: stalled, polling: 'raf' }, arg);
  } catch (e) {
    throw new Error(`${what}: ${e.message}\n${page.lines.join('\n')}`);
  }
}

/// Opens the game at `query` on a phone-sized touch screen; resolves once its
/// first frame is drawn (or at once, when not `started`: the page waits for
/// something first). Every console line goes into `page.lines`.
export async function openGame(browser, base,
                               { width = 844, height = 390, scale = 3, query = '', started = true } = {}) {
  const page = await browser.newPage();
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.lines.push('pageerror ' + e.message));
  await page.setViewport({ width, height, deviceScaleFactor: scale, isMobile: true, hasTouch: true });
  await page.goto(base + (query ? '?' + query : ''));
  if (started) await waitInPage(page, 'the first frame', () => window.inkblade && inkblade.firstFrame > 0);
  return page;
}

/// The game's progress as of its last frame: { frames, time } (frames
/// played, game seconds).
export function progress(page) {
  return page.evaluate(() => ({ frames: inkblade.frames, time: inkblade.time }));
}

/// Waits until the game has played `n` more frames.
export async function waitFrames(page, n = 1) {
  const target = (await progress(page)).frames + n;
  await waitInPage(page, `frame ${target}`, (t) => inkblade.frames >= t, target);
}

/// Waits until `seconds` more of game time have passed.
export async function waitGameTime(page, seconds) {
  const target = (await progress(page)).time + seconds;
  await waitInPage(page, `game time ${target.toFixed(2)} s`, (t) => inkblade.time >= t, target);
}

/// Waits until a console line matches `pattern`; resolves to the line.
export function waitForLine(page, pattern, timeout = stalled) {
  const found = page.lines.find((l) => pattern.test(l));
  if (found) return Promise.resolve(found);
  return new Promise((resolve, reject) => {
    const seen = (m) => {
      if (!pattern.test(m.text())) return;
      clearTimeout(timer);
      page.off('console', seen);
      resolve(m.text());
    };
    const timer = setTimeout(() => {
      page.off('console', seen);
      reject(new Error(`no console line like ${pattern} in ${timeout} ms:\n${page.lines.join('\n')}`));
    }, timeout);
    page.on('console', seen);
  });
}

/// Counts the pixels of a screenshot in the box [x0, x1) x [y0, y1) (fractions
/// of the page, from the top-left) for which `test(r, g, b)` holds.
export async function countPixels(page, box, test) {
  const png = await page.screenshot({ encoding: 'base64' });
  return page.evaluate(async (png, box, testText) => {
    const img = new Image();
    img.src = 'data:image/png;base64,' + png;
    await img.decode();
    const c = new OffscreenCanvas(img.width, img.height);
    const g = c.getContext('2d');
    g.drawImage(img, 0, 0);
    const x0 = Math.floor(box[0] * img.width), y0 = Math.floor(box[1] * img.height);
    const w = Math.max(1, Math.floor(box[2] * img.width) - x0);
    const h = Math.max(1, Math.floor(box[3] * img.height) - y0);
    const d = g.getImageData(x0, y0, w, h).data;
    const test = new Function('r', 'g', 'b', 'return ' + testText);
    let n = 0;
    for (let i = 0; i < d.length; i += 4) if (test(d[i], d[i + 1], d[i + 2])) n++;
    return n / (w * h);
  }, png, box, test);
}

// The canvas feeds the game at most one pointer edge a frame and only the
// last position of each frame, as the desktop window does: the touch helpers
// let a frame pass after each event, so every point of a drag reaches the
// game however slowly it plays, and the gesture is whole once they resolve.

/// A touch drag through `points` (CSS pixels), one frame apart, ended by lifting.
export async function drag(page, points) {
  await page.touchscreen.touchStart(points[0][0], points[0][1]);
  await waitFrames(page);
  for (const [x, y] of points.slice(1)) {
    await page.touchscreen.touchMove(x, y);
    await waitFrames(page);
  }
  await page.touchscreen.touchEnd();
  await waitFrames(page);
}

/// A tap: a touch down and, a frame later, up in the same place.
export async function tap(page, x, y) {
  await page.touchscreen.touchStart(x, y);
  await waitFrames(page);
  await page.touchscreen.touchEnd();
  await waitFrames(page);
}
