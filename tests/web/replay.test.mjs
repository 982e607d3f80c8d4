// Replays across the two builds: a session recorded natively opens in the
// page (?replay= a URL) and plays to the same match lines and pose digest; a
// session played in the page comes out of the pause panel's SAVE REPLAY as a
// file that the native game plays to the pose the page had when it offered it;
// and a replay file chosen with the page's picker (?replay alone) plays too.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, launch, openGame, waitInPage, waitForLine, webDir, assetsDir } from './browser.mjs';

const root = path.resolve(assetsDir, '..');
const native = [process.env.INKBLADE_NATIVE, 'build/release/inkblade', 'build/dev/inkblade']
  .filter(Boolean).map((p) => path.resolve(root, p)).find((p) => existsSync(p));
if (!native) {
  console.log('skipped: no native build to play the replays (build/release or build/dev)');
  process.exit(77);
}

const matches = (lines) => lines.filter((l) => l.startsWith('match '));
const digest = (line) => / digest=([0-9a-f]+)/.exec(line)[1];
const nativeRun = (args) => execFileSync(native, ['--headless', ...args], { encoding: 'utf8' }).trim().split('\n');

// The page's files and the test's own, served side by side.
const site = mkdtempSync(path.join(os.tmpdir(), 'inkblade-replays-'));
for (const name of readdirSync(webDir)) symlinkSync(path.join(webDir, name), path.join(site, name));
const script = JSON.parse(readFileSync(path.join(assetsDir, 'scripts/stroke_and_duel.json'), 'utf8'));
// The match is over by frame 1590: the panel opens and its SAVE REPLAY is chosen.
// A script's events go in order of their frames.
const later = script.findIndex((e) => e.frame > 1590);
writeFileSync(path.join(site, 'session.json'), JSON.stringify([...script.slice(0, later),
  { frame: 1590, key: 'back' }, { frame: 1592, click: 'Canvas/Pause/SaveReplay' }, ...script.slice(later)]));
const recorded = nativeRun(['--script', path.join(assetsDir, 'scripts/stroke_and_duel.json'), '--seed', '8',
                            '--frames', '1600', '--record', path.join(site, 'native.json')]);
assert.equal(matches(recorded).length, 1, recorded.join('\n'));

const server = await serve(site);
const profile = mkdtempSync(path.join(os.tmpdir(), 'inkblade-chromium-'));
const browser = await launch(profile);
try {
  // The native replay in the page.
  const viewer = await openGame(browser, server.url, { width: 1280, height: 720, scale: 1, query: 'replay=native.json' });
  const viewed = await waitForLine(viewer, /^end frames=/, 240000);
  assert.deepEqual(matches(viewer.lines), matches(recorded), 'native replay in the page');
  const result = recorded.find((l) => l.startsWith('result '));
  assert.equal(digest(viewed), digest(result), 'native replay in the page: the pose digest');
  console.log(`native replay: ${matches(recorded).join('; ')}; in the page the same, digest ${digest(viewed)}`);
  await viewer.close();

  // A short native replay, chosen with the page's file picker.
  const short = nativeRun(['--script', path.join(assetsDir, 'scripts/stroke_and_duel.json'), '--seed', '3',
                           '--frames', '400', '--record', path.join(site, 'short.json')]);
  const picker = await openGame(browser, server.url, { width: 1280, height: 720, scale: 1, query: 'replay',
                                                       started: false });
  await waitInPage(picker, 'the replay picker', () => getComputedStyle(document.getElementById('pick')).display !== 'none');
  const [chooser] = await Promise.all([picker.waitForFileChooser(), picker.click('#pick')]);
  await chooser.accept([path.join(site, 'short.json')]);
  const pickedEnd = await waitForLine(picker, /^end frames=/, 240000);
  assert.equal(digest(pickedEnd), digest(short.find((l) => l.startsWith('result '))), 'a replay from the picker');
  console.log(`picked replay: ${pickedEnd}`);
  await picker.close();

  // A session in the page, handed over by the pause panel and played natively.
  const player = await openGame(browser, server.url, {
    width: 1280, height: 720, scale: 1, query: 'script=session.json&seed=8&frames=1600&data-dir=/tmp/replay' });
  const offered = await waitForLine(player, /^replay offered frame=/, 240000);
  const file = path.join(site, 'web.json');
  writeFileSync(file, await player.evaluate(() =>
    new TextDecoder().decode(Module.FS.readFile('/tmp/inkblade-replay.json'))));
  const replayed = nativeRun(['--replay', file]);
  assert.equal(matches(player.lines).length, 1, player.lines.join('\n'));
  assert.deepEqual(matches(replayed), matches(player.lines), 'page replay played natively');
  const played = replayed.find((l) => l.startsWith('result '));
  assert.equal(/ frames=(\d+)/.exec(played)[1], /frame=(\d+)/.exec(offered)[1], 'the frames of the replay');
  assert.equal(digest(played), digest(offered), 'page replay played natively: the pose digest');
  console.log(`page session: ${matches(player.lines).join('; ')}; played natively the same, digest ${digest(played)}`);
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
  rmSync(site, { recursive: true, force: true });
}
