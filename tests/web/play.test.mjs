// The game in headless Chromium on a phone-sized touch screen: a sword drawn
// from the hilt with a drag, START tapped, the duel steered with drags until
// the result (TRY AGAIN after a lost one), CONTINUE tapped into the next
// level's drawing; the name typed through the phone keyboard's input; the
// level and name still there after a reload; and the same drawing turned
// portrait, framed so the player is large rather than a thin strip. Run by
// ctest (label web).
import assert from 'node:assert/strict';
import { mkdtempSync, mkdirSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, launch, openGame, tap, countPixels, progress, waitFrames, waitGameTime, waitInPage }
  from './browser.mjs';

const shots = path.resolve(process.env.INKBLADE_SHOTS || 'web-shots');
mkdirSync(shots, { recursive: true });

// Pixel tests on fractions of the page, from the top-left.
const inkBarFull = (page) => countPixels(page, [0.4, 0.19, 0.6, 0.23], 'r < 100 && g > 90 && g < 150 && b > 200');
const greenButton = (page, box) => countPixels(page, box, 'g > 105 && g < 160 && r < 50 && b > 40 && b < 95');
// Level 1 floats a grey spike above the player's hilt; level 2 has none there.
const hiltSpike = (page) => countPixels(page, [0.32, 0.36, 0.38, 0.47],
                                        'Math.abs(g - r) < 15 && b - r > 15 && b - r < 40 && r > 130 && r < 175');
const darkPanel = (page) => countPixels(page, [0.36, 0.6, 0.64, 0.68], 'r < 70 && g < 70 && b < 80');
// Upright (390 x 844): the interface takes the width, so the ink bar sits
// lower than landscape's would, and the player's blue body stands at the left.
// Framed on the player's side, his body stands across that box, so its lit
// blue fills well over the 6 % it did when the view held both fighters whole;
// a duel squeezed into a thin strip leaves the box empty and the middle of
// the screen at about 0.4 %.
const uprightInkBarFull = (page) => countPixels(page, [0.4, 0.1, 0.6, 0.108],
                                                'r < 100 && g > 90 && g < 150 && b > 200');
const fighterBlue = 'r < 90 && b > 100 && b - r > 70 && b > g + 40';
const uprightFighter = (page) => countPixels(page, [0.02, 0.44, 0.2, 0.62], fighterBlue);
const uprightMiddleBlue = (page) => countPixels(page, [0, 0.3, 1, 0.7], fighterBlue);

// Dark ink above the stroke's line and below the hint, where nothing else is dark.
const skyInk = (page) => countPixels(page, [0.3, 0.33, 0.5, 0.46], 'r < 60 && g < 60 && b < 90');

/// A one-finger drag through `points` (CSS pixels) while, from its middle on,
/// a second finger goes down and moves through `stray`, then lifts before the
/// first: raw touch events with both fingers, one frame apart.
async function dragWithASecondFinger(page, points, stray) {
  const cdp = await page.target().createCDPSession();
  const send = async (type, touchPoints) => {
    await cdp.send('Input.dispatchTouchEvent', { type, touchPoints });
    await waitFrames(page);
  };
  const first = ([x, y]) => ({ x, y, id: 1 });
  const second = ([x, y]) => ({ x, y, id: 2 });
  const half = Math.floor(points.length / 2);
  await send('touchStart', [first(points[0])]);
  for (let i = 1; i < half; ++i) await send('touchMove', [first(points[i])]);
  await send('touchStart', [first(points[half - 1]), second(stray[0])]);
  for (let i = 0; i < stray.length; ++i)
    await send('touchMove', [first(points[Math.min(half + i, points.length - 1)]), second(stray[i])]);
  let at = Math.min(half + stray.length - 1, points.length - 1);
  await send('touchEnd', [first(points[at])]);
  for (++at; at < points.length; ++at) await send('touchMove', [first(points[at])]);
  await send('touchEnd', []);
}

// A 1280 x 720 screen's point (from the top-left) on the landscape page:
// the world and the interface scale with the height, centred across.
const s = 390 / 720;
const X = (x) => 422 + (x - 640) * s, Y = (y) => y * s;

/// Level 1's drawing: the stroke from the hilt, with a second finger put
/// down in the sky halfway through and dragged about there. It must neither
/// draw nor pull the stroke up to it (which would leave ink above the
/// stroke's line). Ends with START shown.
async function drawFromTheHilt(page, shot) {
  assert.ok((await inkBarFull(page)) > 0.5, 'the drawing phase shows a full ink bar');
  assert.ok((await hiltSpike(page)) > 0.01, 'level 1 floats its spike by the hilt');
  const stroke = [], stray = [];
  for (let x = 279; x <= 802; x += 25) stroke.push([X(x), Y(360)]);
  for (let x = 450; x <= 830; x += 40) stray.push([X(x), Y(60)]);
  // The spike above the hilt is dark: what is dark there before the stroke
  // is the measure after it.
  const skyBefore = await skyInk(page);
  await dragWithASecondFinger(page, stroke, stray);
  await waitFrames(page, 3);
  await page.screenshot({ path: path.join(shots, shot) });
  assert.ok((await inkBarFull(page)) < 0.2, 'the stroke used the ink');
  assert.equal(await skyInk(page), skyBefore, 'the second finger drew nothing');
  assert.ok((await greenButton(page, [0.44, 0.75, 0.56, 0.82])) > 0.5, 'START is shown');
}

/// Steers the session's `match`-th duel until its result and resolves to
/// the result's line. One finger held and dragged toward the opponent for a
/// second and back for a third of one, as the scripted duels do: a solid
/// sword knocks the opponent back, and even rocking never catches up with
/// it. The moves keep to a schedule of game time from the duel's start: on
/// a slow machine each lands a frame or two late, and a phase timed from its
/// late move would stretch the step back to twice its length, which at
/// three frames a second loses about half the duels.
async function steerDuel(page, match) {
  const period = 1.35, ahead = 1.0;
  const ended = () => page.lines.find((l) => l.startsWith(`match ${match} `));
  await page.touchscreen.touchStart(X(640), Y(520));
  const started = (await progress(page)).time;
  while (!ended()) {
    const played = (await progress(page)).time - started;
    assert.ok(played < 90, 'the duel ends within 90 s of game time:\n' + page.lines.join('\n'));
    const into = played % period, forward = into < ahead;
    await page.touchscreen.touchMove(X(forward ? 940 : 540), Y(520));
    await waitGameTime(page, (forward ? ahead : period) - into);
  }
  await page.touchscreen.touchEnd();
  return ended();
}

/// The result panel over the duel, `result` being the line it follows; the
/// picture is taken once the camera has turned to the winner behind it.
async function expectResultPanel(page, shot, result) {
  await waitGameTime(page, 1.5);
  await page.screenshot({ path: path.join(shots, shot) });
  assert.ok((await darkPanel(page)) > 0.5, 'the result panel is shown after ' + result);
}

const server = await serve();
const profile = mkdtempSync(path.join(os.tmpdir(), 'inkblade-chromium-'));
let browser = await launch(profile);
try {
  // Landscape, 844 x 390 at three device pixels per CSS pixel.
  let page = await openGame(browser, server.url);
  await page.evaluate(() => {
    // Vibration recorded: headless Chromium has no motor to feel.
    window.vibrations = [];
    navigator.vibrate = (p) => (window.vibrations.push(p), true);
  });
  // Level 1 until it is won, as a player would play it: a lost duel's TRY
  // AGAIN brings back the same drawing. The steering is blind, so a duel
  // can be lost (a few in a hundred); three in a row would be a fault.
  const tries = 3;
  let result;
  for (let match = 1; ; ++match) {
    await drawFromTheHilt(page, match === 1 ? 'landscape-drawn.png' : `landscape-drawn-${match}.png`);
    await tap(page, X(640), Y(570));
    result = await steerDuel(page, match);
    if (/ result=win /.test(result)) break;
    assert.ok(match < tries, `level 1 is won within ${tries} duels:\n` + page.lines.join('\n'));
    await expectResultPanel(page, `landscape-lost-${match}.png`, result);
    await tap(page, X(640), Y(570));  // TRY AGAIN
    await waitFrames(page, 3);
  }
  assert.match(result, /^match \d+ level=1 result=win /);
  await expectResultPanel(page, 'landscape-result.png', result);
  const vibrations = await page.evaluate(() => window.vibrations.map((p) => [].concat(p)[0]));
  assert.ok(new Set(vibrations).size > 1, 'light and heavy vibrations differ: ' + vibrations);

  await tap(page, X(640), Y(570));  // CONTINUE
  await waitFrames(page, 3);
  await page.screenshot({ path: path.join(shots, 'landscape-level2.png') });
  assert.ok((await inkBarFull(page)) > 0.5, 'the next level\'s drawing phase is up');
  assert.ok((await hiltSpike(page)) < 0.0005, 'level 2 is up, with no spike by the hilt');

  // The name, typed through the phone keyboard's input, and saved.
  await tap(page, X(640), Y(672));
  await waitFrames(page, 3);
  await page.screenshot({ path: path.join(shots, 'landscape-naming.png') });
  // The tap's own touch event focuses it: the tap has ended, so it is now.
  assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id), 'keyboard',
               'the name field opens the phone keyboard');
  await page.keyboard.type('Ada');
  await page.keyboard.press('Enter');
  await waitInPage(page, 'the name saved to IndexedDB', () => {
    const text = new TextDecoder().decode(Module.FS.readFile('/data/settings.json'));
    return text.includes('"Ada"') && !Module.inkStorage.syncing && !Module.inkStorage.again;
  });
  await waitFrames(page, 3);
  await page.screenshot({ path: path.join(shots, 'landscape-named.png') });
  await browser.close();

  // A new browser on the same profile: IndexedDB gives both back.
  browser = await launch(profile);
  page = await openGame(browser, server.url);
  const settings = JSON.parse(
    await page.evaluate(() => new TextDecoder().decode(Module.FS.readFile('/data/settings.json'))));
  assert.equal(settings.PlayerName, 'Ada', 'the name is kept');
  assert.deepEqual([settings.Level, settings.Win], [1, 1], 'level 1 won is kept');
  await waitFrames(page, 3);
  assert.ok((await inkBarFull(page)) > 0.5, 'the kept level starts in its drawing phase');
  assert.ok((await hiltSpike(page)) < 0.0005, 'and it is level 2');
  await page.screenshot({ path: path.join(shots, 'reloaded.png') });

  // Portrait: the same drawing from the hilt, framed on the player's side.
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
  await waitFrames(page, 5);
  await page.screenshot({ path: path.join(shots, 'portrait.png') });
  assert.ok((await uprightInkBarFull(page)) > 0.5, 'upright, the drawing phase is still up');
  const fighter = await uprightFighter(page), middle = await uprightMiddleBlue(page);
  assert.ok(fighter > 0.045 && middle > 0.005,
            `upright, the player is framed large: ${fighter.toFixed(3)} of its box, ${middle.toFixed(4)} of the middle`);
  console.log('ok');
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
