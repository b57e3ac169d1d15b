// The page through a school day, where the browser or the school's server
// gets in the way: the site's storage full or cleared while the program
// runs, a strict Content-Security-Policy from the server, the page opened as
// a file, and the browser's back and forward buttons. Each ends in the
// written error box, a clear message or a working program: never a frozen
// tab, and never a registration reported as kept when it was not.
import assert from 'node:assert/strict';
import path from 'node:path';
import { pathToFileURL } from 'node:url';
import { test } from 'node:test';
import { box, chromebook, closeBox, dataFile, newContext, openProgram, pageAndBrowser, press, rect, register,
         reloadProgram, servePage, strictPolicy, tablet, text, until } from './support.mjs';

const shared = pageAndBrowser();

// DevTools' protocol on the page's tab, for what only the browser itself
// does: its quota for the site, and clearing the site's data.
async function devtools(page) {
  return page.context().newCDPSession(page);
}
const origin = (url) => new URL(url).origin;

test('the site\'s storage full: the written box at 登録 every time, nothing kept, and the tab never freezes', async () => {
  const context = await newContext(shared.browser, chromebook);
  const page = await openProgram(context, shared.site.url);
  const cdp = await devtools(page);
  await cdp.send('Storage.overrideQuotaForOrigin', { origin: origin(shared.site.url), quotaSize: 1 });

  await register(page, 2);
  for (let time = 1; time <= 2; ++time) {
    const shown = await until(() => box(page), (v) => v !== null, 10000, `the error box at the ${time}. 登録`);
    assert.equal(shown.kind, 'error');
    assert.equal(shown.text, 'I/O ｴﾗｰ (112)', 'the box of a full disk');
    await closeBox(page);
    // Not registered: the registration window is still there, and the
    // program reads back what the storage holds.
    assert.equal((await rect(page, 'F_Toroku')).visible, true);
    assert.equal((await rect(page, 'F_Jishu')).visible, false);
    assert.equal(await dataFile(page), '5a');
    // The second press behaves like the first.
    if (time === 1)
      await press(page, 'F_Toroku/Btn1');
  }

  // Nothing was kept; with room again, the same registration is.
  await reloadProgram(page);
  assert.equal(await dataFile(page), '5a');
  await cdp.send('Storage.overrideQuotaForOrigin', { origin: origin(shared.site.url) });
  await register(page, 2);
  await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 10000, 'the self-study window');
  assert.equal(await box(page), null);
  await reloadProgram(page);
  assert.equal(await dataFile(page), '43');
  await context.close();
});

test('the site\'s data cleared while the program runs: the next 登録 makes the storage again and is kept', async () => {
  const context = await newContext(shared.browser, tablet);
  const page = await openProgram(context, shared.site.url);
  const cdp = await devtools(page);
  await cdp.send('Storage.clearDataForOrigin', { origin: origin(shared.site.url), storageTypes: 'all' });

  await register(page, 1);
  await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 10000, 'the self-study window');
  assert.equal(await box(page), null);
  assert.equal(await text(page, 'F_Jishu/ST2'), 'B');
  await reloadProgram(page);
  assert.equal(await dataFile(page), '42');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('behind a strict Content-Security-Policy the program runs: a drill and a registration', async () => {
  const site = await servePage(undefined, { headers: { 'Content-Security-Policy': strictPolicy } });
  try {
    const context = await newContext(shared.browser, chromebook);
    await context.addInitScript(() => {
      document.addEventListener('securitypolicyviolation', (e) => {
        (window.norumitoRefused ||= []).push(`${e.effectiveDirective} ${e.blockedURI}`);
      });
    });
    const page = await openProgram(context, site.url);
    assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
    await press(page, 'F_Main/BtnReset');
    await press(page, 'F_Main/BtnNext');
    await until(() => text(page, 'F_Main/ST1'), (t) => /^\S+>\S+ *$/.test(t), 5000, 'a prompt');
    await register(page, 1);
    await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 10000, 'the self-study window');
    assert.deepEqual(await page.evaluate(() => window.norumitoRefused || []), []);
    assert.deepEqual(page.problems, []);
    await context.close();
  } finally {
    await site.close();
  }
});

test('a policy that forbids compiling WebAssembly is named in the message, not the network', async () => {
  const policy = "default-src 'self'; script-src 'self'; style-src 'self'";
  const site = await servePage(undefined, { headers: { 'Content-Security-Policy': policy } });
  try {
    const context = await newContext(shared.browser, chromebook);
    const page = await openProgram(context, site.url);
    await until(() => page.evaluate(() => window.norumito.phase), (p) => p === 'notice', 10000, 'the notice');
    const message = await until(() => page.locator('#notice-text').textContent(),
                                (t) => t.includes('Content-Security-Policy'), 10000, 'the notice naming the policy');
    assert.match(message, /^このサーバーの設定（Content-Security-Policy）が、ノルミト変換に必要なものを許していません（script-src が /);
    assert.match(message, /'wasm-unsafe-eval' を加えるよう伝えてください。$/);
    assert.doesNotMatch(message, /ネットワーク/);
    await context.close();
  } finally {
    await site.close();
  }
});

test('index.html opened as a file says to open it from a web server, and how to try it', async () => {
  const context = await newContext(shared.browser, chromebook);
  const page = await context.newPage();
  await page.goto(pathToFileURL(path.join(shared.site.root, 'index.html')).href);
  await page.waitForFunction(() => window.norumito && window.norumito.phase === 'file');
  assert.equal(await page.locator('#notice-text').textContent(),
               'このページは、ファイルとして開いても動きません。Web サーバーに置いて、そのアドレスを開いてください。' +
               '（このパソコンで試すには、展開したフォルダーで python3 -m http.server を実行し、' +
               'ブラウザーで http://localhost:8000/ を開きます。）');
  assert.equal(await page.locator('#notice-button').isVisible(), false);
  await context.close();
});

test('back to the page from another one: the program runs, the registration kept', async () => {
  const context = await newContext(shared.browser, tablet);
  const page = await openProgram(context, shared.site.url);
  await register(page, 1);
  await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 10000, 'the self-study window');
  // Another page (one that fetches nothing, so that no error of its own
  // comes into the page's record).
  await page.goto('about:blank');
  await page.goBack();
  await page.waitForFunction(() => window.norumito && window.norumito.phase === 'running', null, { timeout: 120000 });
  await until(() => rect(page, 'F_Main'), (v) => v && v.visible && v.ready, 10000, 'the main window taking presses');
  assert.equal(await dataFile(page), '42');
  // Not a broken program: it takes taps as ever.
  await press(page, 'F_Main/BtnJishu');
  await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 10000, 'the self-study window');
  assert.equal(await text(page, 'F_Jishu/ST2'), 'B');
  // And forward and back once more.
  await page.goForward();
  await page.goBack();
  await page.waitForFunction(() => window.norumito && window.norumito.phase === 'running', null, { timeout: 120000 });
  await until(() => rect(page, 'F_Main'), (v) => v && v.visible && v.ready, 10000, 'the main window taking presses');
  assert.deepEqual(page.problems, []);
  await context.close();
});
