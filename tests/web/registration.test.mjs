// Data.txt in the browser: one per browser profile, in the browser's own
// storage, the same Shift-JIS bytes as on the desktop. A registration
// survives a reload and a closed browser; storage the browser refuses gives
// the written error box and nothing is reported as saved.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { test } from 'node:test';
import { box, chromebook, closeBox, dataFile, launchProfile, newContext, openProgram, pageAndBrowser, press, rect, register, reloadProgram, tablet, text, until } from './support.mjs';

const shared = pageAndBrowser();

test('a first visit holds "Z"; a registration by taps survives a reload and a closed browser', async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-profile-'));
  let context;
  try {
    context = await launchProfile(profile, tablet);
    let page = await openProgram(context, shared.site.url);
    assert.equal(await dataFile(page), '5a'); // "Z"
    assert.equal(await page.locator('#storage-note').isVisible(), false);
    await register(page, 2);
    await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 5000, 'the self-study window');
    assert.equal(await text(page, 'F_Jishu/ST2'), 'C');
    assert.equal(await dataFile(page), '43'); // "C", no line end

    // A reload: 自習 goes straight to the self-study window.
    await reloadProgram(page);
    assert.equal(await dataFile(page), '43');
    await press(page, 'F_Main/BtnJishu');
    await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 5000, 'the self-study window');
    assert.equal(await text(page, 'F_Jishu/ST2'), 'C');
    assert.equal((await rect(page, 'F_Toroku')).visible, false);
    await context.close();

    // The browser closed and opened again on the same profile.
    context = await launchProfile(profile, chromebook);
    page = await openProgram(context, shared.site.url);
    assert.equal(await dataFile(page), '43');
    assert.deepEqual(page.problems, []);
  } finally {
    await context?.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
});

// The browser's storage refusing every request: IndexedDB's open fails, as
// in a window or under a policy that allows no storage.
function refuseStorage() {
  const refuse = function () {
    const request = { result: undefined, error: new DOMException('refused', 'InvalidStateError') };
    setTimeout(() => {
      if (typeof request.onerror === 'function')
        request.onerror({ target: request, preventDefault() {} });
    }, 0);
    return request;
  };
  Object.defineProperty(IDBFactory.prototype, 'open', { value: refuse });
}

test('storage the browser refuses: the written error box at 登録, and "Z" stays', async () => {
  const context = await newContext(shared.browser, chromebook);
  await context.addInitScript(refuseStorage);
  const page = await openProgram(context, shared.site.url);
  assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
  // Before registering, the pupil reads that nothing will be kept; OK puts
  // the note away and the program goes on.
  const note = page.locator('#storage-note');
  assert.ok(await note.isVisible());
  assert.match(await note.textContent(), /このブラウザーは、このページの記録を保存しません/);
  await note.locator('button').click();
  assert.equal(await note.isVisible(), false);
  await register(page, 1);
  const shown = await until(() => box(page), (v) => v !== null, 5000, 'the error box');
  assert.equal(shown.kind, 'error');
  assert.equal(shown.title, 'ノルミト変換');
  assert.equal(shown.text, 'ﾌｧｲﾙへのｱｸｾｽが拒否されました.');
  await closeBox(page);
  // Nothing was reported as saved: the registration window is still there,
  // and the file holds the marker as the storage does.
  assert.equal((await rect(page, 'F_Toroku')).visible, true);
  assert.equal((await rect(page, 'F_Jishu')).visible, false);
  assert.equal(await dataFile(page), '5a');
  await context.close();
});

// Once a pupil is registered, and not before, the browser is asked to keep
// the site's storage for good (Firefox asks its user: nobody is asked on a
// first visit).
test('the browser is asked to keep the storage once a pupil is registered, not on a first visit', async () => {
  const context = await newContext(shared.browser, tablet);
  await context.addInitScript(() => {
    window.norumitoPersistAsked = 0;
    navigator.storage.persisted = () => Promise.resolve(false);
    navigator.storage.persist = () => { ++window.norumitoPersistAsked; return Promise.resolve(true); };
  });
  const page = await openProgram(context, shared.site.url);
  assert.equal(await dataFile(page), '5a');
  assert.equal(await page.evaluate(() => window.norumitoPersistAsked), 0);
  await register(page, 0);
  await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 5000, 'the self-study window');
  assert.equal(await dataFile(page), '41');
  await until(() => page.evaluate(() => window.norumitoPersistAsked), (n) => n === 1, 5000, 'the request');
  assert.equal(await page.evaluate(() => window.norumito.module.norumitoStorageKept), true);
  // A later start finds the registration: a browser that has not kept the
  // storage yet is asked again (the counter starts anew with the page).
  await reloadProgram(page);
  await until(() => page.evaluate(() => window.norumitoPersistAsked), (n) => n === 1, 5000, 'a new request');
  assert.equal(await dataFile(page), '41');
  await context.close();
});
