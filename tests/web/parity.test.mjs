// A scripted match in the browser ends as the native headless run of the same
// script and seed does: the same levels and winners on every match line, its
// end within 3 s of the native one. The browser's libm is not glibc's, so
// poses drift apart: a ragdoll's last fall can take a few frames more or less,
// and a solid sword's glancing blow can land on one side and miss on the
// other, so health is printed, not compared. Over a duel of 20 s and more the
// drift can change which push sends the enemy off the stage's end, as another
// seed does: natively this script's first win comes between 19 and 25 s over
// seeds 1 to 30. A wrong time step would be off by far more. The test also
// prints whether the poses stayed bit-identical.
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
    const outcome = (l) => l.replace(/ time=[\d.]+| player_hp=-?\d+| enemy_hp=-?\d+/g, '');
    const seconds = (l) => Number(/ time=([\d.]+)/.exec(l)[1]);
    const web = matches(page.lines), here = matches(headless);
    assert.deepEqual(web.map(outcome), here.map(outcome), script + ': the same outcomes');
    web.forEach((l, i) => assert.ok(Math.abs(seconds(l) - seconds(here[i])) <= 3.0,
                                    `${script}: ${l} ends within 3 s of ${here[i]}`));
    const digest = (line) => / digest=([0-9a-f]+)/.exec(line)[1];
    const result = headless.find((l) => l.startsWith('result '));
    assert.match(end, / frames=1600 /);
    assert.equal(/ time=([\d.]+)/.exec(end)[1], / time=([\d.]+)/.exec(result)[1], script + ': game time');
    console.log(`${script}: ${web.join('; ')} (native: ${here.join('; ')}); poses ` +
                (digest(end) === digest(result) ? 'bit-identical' : `differ (${digest(end)} in the browser, ${digest(result)} native)`));
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
