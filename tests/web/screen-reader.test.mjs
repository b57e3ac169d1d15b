// The page read by a screen reader: the windows' mirror that Qt's browser
// platform keeps behind the canvas once the pupil has pressed
// 読み上げを始める, and the live regions the program's announcer writes
// (platform/announce/announce_web.cpp). Every step here goes through what a
// screen reader has: Chromium's accessibility tree (DevTools' protocol) and
// its role and name queries, WebKit's computed role and label over
// WebDriver; presses are clicks on the mirrored elements, keys go to the
// element that has the focus. Nothing is read from the canvas's pixels.
// Time is the page's virtual clock. A page on Qt 6.4, which has no mirror,
// skips these.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { engineNames as _engines, openEngine } from './engines.mjs';
import { chromebook, drawsWithWebGL, newContext, openProgram, pageAndBrowser, servePage, until } from './support.mjs';

const shared = pageAndBrowser();
const skipOn64 = () => drawsWithWebGL(shared.site.root) && 'a page on Qt 6.4 has no mirror of its windows';

// ---------------------------------------------------------------------------
// Chromium: the tree a screen reader gets, through DevTools' protocol.

// Every node of the page's accessibility tree that a screen reader is given:
// {role, name, description, value, focused, checked, selected, disabled,
// valuemin, valuemax, live}.
async function axNodes(page) {
  page.norumitoDevTools ??= await page.context().newCDPSession(page);
  const { nodes } = await page.norumitoDevTools.send('Accessibility.getFullAXTree');
  return nodes.filter((n) => !n.ignored).map((n) => {
    const node = { role: n.role?.value, name: n.name?.value ?? '', description: n.description?.value ?? '',
                   value: n.value?.value };
    for (const p of n.properties ?? [])
      node[p.name] = p.value.value;
    return node;
  });
}

// The one node of `role` named `name` (a text: the exact name).
async function node(page, role, name) {
  const found = (await axNodes(page)).filter((n) => n.role === role && n.name === name);
  assert.equal(found.length, 1, `one ${role} "${name}" in the tree, not ${found.length}`);
  return found[0];
}

// The texts the tree holds, as a screen reader reads them in order.
async function texts(page) {
  return (await axNodes(page)).filter((n) => n.role === 'StaticText').map((n) => n.name);
}

// What has the screen reader's focus: role and name.
async function focused(page) {
  const nodes = (await axNodes(page)).filter((n) => n.focused && n.role !== 'RootWebArea');
  return nodes.map((n) => `${n.role} ${n.name}`).join(', ');
}

// What the live regions say now: polite and assertive.
async function announced(page) {
  return page.evaluate(() => ({ polite: document.getElementById('announce-polite').textContent,
                                assertive: document.getElementById('announce-assertive').textContent }));
}

// A screen reader's press of a control found by role and name (a click on
// the mirrored element), then the time the program takes: a push button
// pressed through Qt's accessibility clicks a tenth of a second later.
async function activate(page, role, name, ms = 200) {
  await page.getByRole(role, { name, exact: true }).dispatchEvent('click');
  await page.clock.runFor(ms);
}

// A key to whatever has the focus, then the program's time to handle it.
async function key(page, k) {
  await page.keyboard.press(k);
  await page.clock.runFor(50);
}

async function openReading(settings = chromebook) {
  const context = await newContext(shared.browser, settings);
  await context.clock.install();
  const page = await openProgram(context, shared.site.url);
  await page.clock.pauseAt(Date.now() + 60000);
  await page.clock.runFor(600); // past the just-shown window's double-press guard
  return { context, page };
}

async function startReading(page) {
  await activate(page, 'button', '読み上げを始める', 50);
  await until(() => axNodes(page), (nodes) => nodes.some((n) => n.role === 'radiogroup'), 5000, 'the mirror');
}

test('読み上げを始める is out of sight until focused, and turns on a mirror of every control', async (t) => {
  if (skipOn64())
    return t.skip(skipOn64());
  const { context, page } = await openReading();
  // Before: one button of Qt's on the page, out of sight; no mirror at all.
  const button = page.getByRole('button', { name: '読み上げを始める', exact: true });
  assert.equal(await button.count(), 1);
  assert.ok((await button.boundingBox()).width <= 1, 'the button is out of sight without the focus');
  assert.equal(await page.getByRole('radiogroup').count(), 0);
  // The focus on it, as a screen reader's reading puts it there.
  await button.focus();
  await page.clock.runFor(50);
  assert.equal(await focused(page), 'button 読み上げを始める');
  const seen = await button.boundingBox();
  assert.ok(seen.width > 40 && seen.height > 10, `the focused button is seen: ${JSON.stringify(seen)}`);
  // Enter presses the button, not the program's focused control.
  await key(page, 'Enter');
  await until(() => page.getByRole('radiogroup').count(), (n) => n === 1, 5000, 'the mirror');
  assert.equal(await button.count(), 0);
  // Every control of the main window, named as on the desktop, with its state and value.
  const group = await node(page, 'radiogroup', '分野');
  assert.ok(group);
  assert.equal((await node(page, 'radio', '重さ長さ')).checked, 'true');
  for (const name of ['面積', '体積', '水の重さ'])
    assert.equal((await node(page, 'radio', name)).checked, 'false');
  for (const name of ['リセット', '自習', '閉じる(C)'])
    assert.equal((await node(page, 'button', name)).disabled, undefined, name);
  assert.equal((await node(page, 'button', '次')).disabled, true);
  const length = await node(page, 'scrollbar', '問題数');
  assert.deepEqual([length.valuemin, length.valuemax], [10, 80]);
  const bar = await node(page, 'progressbar', '進み具合');
  assert.equal(bar.value, 0);
  assert.ok((await texts(page)).includes(String(length.value)), 'the length beside its scroll bar');
  await context.close();
});
