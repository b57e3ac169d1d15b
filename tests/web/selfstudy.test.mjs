// A self-study test in the browser, by taps alone on an iPad: registration,
// a whole test to its completion message, and the memorise box after a
// wrong answer, which leaves the answer in sight.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { bankAnswer, box, chromebook, closeBox, newContext, openProgram, pageAndBrowser, press, rect, register, tablet, text, until } from './support.mjs';

const shared = pageAndBrowser();

const area = 1; // 面積: 14 prompts

async function startTest(page) {
  await register(page, 0); // "A", student number 1
  await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 5000, 'the self-study window');
  await press(page, `F_Jishu/RG1/item${area}`);
  // 次 is off until リセット starts a test.
  assert.equal((await rect(page, 'F_Jishu/BtnNext')).enabled, false);
  await press(page, 'F_Jishu/BtnReset');
  await until(() => rect(page, 'F_Jishu/BtnNext'), (v) => v.enabled, 3000, '次 on after リセット');
}

// Taps the multipliers the bank gives for the prompt on show (or others).
async function pick(page, prompt, right) {
  const [left, rightIndex] = (await bankAnswer(page, area, prompt)).split(',').map(Number);
  assert.ok(Number.isInteger(left), `the bank knows ${prompt}`);
  const multipliers = right ? [left, rightIndex] : [left, (rightIndex + 1) % 6 || 1];
  if (multipliers[0] !== 0)
    await press(page, `F_Jishu/LB1#${multipliers[0]}`);
  if (multipliers[1] !== 0)
    await press(page, `F_Jishu/LB2#${multipliers[1]}`);
}

// The same, then 判定.
async function answer(page, prompt, right) {
  await pick(page, prompt, right);
  await press(page, 'F_Jishu/BtnHantei');
}

test('a whole test by taps reaches CLEAR! and the completion message', async () => {
  const context = await newContext(shared.browser, tablet);
  const page = await openProgram(context, shared.site.url);
  await startTest(page);
  for (let i = 1; i <= 14; ++i) {
    await press(page, 'F_Jishu/BtnNext');
    const prompt = await until(() => text(page, 'F_Jishu/ST1'), (t) => t !== '', 3000, 'the prompt');
    await answer(page, prompt, true);
    await until(() => text(page, 'F_Jishu/ST2'), (t) => t === '○', 3000, `the mark of ${prompt}`);
    assert.equal(await text(page, 'F_Jishu/LblSeikai'), String(i));
  }
  await press(page, 'F_Jishu/BtnNext');
  await until(() => text(page, 'F_Jishu/ST1'), (t) => t === 'CLEAR!', 3000, 'CLEAR!');
  const shown = await until(() => box(page), (v) => v !== null, 5000, 'the completion message');
  const day = await page.evaluate(() => new Date().getDate());
  const expected = String(day).padStart(2, '0') + String((1 * 37 + day * 11 + area * 25) % 100);
  assert.equal(shown.kind, 'message');
  assert.equal(shown.title, 'ノルミト変換');
  assert.equal(shown.text, expected);
  await closeBox(page);
  assert.equal(await text(page, 'F_Jishu/LblSeikairitu'), '100');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('after a wrong answer the memorise box leaves the answer in sight and keeps 次 off',
     async () => {
  const context = await newContext(shared.browser, tablet);
  const page = await openProgram(context, shared.site.url);
  await startTest(page);
  await press(page, 'F_Jishu/BtnNext');
  const prompt = await until(() => text(page, 'F_Jishu/ST1'), (t) => t !== '', 3000, 'the prompt');
  await answer(page, prompt, false);
  await until(() => text(page, 'F_Jishu/ST2'), (t) => t === '×', 3000, 'the cross');
  const shown = await until(() => box(page), (v) => v !== null, 5000, 'the memorise box');
  assert.equal(shown.text, '10秒間覚えてください');
  const answerShown = await rect(page, 'F_Jishu/ST3');
  assert.match(await text(page, 'F_Jishu/ST3'), /^1\S+=\d+\S+ *$/);
  const overlaps = !(shown.rect.x >= answerShown.x + answerShown.w || shown.rect.x + shown.rect.w <= answerShown.x
                     || shown.rect.y >= answerShown.y + answerShown.h || shown.rect.y + shown.rect.h <= answerShown.y);
  assert.ok(!overlaps, `box ${JSON.stringify(shown.rect)} covers the answer ${JSON.stringify(answerShown)}`);
  // Wholly on the iPad's screen, OK within reach.
  assert.ok(shown.rect.x >= 0 && shown.rect.y >= 0 && shown.rect.x + shown.rect.w <= 1024
            && shown.rect.y + shown.rect.h <= 768, JSON.stringify(shown.rect));
  await closeBox(page);
  assert.equal((await rect(page, 'F_Jishu/BtnNext')).enabled, false);
  assert.equal(await text(page, 'F_Jishu/LblMachigai'), '1');
  await context.close();
});

// A box opened from the keyboard: the pick puts the focus on 判定, and Enter
// or Space there judges. The box then waits inside the key's handler as it
// does inside a press's.
for (const key of ['Enter', 'Space']) {
  test(`${key} on 判定 after a wrong pick: ×, the memorise box, and the test goes on once it is closed`, async () => {
    const context = await newContext(shared.browser, chromebook);
    const page = await openProgram(context, shared.site.url);
    await startTest(page);
    await press(page, 'F_Jishu/BtnNext');
    const prompt = await until(() => text(page, 'F_Jishu/ST1'), (t) => t !== '', 3000, 'the prompt');
    await pick(page, prompt, false);
    await page.keyboard.press(key);
    await until(() => text(page, 'F_Jishu/ST2'), (t) => t === '×', 3000, 'the cross');
    const shown = await until(() => box(page), (v) => v !== null, 5000, 'the memorise box');
    assert.equal(shown.text, '10秒間覚えてください');
    assert.equal(await text(page, 'F_Jishu/LblMachigai'), '1');
    await closeBox(page);
    // 次 stays off: the memorise pause starts as the box closes.
    assert.equal((await rect(page, 'F_Jishu/BtnNext')).enabled, false);
    assert.equal(await text(page, 'F_Jishu/LblMondaisu'), '1');
    assert.deepEqual(page.problems, []);
    await context.close();
  });
}

// A box opened from a timer: the seven seconds of the countdown run out,
// TIME UP, and the memorise box waits inside the countdown's tick. The
// page's clock runs as it would until the prompt (the registration before it
// waits for the browser's storage); the seven seconds are then moved on by
// the test.
test('the countdown run out: TIME UP, the answer, the memorise box, and the miss counted once it is closed',
     async () => {
  const context = await newContext(shared.browser, tablet);
  await context.clock.install();
  const page = await openProgram(context, shared.site.url);
  await startTest(page);
  await press(page, 'F_Jishu/BtnNext');
  const prompt = await until(() => text(page, 'F_Jishu/ST1'), (t) => t !== '', 3000, 'the prompt');
  await page.clock.runFor(6500);
  assert.equal(await text(page, 'F_Jishu/ST1'), prompt, 'no TIME UP before seven seconds');
  await page.clock.runFor(600);
  await until(() => text(page, 'F_Jishu/ST1'), (t) => t === 'TIME UP', 3000, 'TIME UP');
  assert.match(await text(page, 'F_Jishu/ST3'), /^1\S+=\d+\S+ *$/);
  const shown = await until(() => box(page), (v) => v !== null, 5000, 'the memorise box');
  assert.equal(shown.text, '10秒間覚えてください');
  await closeBox(page);
  assert.equal(await text(page, 'F_Jishu/LblMachigai'), '1');
  assert.equal((await rect(page, 'F_Jishu/BtnNext')).enabled, false);
  assert.deepEqual(page.problems, []);
  await context.close();
});
