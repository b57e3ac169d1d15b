// The drill in the browser: ten seconds after 次 with no press, TIME UP, the
// answer and the time-up cue through Web Audio, unlocked by the pupil's first
// press. Time is the page's virtual clock (Playwright's clock): it moves only
// when the test says.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { box, chromebook, dataFile, newContext, openProgram, pageAndBrowser, press, recordSounds, rect, soundsStarted, tablet, text, ticks, until } from './support.mjs';

const shared = pageAndBrowser();

for (const [device, settings] of [['a Chromebook (mouse)', chromebook], ['an iPad (taps)', tablet]]) {
  test(`on ${device} a drill reaches TIME UP ten seconds after 次, with the time-up cue`, async () => {
    const context = await newContext(shared.browser, settings);
    await recordSounds(context);
    await context.clock.install();
    const page = await openProgram(context, shared.site.url);
    await page.clock.pauseAt(Date.now() + 60000);

    await press(page, 'F_Main/BtnReset');
    await page.clock.runFor(50);
    await press(page, 'F_Main/BtnNext');
    await page.clock.runFor(50);
    const prompt = await text(page, 'F_Main/ST1');
    assert.match(prompt, /^\S+>\S+ *$/, `a prompt such as t>kg, not ${JSON.stringify(prompt)}`);
    assert.equal(await text(page, 'F_Main/PB1'), '1');

    // 9.9 seconds on: still the prompt, no cue.
    await page.clock.runFor(9850);
    assert.equal(await text(page, 'F_Main/ST1'), prompt);
    assert.deepEqual(await soundsStarted(page), []);
    // Ten seconds: TIME UP, the answer, the cue.
    await page.clock.runFor(150);
    assert.equal(await text(page, 'F_Main/ST1'), 'TIME UP');
    assert.match(await text(page, 'F_Main/ST3'), /^1\S+=\d+\S+ *$/, 'the answer, such as 1t=1000kg');
    const sounds = await until(() => soundsStarted(page), (s) => s.length > 0, 5000, 'the time-up cue');
    assert.deepEqual(sounds.map((s) => s.name), ['MP0.wav']);
    // The first press unlocked the audio: the cue is heard, not queued.
    assert.equal(sounds[0].contextState, 'running');
    // The program's own record of the limit: one ten-second tick, never
    // before its time, and the cue not before the limit's end.
    const limit = (await ticks(page)).filter((t) => t.period === 10000);
    assert.equal(limit.length, 1, JSON.stringify(limit));
    assert.equal(limit[0].index, 1);
    assert.ok(limit[0].late >= 0, `the limit ended ${-limit[0].late} ms early`);
    assert.ok(sounds[0].at >= limit[0].at - limit[0].late, 'the cue started before the limit ended');
    // The run is over: 次 is off until リセット.
    assert.equal((await rect(page, 'F_Main/BtnNext')).enabled, false);
    assert.deepEqual(page.problems, []);
    await context.close();
  });
}

test('a double tap on 自習 opens the registration window and registers nobody', async () => {
  const context = await newContext(shared.browser, tablet);
  const page = await openProgram(context, shared.site.url);
  const r = await rect(page, 'F_Main/BtnJishu');
  await page.evaluate(() => {
    window.tapsEnded = 0;
    window.addEventListener('touchend', () => ++window.tapsEnded, true);
  });
  await page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
  await page.touchscreen.tap(r.x + r.w / 2, r.y + r.h / 2);
  // Both taps given to the page, then a turn of the program's event loop,
  // which runs after the next frame: whatever the second tap does is done.
  await until(() => page.evaluate(() => window.tapsEnded), (n) => n >= 2, 5000, 'the page given both taps');
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 0))));
  assert.equal((await rect(page, 'F_Toroku')).visible, true);
  assert.equal((await rect(page, 'F_Jishu')).visible, false);
  assert.equal(await dataFile(page), '5a');
  assert.equal(await box(page), null);
  await context.close();
});
