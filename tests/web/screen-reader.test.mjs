// The page read by a screen reader: the windows' mirror that Qt's browser
// platform keeps behind the canvas once the pupil has pressed
// 読み上げを始める, and the live regions the program's announcer writes
// (platform/announce/announce_web.cpp). Every step here goes through what a
// screen reader has: Chromium's accessibility tree (DevTools' protocol) and
// its role and name queries, WebKit's computed role and label over
// WebDriver; presses are clicks on the mirrored elements, keys go to the
// element that has the focus. Nothing is read from the canvas's pixels.
// Time is the page's virtual clock.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openEngine } from './engines.mjs';
import { chromebook, newContext, openProgram, pageAndBrowser, servePage, until } from './support.mjs';

const shared = pageAndBrowser();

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

// Moves the page's clock on in small steps until the tree shows what
// `wanted` accepts (a registration waits for the browser's storage, which
// runs in real time).
async function runUntil(page, wanted, what, ms = 10000) {
  const end = Date.now() + ms;
  for (;;) {
    const nodes = await axNodes(page);
    if (wanted(nodes))
      return nodes;
    if (Date.now() > end)
      throw new Error(`${what}: not in the tree after ${ms} ms`);
    await page.clock.runFor(50);
  }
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

test('読み上げを始める is out of sight until focused, and turns on a mirror of every control', async () => {
  const { context, page } = await openReading();
  // Before: one button of Qt's on the page, out of sight; no mirror at all.
  const button = page.getByRole('button', { name: '読み上げを始める', exact: true });
  assert.equal(await button.count(), 1);
  assert.ok((await button.boundingBox()).width <= 1, 'the button is out of sight without the focus');
  assert.equal(await page.getByRole('radiogroup').count(), 0);
  // Tab from the page's start (from the browser's address bar: a link put
  // first in the page stands for it) comes to it first.
  await page.evaluate(() => {
    const start = document.createElement('a');
    start.href = '#';
    start.textContent = 'start';
    document.body.insertBefore(start, document.body.firstChild);
    start.focus();
  });
  await page.keyboard.press('Tab');
  await page.clock.runFor(50);
  assert.equal(await focused(page), 'button 読み上げを始める');
  await page.evaluate(() => document.body.firstChild.remove());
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

test('a drill to TIME UP by the tree alone: the prompt and TIME UP announced, the focus followed', async () => {
  const { context, page } = await openReading();
  await startReading(page);
  await activate(page, 'button', 'リセット');
  assert.equal(await focused(page), 'button 次');
  assert.equal((await node(page, 'button', '次')).disabled, undefined);
  await activate(page, 'button', '次');
  const prompt = (await announced(page)).assertive;
  assert.match(prompt, /^\S+>\S+ *$/, `the prompt announced, such as t>kg, not ${JSON.stringify(prompt)}`);
  // A screen reader's text has no spaces at its ends ("kg>g ").
  assert.ok((await texts(page)).includes(prompt.trim()), 'the prompt in the tree');
  assert.equal((await node(page, 'progressbar', '進み具合')).value, 1);
  assert.equal(await focused(page), 'button 次', 'the focus stays on 次');

  await page.clock.runFor(9800);
  assert.ok(!(await texts(page)).includes('TIME UP'));
  await page.clock.runFor(200);
  const { assertive } = await announced(page);
  assert.match(assertive, /^TIME UP 1\S+=\d+\S+ *$/, 'TIME UP and the answer, said together');
  const shown = await texts(page);
  assert.ok(shown.includes('TIME UP'), JSON.stringify(shown));
  assert.ok(shown.includes(assertive.slice('TIME UP '.length).trim()), 'the answer in the tree');
  assert.equal(await focused(page), 'button リセット', 'the focus followed the program to リセット');
  assert.equal((await node(page, 'button', '次')).disabled, true);
  assert.deepEqual(page.problems, []);
  await context.close();
});

// From a first visit: 自習, the letter moved on twice with the arrow key on
// the focused scroll bar, 登録; the self-study window says the letter.
async function registerByReading(page) {
  await activate(page, 'button', '自習', 700);
  // The screen reader's focus is on the window's control that has the
  // program's, its first: the scroll bar. Moved there again by the reader,
  // it keeps the program's focus, and the arrow keys move it.
  assert.equal(await focused(page), 'scrollbar 生徒番号');
  assert.ok((await texts(page)).includes('A'));
  assert.equal((await announced(page)).polite, 'A');
  await page.getByRole('scrollbar', { name: '生徒番号', exact: true }).focus();
  await page.clock.runFor(50);
  assert.equal(await focused(page), 'scrollbar 生徒番号');
  await key(page, 'ArrowRight');
  await key(page, 'ArrowRight');
  assert.equal((await node(page, 'scrollbar', '生徒番号')).value, 3);
  assert.ok((await texts(page)).includes('C'));
  assert.equal((await announced(page)).polite, 'C');
  await activate(page, 'button', '登録');
  await runUntil(page, (nodes) => nodes.some((n) => n.role === 'button' && n.name === '判定'), 'the self-study window');
  await page.clock.runFor(600); // past the just-shown window's double-press guard
}

test('a registration by the tree alone, the letter announced in the self-study window', async () => {
  const { context, page } = await openReading();
  await startReading(page);
  await registerByReading(page);
  // The self-study window: its controls in the tree, the registration window's gone.
  assert.equal(await page.getByRole('button', { name: '登録', exact: true }).count(), 0);
  await node(page, 'button', '判定');
  assert.ok((await texts(page)).includes('C'));
  assert.equal((await announced(page)).polite, 'C');
  // The screen reader's focus on a control of the window, not on its canvas.
  assert.match(await focused(page), /^(radio|option|button) \S+$/);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a wrong self-study answer by the tree alone: the pick, × and the memorise box, the focus followed', async () => {
  const { context, page } = await openReading();
  await startReading(page);
  await registerByReading(page);
  assert.equal((await node(page, 'radio', '重さ長さ')).checked, 'true');
  await activate(page, 'button', 'リセット');
  await activate(page, 'button', '次');
  const prompt = (await announced(page)).assertive;
  assert.match(prompt, /^\S+>\S+ *$/, `the prompt announced, not ${JSON.stringify(prompt)}`);
  // No length or weight is a million times another: 1000000 is wrong for
  // every prompt of 重さ長さ. The reader on the right list, which takes the
  // program's focus; End picks its last item, as on the desktop.
  const right = page.getByRole('listbox', { name: '右の数', exact: true });
  await right.focus();
  await page.clock.runFor(50);
  assert.match(await focused(page), /^(listbox 右の数|option 1)$/);
  await key(page, 'End');
  assert.equal((await announced(page)).assertive, '1000000', 'the pick announced');
  assert.equal(await right.getByRole('option', { selected: true }).textContent(), '1000000');
  assert.equal(await focused(page), 'button 判定', 'the focus on to 判定');
  await activate(page, 'button', '判定');
  const dialog = page.getByRole('alertdialog');
  await until(() => dialog.count(), (n) => n === 1, 5000, 'the memorise box in the tree');
  assert.ok((await texts(page)).includes('×'));
  assert.equal(await dialog.getAttribute('aria-description'), '10秒間覚えてください');
  assert.equal(await focused(page), 'button OK', 'the focus on the box\'s OK');
  await activate(page, 'button', 'OK');
  await until(() => dialog.count(), (n) => n === 0, 5000, 'the box gone from the tree');
  assert.deepEqual(page.problems, []);
  await context.close();
});

// ---------------------------------------------------------------------------
// WebKit (every browser on an iPad): the same through WebDriver's computed
// role and label of each element a screen reader is given.

// Every element of the windows' mirrors now shown, and Qt's buttons that
// turn reading on: what VoiceOver can reach.
function mirrored() {
  const found = [];
  const walk = (root) => {
    for (const el of root.querySelectorAll('*')) {
      if (el.shadowRoot)
        walk(el.shadowRoot);
      if ((el.closest('.qt-window-a11y-container') || el.classList.contains('qt-a11y-enable'))
          && el.getClientRects().length > 0)
        found.push(el);
    }
  };
  walk(document);
  return found;
}

test('in WebKit: a drill to TIME UP, a registration and a wrong answer by computed role and label',
     { timeout: 300000 }, async () => {
  const probeSite = await servePage(undefined, { hooks: true });
  const s = await openEngine('webkit', { width: 1024, height: 768 });
  try {
    const runFor = (ms) => s.evaluate((m) => window.norumitoClock.runFor(m), ms);
    const tree = () => s.accessible(mirrored);
    const find = async (role, label) => {
      const found = (await tree()).filter((e) => e.role === role && e.label === label);
      assert.equal(found.length, 1, `one ${role} "${label}", not ${found.length}: ${JSON.stringify(await tree())}`);
      return found[0];
    };
    const labels = async () => (await tree()).map((e) => `${e.role} ${e.label}`);
    const press = async (role, label, ms = 200) => {
      await s.activate((await find(role, label)).ref);
      await runFor(ms);
    };
    const announced = () => s.evaluate(() => ({ polite: document.getElementById('announce-polite').textContent,
                                                assertive: document.getElementById('announce-assertive').textContent }));
    // A key over WebDriver reaches the page in its own time: the clock moves
    // on in small steps until the live regions say what is awaited.
    const saying = (wanted, what) => until(async () => { await runFor(50); return announced(); }, wanted, 5000, what);
    await s.goto(`${probeSite.url}?clock`);
    await until(() => s.evaluate(() => window.norumito && window.norumito.phase), (p) => p && p !== 'loading',
                120000, 'the page');
    await s.evaluate(() => window.norumitoClock.pause());
    await runFor(600);

    await press('button', '読み上げを始める', 50);
    await until(labels, (l) => l.includes('radiogroup 分野'), 5000, 'the mirror');
    for (const wanted of ['radio 重さ長さ', 'button リセット', 'button 次', 'button 自習', 'scrollbar 問題数',
                          'progressbar 進み具合'])
      assert.ok((await labels()).includes(wanted), wanted);

    // The drill.
    await press('button', 'リセット');
    await press('button', '次');
    const prompt = (await announced()).assertive;
    assert.match(prompt, /^\S+>\S+ *$/);
    await runFor(10000);
    assert.match((await announced()).assertive, /^TIME UP 1\S+=\d+\S+ *$/);

    // The registration: the letter moved on with the arrow key on the scroll bar.
    await press('button', '自習', 700);
    await s.focus((await find('scrollbar', '生徒番号')).ref);
    await runFor(50);
    await s.key('\uE014');
    await saying((a) => a.polite === 'B', 'the letter B');
    await press('button', '登録');
    await until(async () => { await runFor(50); return labels(); }, (l) => l.includes('button 判定'), 10000,
                'the self-study window');
    await runFor(600);
    assert.equal((await announced()).polite, 'B');

    // A wrong answer: 1000000 on the right, wrong for every prompt of 重さ長さ.
    await press('button', 'リセット');
    await press('button', '次');
    await s.focus((await find('listbox', '右の数')).ref);
    await runFor(50);
    await s.key('\uE010'); // End
    await saying((a) => a.assertive === '1000000', 'the pick');
    await press('button', '判定');
    await until(async () => { await runFor(50); return labels(); }, (l) => l.some((x) => x.startsWith('alertdialog')),
                5000, 'the memorise box');
    await press('button', 'OK');
    await until(async () => { await runFor(50); return labels(); }, (l) => !l.some((x) => x.startsWith('alertdialog')),
                5000, 'the box closed');
  } finally {
    await s.close();
    await probeSite.close();
  }
});
