// The page through a school's year and at home, where the school's network
// or the pupil's device gets in the way: a download that stands still, a
// login portal's page in place of the page's files, the audio suspended
// between lessons (a locked iPad), a second tab while the program runs, and
// a phone's small screen. Each ends in a Japanese message with もう一度始める,
// a cue heard, or a window whole on the screen: never a bar that stands
// still without a word, a cue lost for the rest of the lesson, or a button
// out of reach.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';
import { chromebook, newContext, openProgram, pageAndBrowser, press, programFile, recordSounds, rect, releaseOf, servePage,
         soundsStarted, tablet, text, until } from './support.mjs';

const shared = pageAndBrowser();

const phase = (page) => page.evaluate(() => window.norumito && window.norumito.phase).catch(() => null);

const noAnswerNotice = 'サーバーから返事がありません。ネットワークを確かめてから、もう一度始めてください。';
const notOursNotice = 'ノルミト変換のファイルのかわりに、別のページ（学校のネットワークのログイン画面など）が届きました。' +
  'ブラウザーでログインし直してから、もう一度始めてください。';

// A server that sends the first part of the program's WebAssembly and then
// stands still, until `release()`.
async function stallingServer() {
  const held = [];
  let releasing = false;
  const site = await servePage(undefined, {
    intercept: (name, req, res) => {
      if (name !== programFile || releasing)
        return false;
      const whole = fs.readFileSync(path.join(site.root, programFile));
      res.writeHead(200, { 'Content-Type': 'application/wasm', 'Content-Length': whole.length });
      res.write(whole.subarray(0, 1 << 19));
      held.push({ res, whole });
      return true;
    },
  });
  site.held = held;
  site.release = () => {
    releasing = true;
    for (const { res, whole } of held.splice(0))
      res.end(whole.subarray(1 << 19));
  };
  return site;
}

// With and without the page's service worker (plain HTTP from another
// machine, a browser that keeps nothing): the worker downloads a first
// visit's files, the page itself otherwise.
for (const [how, serviceWorkers] of [['kept by the worker', 'allow'], ['read by the page', 'block']]) {
  test(`a first download that stands still ends in a message and もう一度始める (${how})`, async () => {
    const site = await stallingServer();
    const context = await shared.browser.newContext({ ...chromebook, serviceWorkers });
    try {
      await context.clock.install();
      const page = await context.newPage();
      await page.goto(site.url);
      await until(() => site.held.length, (n) => n > 0, 30000, 'the download held');
      // The bar moved with the part that came, then stands still. The worker
      // fetches the version's files side by side and tells each one's
      // progress: the clock is stepped only once all but the held rest of
      // the program has been told (to within the worker's steps of a
      // hundredth), or a late file would move the bar inside the stepped time.
      let moved = 0;
      if (serviceWorkers === 'allow') {
        const kept = releaseOf(site.root).files.filter(([name]) => name !== 'norumito.wasm');
        const total = kept.reduce((sum, f) => sum + f[1], 0);
        const held = fs.statSync(path.join(site.root, programFile)).size - (1 << 19);
        moved = 95 * ((total - held) / total - 0.01);
      }
      await until(() => page.evaluate(() => document.getElementById('loading-bar').value),
                  (v) => v > moved, 10000, 'the bar moving');
      assert.equal(await phase(page), 'loading');
      // The page gives up ten seconds (of its clock) after the download last
      // moved. The last pieces that did come may still reach the page after
      // the test sees the download held (on a slow machine, the worker's
      // last progress messages): each moves the ten seconds on, so the clock
      // goes on in steps until the page has given up.
      let steps = 0;
      while ((await phase(page)) === 'loading' && steps < 6) {
        await page.clock.runFor(11000);
        ++steps;
      }
      assert.equal(await page.locator('#notice-text').textContent(), noAnswerNotice);
      assert.ok(await page.locator('#notice-button').isVisible());
      assert.equal(await page.locator('#program').count(), 0);

      // The network back: もう一度始める starts the program.
      site.release();
      await Promise.all([page.waitForNavigation(), page.locator('#notice-button').click()]);
      await until(() => phase(page), (p) => p === 'running', 120000, 'the program after もう一度始める');
      assert.equal(await text(page, 'F_Main'), 'ノルミトの練習（MADE BY ソラネコ塾）');
    } finally {
      await context.close();
      await site.close();
    }
  });
}

// A school's login portal whose session ran out while the page loaded: from
// then on the network answers every request with the portal's own page.
const portalPage = '<!DOCTYPE html><html><head><title>ログイン</title></head><body><form>ID</form></body></html>';
const portals = [
  // After the page itself: its style and scripts are the portal's page, and
  // none of them runs. The page's own words, without style or script.
  ['after index.html', (name) => name !== 'index.html', async (page) => {
    const stuck = page.locator('#stuck');
    await stuck.waitFor({ state: 'visible', timeout: 10000 });
    assert.match(await stuck.textContent(), /別のページ（学校のネットワークのログイン画面など）/);
    assert.equal(await stuck.locator('a').textContent(), 'もう一度始める');
  }],
  // After the page's own files: the program's files are the portal's page.
  ['after the page\'s own files', (name) => name === programFile || name === 'norumito.js', async (page) => {
    await until(() => phase(page), (p) => p === 'notice', 30000, 'the message');
    assert.equal(await page.locator('#notice-text').textContent(), notOursNotice);
    assert.ok(await page.locator('#notice-button').isVisible());
    assert.equal(await page.locator('#stuck').count(), 0, 'the page\'s script said it; its fallback is gone');
  }],
  // The question which version the server has gets the portal's page.
  ['at the version\'s question', (name, req) => name === 'norumito-build.js' && req.url.includes('?'), async (page) => {
    await until(() => phase(page), (p) => p === 'notice', 30000, 'the message');
    assert.equal(await page.locator('#notice-text').textContent(), notOursNotice);
  }],
];
for (const [when, portalAnswers, told] of portals) {
  test(`a login portal's page in place of the page's files ${when}: the pupil is told, and もう一度始める works`,
       async () => {
    let portal = true;
    const site = await servePage(undefined, {
      intercept: (name, req, res) => {
        if (!portal || !portalAnswers(name, req))
          return false;
        res.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
        res.end(portalPage);
        return true;
      },
    });
    const context = await newContext(shared.browser, tablet);
    try {
      const page = await context.newPage();
      await page.goto(site.url);
      await told(page);
      // Logged in again: the same press starts the program.
      portal = false;
      const again = page.locator('#notice-button:visible, #stuck a').first();
      await Promise.all([page.waitForNavigation(), again.click()]);
      await until(() => phase(page), (p) => p === 'running', 120000, 'the program after もう一度始める');
    } finally {
      await context.close();
      await site.close();
    }
  });
}

// The audio suspended by the browser after the pupil's first press. An iPad
// locked between lessons lets it run again only inside a press: there,
// TIME UP's cue is not played into the silent audio; the next press wakes
// the audio inside the press, and the cue is heard then if that is soon
// after the time-up, left out if it is late. An interruption that is over
// (a call ended) lets the audio go on when asked, and the cue is heard at
// the time-up.
const wakes = [
  ['locked: a press a second after the time-up hears the cue', { onlyInPress: true, pressAfter: 1000, heard: true }],
  ['locked: a press five seconds after the time-up leaves the cue out', { onlyInPress: true, pressAfter: 5000, heard: false }],
  ['interrupted, the interruption over: the cue heard at the time-up', { onlyInPress: false, pressAfter: null, heard: true }],
];
for (const [when, { onlyInPress, pressAfter, heard }] of wakes) {
  test(`the audio suspended during a drill, ${when}`, async () => {
    const context = await newContext(shared.browser, tablet);
    await recordSounds(context);
    await context.clock.install();
    const page = await openProgram(context, shared.site.url);
    await page.clock.pauseAt(Date.now() + 60000);
    const states = () => page.evaluate(() => window.norumitoAudioContexts.map((c) => c.state));

    await press(page, 'F_Main/BtnReset');
    await page.clock.runFor(50);
    await press(page, 'F_Main/BtnNext');
    await page.clock.runFor(50);
    await until(states, (s) => s.length === 1 && s[0] === 'running', 5000, 'the audio unlocked by the first press');
    await page.evaluate((onlyInPress) => {
      const audio = window.norumitoAudioContexts[0];
      if (onlyInPress) {
        // Let run again only from inside a press's own handlers, as WebKit
        // does for a page that is not allowed to sound by itself.
        let inPress = false;
        for (const type of ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'mouseup', 'click', 'keydown']) {
          window.addEventListener(type, () => { inPress = true; }, true);
          window.addEventListener(type, () => { inPress = false; });
        }
        const resume = audio.resume.bind(audio);
        audio.resume = () => (inPress ? resume()
          : Promise.reject(new DOMException('not allowed outside a press', 'NotAllowedError')));
      }
      return audio.suspend();
    }, onlyInPress);
    await until(states, (s) => s[0] === 'suspended', 5000, 'the audio suspended');

    await page.clock.runFor(10000);
    assert.equal(await text(page, 'F_Main/ST1'), 'TIME UP');
    if (pressAfter === null) {
      const sounds = await until(() => soundsStarted(page), (s) => s.length > 0, 5000, 'the time-up cue');
      assert.deepEqual(sounds.map((s) => [s.name, s.contextState]), [['MP0.wav', 'running']]);
      assert.deepEqual(page.problems, []);
      await context.close();
      return;
    }
    await page.clock.runFor(200);
    assert.deepEqual(await soundsStarted(page), [], 'no cue into the suspended audio');
    assert.equal((await states())[0], 'suspended');

    await page.clock.runFor(pressAfter);
    await press(page, 'F_Main/BtnReset');
    await page.clock.runFor(50);
    await until(states, (s) => s[0] === 'running', 5000, 'the audio woken by the press');
    if (heard) {
      const sounds = await until(() => soundsStarted(page), (s) => s.length > 0, 5000, 'the time-up cue');
      assert.deepEqual(sounds.map((s) => [s.name, s.contextState]), [['MP0.wav', 'running']]);
    } else {
      await page.clock.runFor(500);
      assert.deepEqual(await soundsStarted(page), [], 'a cue that late is left out');
      // The next drill's time-up is heard as ever.
      await press(page, 'F_Main/BtnNext');
      await page.clock.runFor(10050);
      const sounds = await until(() => soundsStarted(page), (s) => s.length > 0, 5000, 'the next time-up cue');
      assert.deepEqual(sounds.map((s) => [s.name, s.contextState]), [['MP0.wav', 'running']]);
    }
    assert.deepEqual(page.problems, []);
    await context.close();
  });
}

test('a tab that waits for another reads nothing of the program until its turn', async () => {
  const context = await newContext(shared.browser, chromebook);
  const first = await openProgram(context, shared.site.url);
  const second = await openProgram(context, shared.site.url);
  assert.equal(await phase(second), 'other-tab');
  const read = () => second.evaluate(() => ({
    files: performance.getEntriesByType('resource').map((e) => new URL(e.name).pathname)
      .filter((p) => p.endsWith('.wasm') || p === '/norumito.js'),
    kept: window.norumito.programKept,
  }));
  assert.deepEqual(await read(), { files: [], kept: undefined });
  // Its turn: the first tab closed.
  await first.close();
  await until(() => phase(second), (p) => p === 'running', 60000, 'the waiting tab');
  assert.notEqual((await read()).kept, undefined, 'the program read once the tab started it');
  await context.close();
});

// A phone at home, upright and turned: the page laid out as wide as the
// main window needs and scaled to the screen, so that the whole window is
// on the screen and taps land on its buttons; the pupil may zoom.
const phones = [
  ['upright', { width: 412, height: 823 }],
  ['turned', { width: 823, height: 412 }],
  ['small, upright', { width: 360, height: 740 }],
];
for (const [how, viewport] of phones) {
  test(`on a phone held ${how} every window is whole and its buttons take taps`, async () => {
    const context = await newContext(shared.browser, { viewport, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true });
    const page = await openProgram(context, shared.site.url);
    const meta = await page.evaluate(() => document.querySelector('meta[name="viewport"]').content);
    assert.doesNotMatch(meta, /user-scalable\s*=\s*(no|0)|maximum-scale/, 'the page can be zoomed');
    const seen = await page.evaluate(() => ({ w: window.innerWidth, h: window.innerHeight }));
    const whole = (r) => r.visible && r.x >= 0 && r.y >= 0 && r.x + r.w <= seen.w && r.y + r.h <= seen.h;
    const main = await rect(page, 'F_Main');
    assert.ok(whole(main), `the main window on the screen: ${JSON.stringify({ main, seen })}`);
    for (const control of ['F_Main/BtnReset', 'F_Main/BtnJishu', 'F_Main/BitBtn1'])
      assert.ok(whole(await rect(page, control)), control);
    // Turned over in the pupil's hand, mid-drill: the page fitted anew.
    await press(page, 'F_Main/BtnReset');
    await press(page, 'F_Main/BtnNext');
    // The page laid out again for the screen as it is held now, its whole
    // width seen at once, and the main window centred on it anew, as a
    // window the pupil has not moved is, and whole. Measured anew each time:
    // the browser shows the old layout scaled to the new screen until the
    // page has fitted itself again, and the program places its window again
    // after that; until then a tap lands where the window was.
    const fitted = async (screen) => {
      const now = await page.evaluate(() => ({ w: window.innerWidth, h: window.innerHeight,
                                               scale: window.visualViewport.scale }));
      const r = await rect(page, 'F_Main');
      return { now, r, scaled: Math.abs(now.w * now.scale - screen.width) <= 2,
               centred: Math.abs(r.x + r.w / 2 - now.w / 2) <= 8,
               whole: r.visible && r.x >= 0 && r.y >= 0 && r.x + r.w <= now.w && r.y + r.h <= now.h };
    };
    const settled = (v) => v.scaled && v.centred && v.whole;
    const turnedOver = { width: viewport.height, height: viewport.width };
    await page.setViewportSize(turnedOver);
    await until(() => fitted(turnedOver), (v) => v.now.w !== seen.w && settled(v), 5000,
                'the page laid out anew for the turned screen, the main window centred and whole');
    await page.setViewportSize(viewport);
    // Turned back: the page as wide as it was laid out at first.
    await until(() => fitted(viewport), (v) => v.now.w === seen.w && settled(v), 5000,
                'the page laid out again as at first turned back, the main window centred and whole');

    // A tap on 自習 lands on it: the registration window, whole as well.
    await press(page, 'F_Main/BtnJishu');
    const toroku = await until(() => rect(page, 'F_Toroku'), (r) => r.visible, 5000, 'the registration window');
    assert.ok(whole(toroku), `the registration window on the screen: ${JSON.stringify(toroku)}`);
    assert.deepEqual(page.problems, []);
    await context.close();
  });
}

// A school's server that compresses nothing (python3 -m http.server, as the
// README offers, and many another): the first visit still downloads the
// program compressed, about a third of its size, and never its uncompressed
// copy. A server that compresses sends no more than that either.
const servers = [
  ['that compresses nothing, the page kept by its worker', { gzip: false }, 'allow'],
  ['that compresses nothing, the page read without a worker', { gzip: false }, 'block'],
  ['that compresses what it sends', { gzip: true }, 'allow'],
];
for (const [which, options, serviceWorkers] of servers) {
  test(`a first visit to a server ${which} downloads the program compressed`, async () => {
    const site = await servePage(undefined, options);
    const context = await shared.browser.newContext({ ...chromebook, serviceWorkers });
    try {
      const page = await openProgram(context, site.url);
      assert.equal(await phase(page), 'running');
      const size = (name) => fs.statSync(path.join(site.root, name)).size;
      const raw = size('norumito.wasm');
      const packed = size(programFile);
      assert.ok(packed < raw * 0.5, `the compressed program, ${packed} bytes of ${raw}`);
      assert.deepEqual(site.requests.filter((r) => r.path === '/norumito.wasm'), [], 'the uncompressed copy never read');
      const program = site.requests.filter((r) => r.path === `/${programFile}` && r.status === 200);
      assert.equal(program.length, 1, JSON.stringify(program));
      assert.ok(program[0].bytes <= packed * 1.01 + 1024, `the program sent as ${program[0].bytes} bytes`);
      // Every other file about once as well: the whole visit under the
      // site's files less the uncompressed program, with the version's
      // question (norumito-build.js asked once more) and a few kilobytes
      // the browser asks twice (the icons).
      const everything = fs.readdirSync(site.root, { recursive: true })
        .filter((name) => fs.statSync(path.join(site.root, name)).isFile() && name !== 'norumito.wasm')
        .reduce((sum, name) => sum + size(name), 0) + size('norumito-build.js') + 16384;
      const total = site.requests.reduce((sum, r) => sum + r.bytes, 0);
      assert.ok(total <= everything, `the first visit took ${total} bytes, more than the ${everything} of its files`);
      assert.deepEqual(page.problems, []);
    } finally {
      await context.close();
      await site.close();
    }
  });
}
