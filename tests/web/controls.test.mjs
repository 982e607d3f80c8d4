// Controls a thumb can hit, in headless Chromium on phone-sized touch
// screens with a notch's safe-area insets: every control the game shows is at
// least 44 x 44 CSS pixels and clear of the insets, upright and in
// landscape, in the drawing phase and on the pause panel; the on-screen pause
// button pauses; and back while paused resumes, and back again pauses,
// without leaving the page. The game says where its controls are
// (inkblade.controls), so the test finds them by name. Run by ctest (label web).
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, launch, openGame, drag, tap, progress, waitFrames, waitInPage } from './browser.mjs';

const shots = path.resolve(process.env.INKBLADE_SHOTS || 'web-shots');
mkdirSync(shots, { recursive: true });

/// The game's "paused" and "resumed" lines so far, true for a pause.
const pauses = (page) =>
  page.lines.map((l) => /^(paused|resumed) frame=/.exec(l)).filter(Boolean).map((m) => m[1] === 'paused');

async function waitPauses(page, n, what) {
  for (let frames = 0; pauses(page).length < n; ++frames) {
    assert.ok(frames < 600, `${what}: no such line in 600 frames:\n${page.lines.join('\n')}`);
    await waitFrames(page);
  }
  return pauses(page)[n - 1];
}

/// Waits until the game shows a control whose path ends in `name`; resolves to it.
async function control(page, name) {
  await waitInPage(page, `the control ${name}`,
                   (n) => inkblade.controls.some((c) => c.path.endsWith(n)), name);
  return page.evaluate((n) => inkblade.controls.find((c) => c.path.endsWith(n)), name);
}

async function tapOn(page, name) {
  const c = await control(page, name);
  await tap(page, c.x + c.w / 2, c.y + c.h / 2);
}

/// Every control shown now is fingertip-sized and inside the safe area.
async function expectThumbSized(page, view, insets, what) {
  const controls = await page.evaluate(() => inkblade.controls);
  assert.ok(controls.length > 0, what + ': controls are shown');
  for (const c of controls) {
    const name = `${what}: ${c.path} (${c.w.toFixed(1)} x ${c.h.toFixed(1)} at ${c.x.toFixed(1)}, ${c.y.toFixed(1)})`;
    assert.ok(c.w >= 44 - 0.01 && c.h >= 44 - 0.01, name + ' is at least 44 x 44');
    assert.ok(c.x >= insets.left - 0.01 && c.y >= insets.top - 0.01, name + ' is clear of the insets');
    assert.ok(c.x + c.w <= view.width - insets.right + 0.01 &&
              c.y + c.h <= view.height - insets.bottom + 0.01, name + ' is clear of the insets');
  }
}

/// Opens the game on `view` with the safe-area insets of a phone's notch.
async function openPhone(browser, url, view, insets) {
  const page = await openGame(browser, url, view);
  const cdp = await page.target().createCDPSession();
  await cdp.send('Emulation.setSafeAreaInsetsOverride', { insets });
  await waitFrames(page, 2);
  return page;
}

const server = await serve();
const profile = mkdtempSync(path.join(os.tmpdir(), 'inkblade-chromium-'));
const browser = await launch(profile);
try {
  // Upright, the notch on top and the home bar below.
  const upright = { width: 390, height: 844 }, top = { top: 47, bottom: 34, left: 0, right: 0 };
  let page = await openPhone(browser, server.url, upright, top);
  await control(page, 'PauseButton');
  await expectThumbSized(page, upright, top, 'upright, drawing');
  await page.screenshot({ path: path.join(shots, 'controls-upright.png') });
  await tapOn(page, 'PauseButton');
  assert.ok(await waitPauses(page, 1, 'paused by its button'), 'the button pauses');
  await control(page, 'Pause/Resume');
  await expectThumbSized(page, upright, top, 'upright, paused');
  await page.screenshot({ path: path.join(shots, 'controls-upright-paused.png') });
  await page.close();

  // Landscape, the notch at the left and the home bar below.
  const wide = { width: 844, height: 390 }, side = { top: 0, bottom: 21, left: 47, right: 47 };
  page = await openPhone(browser, server.url, wide, side);
  // A stroke from the hilt brings START and REDRAW.
  const s = 390 / 720, X = (x) => 422 + (x - 640) * s, Y = (y) => y * s;
  const stroke = [[X(277), Y(330)]];
  for (let y = 290; y >= 230; y -= 20) stroke.push([X(300), Y(y)]);
  await drag(page, stroke);
  await control(page, 'StartButton/Redraw');
  await expectThumbSized(page, wide, side, 'landscape, drawn');
  await page.screenshot({ path: path.join(shots, 'controls-landscape.png') });

  // Paused by its button, the panel's controls are thumb-sized too. The drag
  // and the tap were the player's gestures, each of which leaves the page a
  // step of history to take back (the browser passes over steps that a page
  // pushed without one).
  await tapOn(page, 'PauseButton');
  assert.ok(await waitPauses(page, 1, 'paused by its button'), 'the button pauses');
  await control(page, 'Pause/Resume');
  await expectThumbSized(page, wide, side, 'landscape, paused');
  await page.screenshot({ path: path.join(shots, 'controls-landscape-paused.png') });

  // Back while paused resumes; back again pauses, and the page stays.
  const address = await page.evaluate(() => location.href);
  await page.evaluate(() => history.back());
  assert.equal(await waitPauses(page, 2, 'resumed by back'), false, 'back while paused resumes');
  const before = await progress(page);
  await waitFrames(page, 10);
  assert.ok((await progress(page)).time > before.time, 'the game plays on');
  await page.evaluate(() => history.back());
  assert.ok(await waitPauses(page, 3, 'paused by back'), 'back pauses');
  await waitFrames(page, 10);
  assert.equal(await page.evaluate(() => location.href), address, 'the page stays where it is');
  await tapOn(page, 'Pause/Resume');
  assert.equal(await waitPauses(page, 4, 'resumed by its button'), false);
  console.log('ok');
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
