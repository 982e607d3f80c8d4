// The browser's storage failing under the game: IndexedDB out of quota, a
// write-back transaction aborted, and a write-back that throws. Each must
// show the save notice along the top edge while the game plays on, a change
// after the fault is gone must be written back, and after a browser restart
// the last progress that was written must be there. Run by ctest (label web).
import assert from 'node:assert/strict';
import { mkdtempSync, rmSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { serve, launch, openGame, tap, countPixels, waitFrames, waitInPage } from './browser.mjs';

const s = 390 / 720;
const X = (x) => 422 + (x - 640) * s, Y = (y) => y * s;
// The notice's dark red band over the sky, at the top of the page.
const notice = (page) => countPixels(page, [0.1, 0, 0.9, 0.05], 'r > 90 && r < 140 && g < 70 && b < 80');

// Faults put into the page's IndexedDB, each undone by `heal`.
const faults = {
  quota: () => {
    window.healed = IDBObjectStore.prototype.put;
    IDBObjectStore.prototype.put = function () {
      throw new DOMException('The quota has been exceeded.', 'QuotaExceededError');
    };
  },
  aborted: () => {
    const real = (window.healedTransaction = IDBDatabase.prototype.transaction);
    IDBDatabase.prototype.transaction = function (stores, mode) {
      const tx = real.apply(this, arguments);
      if (mode === 'readwrite') queueMicrotask(() => tx.abort());
      return tx;
    };
  },
  throwing: () => {
    window.healedTransaction = IDBDatabase.prototype.transaction;
    IDBDatabase.prototype.transaction = function () {
      throw new Error('injected: the write-back threw');
    };
  },
};
function heal() {
  if (window.healed) IDBObjectStore.prototype.put = window.healed;
  if (window.healedTransaction) IDBDatabase.prototype.transaction = window.healedTransaction;
  window.healed = window.healedTransaction = undefined;
}

const stored = (page) => page.evaluate(() =>
  JSON.parse(new TextDecoder().decode(Module.FS.readFile('/data/settings.json'))).PlayerName);

/// Types `text` into the name field, then waits until the game holds the
/// name `whole` (or one that ends with `whole.endsWith`) and every
/// write-back it started has ended; resolves to the error the last one left
/// ('' when it went through).
async function typeAndSave(page, text, whole) {
  const before = await page.evaluate(() => Module.inkStorage.syncs);
  await page.keyboard.type(text);
  await waitInPage(page, 'the write-back of ' + whole, ([n, name]) => {
    const held = JSON.parse(new TextDecoder().decode(Module.FS.readFile('/data/settings.json')));
    const st = Module.inkStorage;
    const named = typeof name === 'string' ? held.PlayerName === name
                                           : String(held.PlayerName).endsWith(name.endsWith);
    return named && st.syncs > n && !st.syncing && !st.again && !st.queued;
  }, [before, whole]);
  return page.evaluate(() => Module.inkStorage.error);
}

async function openNameField(page) {
  await tap(page, X(640), Y(672));
  await waitFrames(page, 3);
  assert.equal(await page.evaluate(() => document.activeElement && document.activeElement.id),
               'keyboard', 'the name field opens the keyboard');
}

const server = await serve();
const profile = mkdtempSync(path.join(os.tmpdir(), 'inkblade-storage-'));
let browser = await launch(profile);
try {
  let page = await openGame(browser, server.url);
  await openNameField(page);
  assert.equal(await typeAndSave(page, 'Ada', 'Ada'), '', 'a healthy write-back goes through');
  await waitFrames(page, 2);
  assert.ok((await notice(page)) < 0.01, 'no notice while saving works');

  let name = 'Ada';
  for (const [fault, reason] of [['quota', /quota/i], ['aborted', /abort/i], ['throwing', /injected/]]) {
    await page.evaluate(faults[fault]);
    name += fault[0];
    const error = await typeAndSave(page, fault[0], name);
    assert.match(error, reason, `${fault}: the reason is kept for the notice`);
    const frames = (await page.evaluate(() => inkblade.frames));
    await waitFrames(page, 5);
    assert.ok((await page.evaluate(() => inkblade.frames)) >= frames + 5, `${fault}: the game goes on`);
    assert.ok((await notice(page)) > 0.02, `${fault}: the notice is up`);
    await page.evaluate(heal);
  }
  assert.ok(!page.lines.some((l) => l.startsWith('pageerror')), 'nothing escaped:\n' + page.lines.join('\n'));

  // Still failing when the browser goes: the last good write is what stays.
  await page.evaluate(faults.throwing);
  assert.match(await typeAndSave(page, 'z', name + 'z'), /injected/);
  await browser.close();
  browser = await launch(profile);
  page = await openGame(browser, server.url);
  assert.equal(await stored(page), 'Ada', 'after a restart the last progress written is there');

  // The next change after the fault writes again, and the notice goes.
  await openNameField(page);
  assert.equal(await typeAndSave(page, 'x', { endsWith: 'x' }), '', 'the next change is written back');
  const renamed = await stored(page);
  await waitFrames(page, 2);
  assert.ok((await notice(page)) < 0.01, 'the notice is gone');
  await browser.close();
  browser = await launch(profile);
  page = await openGame(browser, server.url);
  assert.equal(await stored(page), renamed, 'and it outlives a restart');
  console.log('ok');
} finally {
  await browser.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}
