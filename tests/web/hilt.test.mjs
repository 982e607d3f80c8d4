// The hilt within a finger's reach, in headless Chromium on a phone-sized
// touch screen: a stroke whose touch comes down 30 CSS pixels above the
// hilt, well beyond what the window's reach in world units gives on a
// screen this small, begins on the hilt, and every joint of it stays on the
// sword at START. Run by ctest (label web).
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, launch, openGame, drag, tap, waitForLine } from './browser.mjs';

// A 1280 x 720 screen's point (from the top-left) on this 844 x 390 one.
const s = 390 / 720;
const X = (x) => 422 + (x - 640) * s, Y = (y) => y * s;
// Level 1's hilt: its top edge at y 343 over x 277 on the 1280 x 720 screen.
const hiltTop = [X(277), Y(343)];

const server = await serve();
const profile = mkdtempSync(path.join(os.tmpdir(), 'inkblade-chromium-'));
const browser = await launch(profile);
try {
  const page = await openGame(browser, server.url);
  const stroke = [[hiltTop[0], hiltTop[1] - 30]];
  for (let y = 290; y >= 230; y -= 20) stroke.push([X(300), Y(y)]);
  await drag(page, stroke);
  await tap(page, X(640), Y(570));
  const line = await waitForLine(page, /^sword 1 /);
  const [, joints, connected] = /joints=(\d+) connected=(\d+)/.exec(line).map(Number);
  assert.ok(joints >= 8, `a stroke was drawn: ${line}`);
  assert.equal(connected, joints, `every joint stays on the sword: ${line}`);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
