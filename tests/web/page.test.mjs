// The page itself: it loads without an error, draws the main window in the
// middle of a Chromebook's and an iPad's screen, tells a browser that cannot
// run the program why, and keeps one copy per browser profile.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { fileURLToPath } from 'node:url';
import { box, chromebook, focused, newContext, openProgram, pageAndBrowser, press, rect, register, tablet, text,
         until, withoutWebGL } from './support.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const shared = pageAndBrowser();

// How far two PNG pictures of the same size differ: the share of pixels
// whose colour differs by more than `tolerance` in any channel. Compared in
// the page's own canvas.
async function difference(page, pngA, pngB, tolerance = 48) {
  return page.evaluate(async ([a, b, tol]) => {
    const load = (b64) => new Promise((resolve, reject) => {
      const img = new Image();
      img.onload = () => resolve(img);
      img.onerror = reject;
      img.src = 'data:image/png;base64,' + b64;
    });
    const [ia, ib] = await Promise.all([load(a), load(b)]);
    if (ia.width !== ib.width || ia.height !== ib.height)
      return 1;
    const pixels = (img) => {
      const c = document.createElement('canvas');
      c.width = img.width;
      c.height = img.height;
      const g = c.getContext('2d');
      g.drawImage(img, 0, 0);
      return g.getImageData(0, 0, img.width, img.height).data;
    };
    const pa = pixels(ia);
    const pb = pixels(ib);
    let differ = 0;
    for (let i = 0; i < pa.length; i += 4) {
      if (Math.abs(pa[i] - pb[i]) > tol || Math.abs(pa[i + 1] - pb[i + 1]) > tol || Math.abs(pa[i + 2] - pb[i + 2]) > tol)
        ++differ;
    }
    return differ / (pa.length / 4);
  }, [pngA.toString('base64'), pngB.toString('base64'), tolerance]);
}

test('on a Chromebook the page loads without an error and draws the main window in the middle', async () => {
  const context = await newContext(shared.browser, chromebook);
  const page = await openProgram(context, shared.site.url);
  assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
  assert.equal(await text(page, 'F_Main'), 'ノルミトの練習（MADE BY ソラネコ塾）');
  const main = await rect(page, 'F_Main');
  assert.ok(main.visible);
  // Centred on the page's screen, the client area wholly on it.
  assert.ok(Math.abs(main.x + main.w / 2 - 1366 / 2) <= 8, `centred across: ${JSON.stringify(main)}`);
  assert.ok(Math.abs(main.y + main.h / 2 - 768 / 2) <= 24, `centred down: ${JSON.stringify(main)}`);
  assert.equal((await rect(page, 'F_Jishu')).visible, false);
  assert.equal((await rect(page, 'F_Toroku')).visible, false);

  // The window as drawn, against the picture of it kept with the tests
  // (NORUMITO_UPDATE_PICTURES=1 writes it anew after a change of the window).
  // The canvas drawn to the end: two shots in a row the same.
  const clip = { x: main.x, y: main.y, width: main.w, height: main.h };
  let previous = await page.screenshot({ clip });
  const shot = await until(() => page.screenshot({ clip }), (next) => {
    const same = next.equals(previous);
    previous = next;
    return same;
  }, 5000, 'the main window drawn to the end');
  const reference = path.join(here, 'main-window.png');
  if (process.env.NORUMITO_UPDATE_PICTURES === '1' || !fs.existsSync(reference)) {
    fs.writeFileSync(reference, shot);
    assert.fail(`wrote ${reference}: look at it, then run the tests again`);
  }
  const share = await difference(page, shot, fs.readFileSync(reference));
  assert.ok(share < 0.01, `${(share * 100).toFixed(2)} % of the main window's pixels differ from main-window.png`);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('on a Chromebook the keyboard starts on 問題数: the arrow keys change the number of prompts', async () => {
  const context = await newContext(shared.browser, chromebook);
  const page = await openProgram(context, shared.site.url);
  assert.equal(await focused(page), 'F_Main/UD1');
  assert.equal(await text(page, 'F_Main/ST2'), '20');
  await page.keyboard.press('ArrowRight');
  await page.keyboard.press('ArrowRight');
  await until(() => text(page, 'F_Main/ST2'), (v) => v === '22', 3000, 'the number of prompts');
  assert.equal(await text(page, 'F_Main/UD1'), '22');
  assert.equal(await focused(page), 'F_Main/UD1', 'the arrows stay on 問題数');
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('a cue the browser cannot decode is never heard and never stays playing, before or after the audio is made',
     async () => {
  const context = await newContext(shared.browser, chromebook);
  const page = await openProgram(context, shared.site.url);
  const sound = (bytes) => page.evaluate(async (bytes) => {
    const cues = window.norumito.module.norumitoSound;
    const id = cues.open('broken.wav', new Uint8Array(bytes));
    cues.play(id);
    // Long enough for any browser to give up on three bytes.
    for (let i = 0; i < 50 && cues.isPlaying(id); ++i)
      await new Promise((resolve) => setTimeout(resolve, 20));
    return { id, playingAfter: cues.isPlaying(id) };
  }, bytes);
  // The first play makes the audio: the cue waits for its decoding, which fails.
  const first = await sound([1, 2, 3]);
  assert.ok(first.id > 0);
  assert.equal(first.playingAfter, false);
  // With the audio made, the same.
  const second = await sound([4, 5, 6]);
  assert.equal(second.playingAfter, false);
  assert.deepEqual(page.problems, []);
  await context.close();
});

test('on an iPad the main and the self-study windows fit on the screen', async () => {
  const context = await newContext(shared.browser, tablet);
  const page = await openProgram(context, shared.site.url);
  const main = await rect(page, 'F_Main');
  assert.ok(main.x >= 0 && main.y >= 0 && main.x + main.w <= 1024 && main.y + main.h <= 768, JSON.stringify(main));
  for (const control of ['F_Main/BitBtn1', 'F_Main/BtnJishu', 'F_Main/BtnNext', 'F_Main/BtnReset']) {
    const r = await rect(page, control);
    assert.ok(r.x >= 0 && r.y >= 0 && r.x + r.w <= 1024 && r.y + r.h <= 768, `${control}: ${JSON.stringify(r)}`);
  }
  // The self-study window, after a registration by taps, with every button
  // in reach.
  await register(page, 0);
  const study = await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 5000, 'the self-study window');
  assert.ok(study.x >= 0 && study.y >= 0 && study.x + study.w <= 1024 && study.y + study.h <= 768,
            JSON.stringify(study));
  for (const control of ['F_Jishu/BtnNext', 'F_Jishu/BtnHantei', 'F_Jishu/BtnReset', 'F_Jishu/BtnClose',
                         'F_Jishu/LB1', 'F_Jishu/LB2']) {
    const r = await rect(page, control);
    assert.ok(r.visible, `${control} shown`);
    assert.ok(r.x >= 0 && r.y >= 0 && r.x + r.w <= 1024 && r.y + r.h <= 768, `${control}: ${JSON.stringify(r)}`);
  }
  assert.deepEqual(page.problems, []);
  await context.close();
});

// An iPad turned in the middle of a drill, and back, and a browser window
// made smaller than the window: the main window comes back to the middle of
// what the page has now, or with its title bar and left side on it.
test('an iPad turned mid-drill keeps the main window on the screen, centred, and 閉じる in reach', async () => {
  const context = await newContext(shared.browser, tablet);
  const page = await openProgram(context, shared.site.url);
  await press(page, 'F_Main/BtnReset');
  await press(page, 'F_Main/BtnNext');
  const centred = (width, height) => (v) => v && Math.abs(v.x + v.w / 2 - width / 2) <= 8
                                           && Math.abs(v.y + v.h / 2 - height / 2) <= 24;
  for (const [width, height] of [[768, 1024], [1024, 768], [1366, 768]]) {
    await page.setViewportSize({ width, height });
    const main = await until(() => rect(page, 'F_Main'), centred(width, height), 5000,
                             `the main window in the middle of ${width}x${height}`);
    const close = await rect(page, 'F_Main/BitBtn1');
    assert.ok(close.x >= 0 && close.x + close.w <= width && close.y + close.h <= height,
              `閉じる on ${width}x${height}: ${JSON.stringify(close)} in ${JSON.stringify(main)}`);
  }
  // Smaller than the window: its top-left corner, where the title bar starts, on the page.
  await page.setViewportSize({ width: 400, height: 300 });
  const small = await until(() => rect(page, 'F_Main'), (v) => v && v.x >= 0 && v.x <= 8 && v.y >= 0 && v.y <= 40,
                            5000, 'the main window at the top left of 400x300');
  assert.ok(small.w > 400, JSON.stringify(small));
  assert.deepEqual(page.problems, []);
  await context.close();
});

// An iPad held upright, with its screen of two device pixels to a CSS pixel:
// the main window fits and is in the middle, and the program draws at the
// screen's own resolution (a canvas of 1x scaled up would blur every text).
test('on an iPad held upright at a device-pixel ratio of 2 the main window fits, drawn at full resolution',
     async () => {
  const upright = { viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2, hasTouch: true, isMobile: false };
  const context = await newContext(shared.browser, upright);
  const page = await openProgram(context, shared.site.url);
  const main = await rect(page, 'F_Main');
  assert.ok(main.x >= 0 && main.y >= 0 && main.x + main.w <= 768 && main.y + main.h <= 1024, JSON.stringify(main));
  assert.ok(Math.abs(main.x + main.w / 2 - 768 / 2) <= 8, `centred across: ${JSON.stringify(main)}`);
  // The main window's canvas: the largest one shown. Qt 6.8 gives every
  // window a canvas of its own inside the screen's shadow root.
  const canvas = await page.evaluate(() => {
    const host = document.querySelector('#program');
    const roots = [host, ...[...host.querySelectorAll('*')].map((e) => e.shadowRoot).filter(Boolean)];
    const area = (c) => c.getBoundingClientRect().width * c.getBoundingClientRect().height;
    const c = roots.flatMap((r) => [...r.querySelectorAll('canvas')]).sort((a, b) => area(b) - area(a))[0];
    return { w: c.width, h: c.height, cssW: c.getBoundingClientRect().width, cssH: c.getBoundingClientRect().height };
  });
  assert.equal(canvas.w, Math.round(canvas.cssW * 2), JSON.stringify(canvas));
  assert.equal(canvas.h, Math.round(canvas.cssH * 2), JSON.stringify(canvas));
  assert.deepEqual(page.problems, []);
  await context.close();
});

const phase = (page) => page.evaluate(() => window.norumito && window.norumito.phase).catch(() => null);

test('a second tab waits while the program is open in another tab, and starts by itself once it has ended or closed',
     async () => {
  const context = await newContext(shared.browser, chromebook);
  const first = await openProgram(context, shared.site.url);
  const second = await openProgram(context, shared.site.url);
  assert.equal(await phase(second), 'other-tab');
  assert.equal(await second.locator('#notice-text').textContent(),
               'ノルミト変換は、このブラウザーのほかのタブで開いています。そちらのタブを使ってください。' +
               'そのタブを閉じるか、そこで ノルミト変換 を終了すると、このタブで始まります。');
  assert.equal(await second.evaluate(() => window.norumito.module), null);
  // The first goes on as it was.
  assert.equal(await phase(first), 'running');

  // 閉じる in the first tab ends the program there, and the waiting tab
  // starts it.
  await press(first, 'F_Main/BitBtn1');
  await until(() => first.evaluate(() => window.norumito.ended), (e) => e === true, 10000, 'the first tab ending');
  assert.equal(await first.locator('#notice-text').textContent(), 'ノルミト変換を終了しました。');
  await until(() => phase(second), (p) => p === 'running', 60000, 'the waiting tab');
  await until(() => rect(second, 'F_Main'), (v) => v && v.visible && v.ready, 10000, 'the main window taking presses');
  await press(second, 'F_Main/BtnReset');

  // もう一度始める in the ended tab: it waits in turn, and starts once the
  // tab that runs the program is closed.
  await Promise.all([first.waitForNavigation(), first.locator('#notice-button').click()]);
  await until(() => phase(first), (p) => p === 'other-tab', 60000, 'the ended tab started again');
  await second.close();
  await until(() => phase(first), (p) => p === 'running', 60000, 'the tab left waiting');
  assert.deepEqual(first.problems, []);
  await context.close();
});

const cannotRun = [
  ['WebAssembly', () => { delete window.WebAssembly; },
   'このブラウザーでは ノルミト変換 を動かせません（WebAssembly が使えません）。Chrome、Safari、Edge、Firefox の新しい版で開いてください。'],
];
for (const [what, take, message] of cannotRun) {
  test(`a browser without ${what} gets the reason in Japanese`, async () => {
    const context = await newContext(shared.browser, chromebook);
    await context.addInitScript(take);
    const page = await openProgram(context, shared.site.url);
    assert.equal(await page.evaluate(() => window.norumito.phase), 'notice');
    assert.equal(await page.locator('#notice-text').textContent(), message);
    assert.ok(await page.locator('#notice-text').isVisible());
    await context.close();
  });
}

// A browser without Web Audio: each window that opens its cues at its
// creation says so in the written error box while the program starts (the
// boxes wait inside the start, before the event loop runs), and the drill
// then goes on without sound.
test('a browser without Web Audio says so in an error box for each window at the start, then runs', async () => {
  const context = await newContext(shared.browser, chromebook);
  await context.addInitScript(() => {
    delete window.AudioContext;
    delete window.webkitAudioContext;
  });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  await page.goto(shared.site.url);
  await page.waitForFunction(() => window.norumito && window.norumito.module, null, { timeout: 120000 });
  for (const which of ['the main window', 'the self-study window']) {
    const shown = await until(() => box(page), (b) => b && b.ready, 10000, `the error box of ${which}`);
    assert.equal(shown.kind, 'error');
    // The error box adds "." after a last character that sorts above it.
    assert.equal(shown.text, 'このシステムにはサウンド デバイスがありません。.');
    // Closed from the keyboard, Enter pressing its OK; gone, or the next box
    // just shown (not yet taking presses).
    await page.keyboard.press('Enter');
    await until(() => box(page), (b) => b === null || !b.ready, 5000, `the error box of ${which} closing`);
  }
  await until(() => page.evaluate(() => window.norumito.phase), (p) => p === 'running', 10000, 'the program running');
  await until(() => rect(page, 'F_Main'), (v) => v && v.visible && v.ready, 5000, 'the main window');
  assert.equal(await box(page), null);
  await press(page, 'F_Main/BtnReset');
  await press(page, 'F_Main/BtnNext');
  await until(() => text(page, 'F_Main/ST1'), (t) => /^\S+>\S+ *$/.test(t), 3000, 'a prompt');
  // The start went on from the last box's Enter, inside the browser's key
  // handler; where it hands over to the event loop, the runtime leaves it by
  // throwing "unwind", which that handler does not catch. Nothing else.
  assert.deepEqual(problems.filter((p) => p !== 'unwind'), []);
  await context.close();
});

// A browser without WebGL (hardware acceleration off, an old tablet): the
// program draws its windows on 2D canvases and runs, asking nothing of WebGL.
test('a browser without WebGL runs the program, asking nothing of WebGL', async () => {
  const context = await newContext(shared.browser, chromebook);
  await context.addInitScript(withoutWebGL);
  const page = await openProgram(context, shared.site.url);
  assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
  assert.equal((await rect(page, 'F_Main')).visible, true, 'the main window is up');
  assert.equal(await page.evaluate(() => window.norumitoWebGLAsked), 0, 'no WebGL context asked for');
  await press(page, 'F_Main/BtnReset');
  assert.deepEqual(page.problems, []);
  await context.close();
});
