// A scripted match in the browser is the native headless run of the same
// script and seed, bit for bit: the same match lines (levels, winners, game
// times, health) and the same pose digest at the end. Both builds compute with
// the game's own maths functions, so nothing may drift.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, launch, openGame, waitForLine, assetsDir } from './browser.mjs';

const root = path.resolve(assetsDir, '..');
const native = [process.env.INKBLADE_NATIVE, 'build/release/inkblade', 'build/dev/inkblade']
  .filter(Boolean).map((p) => path.resolve(root, p)).find((p) => existsSync(p));
if (!native) {
  console.log('skipped: no native build to compare with (build/release or build/dev)');
  process.exit(77);  // ctest's skip code: nothing was compared
}

const scripts = ['stroke_and_duel.json', 'two_matches.json'];
const server = await serve();
const profile = mkdtempSync(path.join(os.tmpdir(), 'inkblade-chromium-'));
const browser = await launch(profile);
try {
  for (const script of scripts) {
    const file = path.join(assetsDir, 'scripts', script);
    const headless = execFileSync(native, ['--headless', '--script', file, '--frames', '1600', '--seed', '8'],
                                  { encoding: 'utf8' }).trim().split('\n');
    // The scripts' pixels are of a 1280 x 720 screen, the canvas's size here.
    const page = await openGame(browser, server.url, {
      width: 1280, height: 720, scale: 1,
      // Progress in the page's memory, as the native run keeps it.
      query: `script=/assets/scripts/${script}&seed=8&frames=1600&data-dir=/tmp/parity`,
    });
    const end = await waitForLine(page, /^end frames=/, 240000);
    const matches = (lines) => lines.filter((l) => l.startsWith('match '));
    const web = matches(page.lines), here = matches(headless);
    assert.deepEqual(web, here, script + ': the same match lines');
    const digest = (line) => / digest=([0-9a-f]+)/.exec(line)[1];
    const result = headless.find((l) => l.startsWith('result '));
    assert.match(end, / frames=1600 /);
    assert.equal(/ time=([\d.]+)/.exec(end)[1], / time=([\d.]+)/.exec(result)[1], script + ': game time');
    assert.equal(digest(end), digest(result), script + ': the pose digest');
    console.log(`${script}: ${web.join('; ')}; digest ${digest(end)} in both`);
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
