// The page as it is hosted (build/dist served by scripts/serve-web): the
// compressed files go over the wire, Chromium finds it installable as an
// app, a second load comes from the service worker's cache, a match plays
// with the server stopped, and a new build replaces the cache whole. The
// bytes on the wire and the first frame on an emulated slow 4G link are
// printed (timings are the benchmarks' business, so they are not checked).
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { cpSync, mkdtempSync, readFileSync, appendFileSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { launch, waitInPage, waitForLine, assetsDir } from './browser.mjs';

const root = path.resolve(assetsDir, '..');
const dist = process.env.INKBLADE_DIST_DIR || path.join(root, 'build/dist');

/// scripts/serve-web on `port` (0: any); resolves to { url, port, served, stop }
/// where `served` collects its "served PATH ENCODING BYTES" lines.
function hostPage(dir, port = 0, env = {}) {
  const child = spawn(path.join(root, 'scripts/serve-web'), [String(port), dir],
                      { env: { ...process.env, ...env, SERVE_WEB_LOG: '1' }, stdio: ['ignore', 'pipe', 'inherit'] });
  const served = [];
  return new Promise((resolve, reject) => {
    let buffer = '';
    child.on('exit', (code) => reject(new Error('serve-web ended with ' + code)));
    child.stdout.on('data', (chunk) => {
      buffer += chunk;
      for (let at; (at = buffer.indexOf('\n')) >= 0; buffer = buffer.slice(at + 1)) {
        const line = buffer.slice(0, at);
        const m = /^served (\S+) (\S+) (\d+)$/.exec(line);
        if (m) served.push({ path: m[1], encoding: m[2], bytes: Number(m[3]) });
        const listening = /at (http:\/\/127\.0\.0\.1:(\d+)\/)/.exec(line);
        if (listening) {
          child.removeAllListeners('exit');
          resolve({
            url: listening[1], port: Number(listening[2]), served,
            stop: () => new Promise((done) => {
              if (child.exitCode !== null || child.signalCode !== null) return done();
              child.on('exit', done);
              child.kill();
            }),
          });
        }
      }
    });
  });
}

const buildOf = (dir) => /window\.inkbladeBuild = '([0-9a-f]+)'/.exec(readFileSync(path.join(dir, 'index.html'), 'utf8'))[1];
const wire = (served) => served.reduce((n, s) => n + s.bytes, 0);
const kb = (bytes) => (bytes / 1024).toFixed(0) + ' KB';

const profile = mkdtempSync(path.join(os.tmpdir(), 'inkblade-chromium-'));
const scratch = mkdtempSync(path.join(os.tmpdir(), 'inkblade-dist-'));
// Chromium's slow 4G: 1.6 Mbps down and 150 ms of latency. Its own network
// emulation holds back only the latency of a page from 127.0.0.1 here, so the
// server sends as over such a link.
let host = await hostPage(dist, 0, { SERVE_WEB_LINK: '1600000,150' });
const browser = await launch(profile);
try {
  const page = await browser.newPage();
  page.lines = [];
  page.on('console', (m) => page.lines.push(m.text()));
  page.on('pageerror', (e) => page.lines.push('pageerror ' + e.message));
  await page.setViewport({ width: 1280, height: 720 });
  const cdp = await page.target().createCDPSession();

  await page.goto(host.url);
  await waitInPage(page, 'the first frame', () => window.inkblade && inkblade.firstFrame > 0);
  const firstFrame = await page.evaluate(() => inkblade.firstFrame);
  const build = buildOf(dist);
  await waitInPage(page, 'the service worker', (b) => navigator.serviceWorker.controller &&
    caches.keys().then((k) => k.length === 1 && k[0] === 'inkblade-' + b), build);
  const firstLoad = host.served.splice(0);
  for (const big of ['.wasm', '.data', '.js'])
    for (const s of firstLoad.filter((f) => f.path.endsWith(big)))
      assert.equal(s.encoding, 'br', `${s.path} goes compressed`);
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, [], 'installable as an app');

  await page.reload();
  await waitInPage(page, 'the first frame again', () => window.inkblade && inkblade.firstFrame > 0);
  const secondLoad = host.served.splice(0);
  assert.ok(!secondLoad.some((s) => /\.(wasm|data)$/.test(s.path)), 'the second load keeps the big files');
  console.log(`wire: first load ${kb(wire(firstLoad))} in ${firstLoad.length} answers ` +
              `(first frame ${(firstFrame / 1000).toFixed(1)} s on slow 4G), ` +
              `second load ${kb(wire(secondLoad))} (${secondLoad.map((s) => s.path).join(' ') || 'nothing'})`);

  // Offline: the server gone, the page and a whole scripted match from the cache.
  await host.stop();
  page.lines = [];
  await page.goto(host.url + '?script=/assets/scripts/stroke_and_duel.json&seed=8&frames=1600&data-dir=/tmp/offline');
  const match = await waitForLine(page, /^match 1 /, 240000);
  console.log('offline: ' + match);

  // A new build: its worker fills its own cache and drops the old one.
  const web2 = path.join(scratch, 'web');
  cpSync(path.join(root, 'build/web'), web2, { recursive: true });
  appendFileSync(path.join(web2, 'inkblade.js'), '\n// another build\n');
  execFileSync(path.join(root, 'scripts/make-dist'), [web2, path.join(scratch, 'dist')]);
  const build2 = buildOf(path.join(scratch, 'dist'));
  assert.notEqual(build2, build);
  host = await hostPage(path.join(scratch, 'dist'), host.port);
  await page.goto(host.url);
  await waitInPage(page, 'the new build\'s cache alone', (b) =>
    caches.keys().then((k) => k.length === 1 && k[0] === 'inkblade-' + b), build2);
  await page.reload();
  await waitInPage(page, 'the new build\'s first frame', () => window.inkblade && inkblade.firstFrame > 0);
  assert.equal(await page.evaluate(() => window.inkbladeBuild), build2);
  const cached = await page.evaluate(async (b) => {
    const cache = await caches.open('inkblade-' + b);
    return (await cache.keys()).map((r) => new URL(r.url).pathname).sort();
  }, build2);
  const js = Object.values(JSON.parse(/window\.inkbladeFiles = (\{.*\});/.exec(
    readFileSync(path.join(scratch, 'dist/index.html'), 'utf8'))[1])).map((f) => '/' + f.url);
  for (const file of js) assert.ok(cached.includes(file), `${file} in the new cache: ${cached}`);
  assert.equal(cached.filter((f) => /inkblade\.[0-9a-f]{12}\./.test(f)).length, 3, 'no old build\'s files');
} finally {
  await browser.close();
  await host.stop().catch(() => {});
  rmSync(profile, { recursive: true, force: true });
  rmSync(scratch, { recursive: true, force: true });
}
