// The pause panel in headless Chromium on a phone-sized touch screen: Escape,
// the back gesture and the page going out of sight each open it, the game's
// time stands still while it is up, a page offers no QUIT, and vibration
// turned off there stays off. Run by ctest (label web).
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, launch, openGame, drag, tap, countPixels, progress, waitFrames, waitGameTime }
  from './browser.mjs';

const shots = path.resolve(process.env.INKBLADE_SHOTS || 'web-shots');
mkdirSync(shots, { recursive: true });

// A 1280 x 720 screen's point (from the top-left) on this 844 x 390 one.
const s = 390 / 720;
const X = (x) => 422 + (x - 640) * s, Y = (y) => y * s;
const box = (x0, y0, x1, y1) => [X(x0) / 844, Y(y0) / 390, X(x1) / 844, Y(y1) / 390];
const resumeGreen = (page) => countPixels(page, box(320, 260, 600, 320), 'g > 105 && g < 160 && r < 50 && b > 40 && b < 95');
const quitRed = (page) => countPixels(page, box(320, 460, 600, 520), 'r > 150 && g < 90 && b < 80');

/// The game's "paused" and "resumed" lines so far: [{ paused, frame, time }].
function pauseLines(page) {
  return page.lines
    .map((l) => /^(paused|resumed) frame=(\d+) time=([\d.]+)$/.exec(l))
    .filter(Boolean)
    .map((m) => ({ paused: m[1] === 'paused', frame: Number(m[2]), time: m[3] }));
}

/// The `n`th of those lines, once the game has printed it.
async function waitPauseLines(page, n, what) {
  for (let frames = 0; pauseLines(page).length < n; ++frames) {
    assert.ok(frames < 600, `${what}: no such line in 600 frames:\n${page.lines.join('\n')}`);
    await waitFrames(page);
  }
  return pauseLines(page)[n - 1];
}

/// Plays on while paused: frames pass, the game's time does not.
async function expectStill(page, what) {
  const before = await progress(page);
  await waitFrames(page, 20);
  const after = await progress(page);
  assert.ok(after.frames >= before.frames + 20, what + ': frames go on');
  assert.equal(after.time, before.time, what + ': the game time stands still');
}

const server = await serve();
const profile = mkdtempSync(path.join(os.tmpdir(), 'inkblade-chromium-'));
const browser = await launch(profile);
try {
  const page = await openGame(browser, server.url);
  await page.evaluate(() => {
    window.vibrations = [];
    navigator.vibrate = (p) => (window.vibrations.push(p), true);
  });
  let lines = 0;

  // Escape, in the drawing phase.
  await page.keyboard.press('Escape');
  const escaped = await waitPauseLines(page, ++lines, 'paused by Escape');
  assert.ok(escaped.paused);
  await expectStill(page, 'after Escape');
  await page.screenshot({ path: path.join(shots, 'pause-panel.png') });
  assert.ok((await resumeGreen(page)) > 0.5, 'the panel with RESUME is up');
  assert.ok((await quitRed(page)) < 0.05, 'a page cannot close itself: no QUIT');
  await tap(page, X(820), Y(390));  // VIBRATION: off
  await tap(page, X(460), Y(290));  // RESUME
  const resumed = await waitPauseLines(page, ++lines, 'resumed');
  assert.ok(!resumed.paused);
  assert.equal(resumed.time, escaped.time);
  await waitGameTime(page, 0.2);

  // The stroke would vibrate at each segment; vibration is off.
  const stroke = [];
  for (let x = 462; x <= 700; x += 25) stroke.push([X(x), Y(360)]);
  await drag(page, stroke);
  assert.deepEqual(await page.evaluate(() => window.vibrations), [], 'no vibration once turned off');
  const stored = JSON.parse(
    await page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/data/settings.json'))));
  assert.equal(stored.Vibration, 0, 'the switch is stored');

  // The phone's back gesture: a step back in the page's history. The taps
  // above were the player's gestures that armed it.
  const address = await page.evaluate(() => location.href);
  await page.evaluate(() => history.back());
  assert.ok((await waitPauseLines(page, ++lines, 'paused by back')).paused);
  await expectStill(page, 'after back');
  await tap(page, X(460), Y(290));
  assert.ok(!(await waitPauseLines(page, ++lines, 'resumed after back')).paused);
  assert.equal(await page.evaluate(() => location.href), address, 'the page stays where it is');

  // Out of sight, as when the phone locks or another app comes up.
  await page.evaluate(() => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
  });
  assert.ok((await waitPauseLines(page, ++lines, 'paused out of sight')).paused);
  await expectStill(page, 'out of sight');
  console.log('ok');
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
