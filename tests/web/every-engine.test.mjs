// The page in each engine a pupil's device runs: Chromium (Chromebooks),
// WebKit (every browser on an iPad) and Firefox. In each, on an iPad's
// screen with taps where the engine can send them: the page loads without
// an error, a drill reaches TIME UP ten seconds after the release of 次 with
// its cue, a registration is kept over a reload, a self-study answer is
// judged with its mark and cue, and the page starts again from what its
// service worker keeps once its server is gone. WebKitGTK's driver takes a
// touch but hands the page mouse events, so there a tap is a mouse click
// (engines.mjs); Chromium and Firefox get real touches.
//
// Time is the page's own virtual clock (hooks.js, "?clock"): it stands
// still and moves only when the test says, the same way in every engine, so
// that "ten seconds after the release" means the same everywhere. How late
// the real time-up comes in each engine is the benchmark's to measure
// (tools/bench/web_bench.mjs); what makes it late, a long native wait, is
// checked here: Firefox fires a setTimeout late by up to an eighth of its
// delay, so the waits behind the drill's ten seconds must all be short.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { after, before, test } from 'node:test';
import { engineNames, openEngine } from './engines.mjs';
import { keepCopy, makeVersion, putBack, releaseOf, removeCopies, servePage, until, upload } from './support.mjs';

let site;
before(async () => { site = await servePage(undefined, { hooks: true }); });
after(async () => { await site?.close(); });

const tabletSize = { width: 1024, height: 768, touch: true };

// The page's probe and records, read through the session.
const probe = (s, name, ...args) => s.evaluate((n, a) => window.norumito.module[n](...a), name, args);
const text = async (s, path) => JSON.parse(await probe(s, 'norumitoText', path));
const rect = async (s, path) => JSON.parse(await probe(s, 'norumitoRect', path));
const box = async (s) => JSON.parse(await probe(s, 'norumitoBox'));
const ticks = async (s) => JSON.parse(await probe(s, 'norumitoTicks'));
const dataFile = (s) => probe(s, 'norumitoDataFile');
const focused = async (s) => JSON.parse(await probe(s, 'norumitoFocus'));
const cues = (s) => s.evaluate(() => window.norumitoSoundsStarted.filter((c) => c.name));
const runFor = (s, ms) => s.evaluate((m) => window.norumitoClock.runFor(m), ms);
// The page's errors. Qt's clipboard asks navigator.permissions about
// "clipboard-read" and "clipboard-write" at the start, names WebKit does not
// know, and leaves the two refusals unhandled: nothing a pupil sees, and not
// the page's own.
const qtClipboardQuery = /^unhandled rejection: TypeError: Type error query@\[native code\]$/;
const problems = async (s) => (await s.evaluate(() => window.norumitoProblems))
  .filter((p) => !(s.engine === 'webkit' && qtClipboardQuery.test(p)));

// The icon of each window's title bar with a title, as the browser decoded
// it: its size, and its colour (the mean of its pixels weighted by their
// alpha) and mean alpha, beside the same of the program's 16-pixel icon
// drawn by the browser from its file.
const iconFile = new URL('../../data/icons/16x16/org.norumito.Norumito.png', import.meta.url);
const titleIcons = (s) => s.evaluate(async (original) => {
  const bars = [];
  const walk = (root) => {
    for (const e of root.querySelectorAll('*')) {
      if (e.classList.contains('title-bar'))
        bars.push(e);
      if (e.shadowRoot)
        walk(e.shadowRoot);
    }
  };
  walk(document);
  const colour = (picture) => {
    const canvas = document.createElement('canvas');
    canvas.width = picture.naturalWidth;
    canvas.height = picture.naturalHeight;
    const context = canvas.getContext('2d');
    context.drawImage(picture, 0, 0);
    const { data } = context.getImageData(0, 0, canvas.width, canvas.height);
    const sum = [0, 0, 0, 0];
    for (let i = 0; i < data.length; i += 4) {
      for (let c = 0; c < 3; ++c)
        sum[c] += data[i + c] * data[i + 3];
      sum[3] += data[i + 3];
    }
    return { rgb: sum.slice(0, 3).map((v) => v / sum[3]), alpha: sum[3] / (data.length / 4) / 255 };
  };
  const file = new Image();
  file.src = `data:image/png;base64,${original}`;
  await file.decode();
  const shown = [];
  for (const bar of bars) {
    const title = bar.querySelector('.window-name')?.textContent;
    if (!title)
      continue;
    // The icon is the title bar's first picture.
    const icon = bar.querySelector('img');
    await icon.decode();
    shown.push({ title, type: icon.src.slice(0, icon.src.indexOf(';')), width: icon.naturalWidth,
                 height: icon.naturalHeight, ...colour(icon), src: icon.src });
  }
  return { file: colour(file), shown };
}, fs.readFileSync(iconFile).toString('base64'));

// Whether each title bar's icon is the program's: a PNG the browser reads at
// the ten pixels square Qt asks for, in the colours of the icon's file.
function assertProgramIcons({ file, shown }, titles) {
  assert.deepEqual(shown.map((i) => i.title).sort(), [...titles].sort());
  for (const icon of shown) {
    const { src, ...seen } = icon;
    assert.equal(icon.type, 'data:image/png', JSON.stringify(seen));
    assert.deepEqual([icon.width, icon.height], [10, 10], JSON.stringify(seen));
    for (let c = 0; c < 3; ++c)
      assert.ok(Math.abs(icon.rgb[c] - file.rgb[c]) <= 4, `${JSON.stringify(seen)} against ${JSON.stringify(file)}`);
    assert.ok(Math.abs(icon.alpha - file.alpha) <= 0.03, `${JSON.stringify(seen)} against ${JSON.stringify(file)}`);
  }
  // One icon, the same picture in every window.
  assert.equal(new Set(shown.map((i) => i.src)).size, 1);
}

// Opens the page and waits for the program's main window; the clock then
// stands still.
async function open(s, url = site.url) {
  await s.goto(`${url}?clock`);
  await until(() => s.evaluate(() => window.norumito && window.norumito.phase), (p) => p && p !== 'loading',
              120000, 'the page');
  await s.evaluate(() => window.norumitoClock.pause());
  // Past the double-press guard of the window just shown.
  await runFor(s, 600);
}

// A tap in the middle of a control, once it is shown and enabled; then the
// time the program takes to handle it.
async function tap(s, control) {
  const r = await until(() => rect(s, control), (v) => v && v.visible && v.enabled, 5000, control);
  await s.tap(r.x + r.w / 2, r.y + r.h / 2);
  await runFor(s, 50);
}

for (const engine of engineNames) {
  test(`in ${engine}: load, a drill to TIME UP, a registration over a reload, a self-study answer`,
       { timeout: 600000 }, async (t) => {
    const s = await openEngine(engine, tabletSize);
    try {
      await t.test('the page loads without an error and the main window is in the middle', async () => {
        await open(s);
        assert.equal(await s.evaluate(() => window.norumito.phase), 'running');
        assert.equal(await text(s, 'F_Main'), 'ノルミトの練習（MADE BY ソラネコ塾）');
        const main = await rect(s, 'F_Main');
        assert.ok(main.visible);
        assert.ok(Math.abs(main.x + main.w / 2 - 512) <= 8, `centred across: ${JSON.stringify(main)}`);
        assert.ok(main.y >= 0 && main.y + main.h <= 768, `on the screen: ${JSON.stringify(main)}`);
        // The sound output is opened at the first press, not in the start's
        // way.
        assert.equal(await s.evaluate(() => window.norumitoAudioContexts.length), 0, 'no audio made at the start');
        // Each window opens with the keyboard on its first control, as on
        // the desktop: here 問題数.
        assert.equal(await focused(s), 'F_Main/UD1');
        assert.deepEqual(await problems(s), []);
      });

      // Qt writes each window's title bar as elements of the page, inside
      // its screen's shadow root. A face named there that the device lacks
      // leaves the title in the browser's default face (a monospace Latin in
      // Firefox, a serif in Chromium); the page's own font comes down to it.
      await t.test('the main window\'s title is drawn in the page\'s font, beside the program\'s icon', async () => {
        const fonts = await s.evaluate((title) => {
          const names = [];
          const walk = (root) => {
            for (const e of root.querySelectorAll('*')) {
              if (e.classList.contains('window-name'))
                names.push(e);
              if (e.shadowRoot)
                walk(e.shadowRoot);
            }
          };
          walk(document);
          const shown = names.find((e) => e.textContent === title);
          return {
            page: getComputedStyle(document.body).fontFamily,
            title: shown ? getComputedStyle(shown).fontFamily : null,
            width: shown ? shown.getBoundingClientRect().width : 0,
          };
        }, 'ノルミトの練習（MADE BY ソラネコ塾）');
        assert.ok(fonts.title !== null && fonts.width > 0, `the title bar shows the title: ${JSON.stringify(fonts)}`);
        assert.match(fonts.page, /IPAPGothic/);
        assert.equal(fonts.title, fonts.page);
        assertProgramIcons(await titleIcons(s), ['ノルミトの練習（MADE BY ソラネコ塾）']);
      });

      await t.test('a drill reaches TIME UP ten seconds after the release of 次, with its cue', async () => {
        await tap(s, 'F_Main/BtnReset');
        // The first tap unlocks the audio; Firefox takes up to two real
        // seconds to start it, time a pupil's drill always gives.
        await until(() => s.evaluate(() => window.norumitoAudioContexts.map((c) => c.state)),
                    (states) => states.length > 0 && states.every((v) => v === 'running'), 10000, 'the audio');
        await tap(s, 'F_Main/BtnNext');
        const released = await s.evaluate(() => window.norumitoLastRelease);
        assert.equal(typeof released, 'number', 'the page saw the release of 次');
        const prompt = await text(s, 'F_Main/ST1');
        assert.match(prompt, /^\S+>\S+ *$/, `a prompt such as t>kg, not ${JSON.stringify(prompt)}`);

        await runFor(s, 10000 - 50 - 10);
        assert.equal(await text(s, 'F_Main/ST1'), prompt, 'no TIME UP before ten seconds');
        assert.deepEqual(await cues(s), []);
        await runFor(s, 30);
        assert.equal(await text(s, 'F_Main/ST1'), 'TIME UP');
        assert.match(await text(s, 'F_Main/ST3'), /^1\S+=\d+\S+ *$/, 'the answer, such as 1t=1000kg');
        const heard = await until(() => cues(s), (c) => c.length > 0, 5000, 'the time-up cue');
        assert.deepEqual(heard.map((c) => c.name), ['MP0.wav']);
        const after = heard[0].at - released;
        assert.ok(after >= 10000 && after <= 10020, `the cue ${after.toFixed(1)} ms after the release`);
        // The first tap unlocked the audio: the cue is heard, not queued.
        assert.equal(heard[0].contextState, 'running');

        // The ten seconds were waited out in native waits of at most 100 ms
        // (a wait of seconds came up to a second late in Firefox): every
        // setTimeout set after the release that ran to its end by the tick
        // (the page's own waits from its start may end meanwhile).
        const limit = (await ticks(s)).filter((k) => k.period === 10000 && k.index === 1).pop();
        assert.ok(limit, 'the limit\'s tick is recorded');
        const waits = await s.evaluate((from, to) => window.norumitoClock.fired.filter((w) => w.set >= from && w.ran <= to),
                                       released, limit.at + 0.01);
        const longest = Math.max(...waits.map((w) => w.delay));
        assert.ok(longest <= 100, `a native wait of ${longest} ms while the limit ran`);
        assert.ok(waits.length >= 100, `the limit waited out in steps, not in ${waits.length} waits`);
      });

      await t.test('the audio suspended by the browser: the next tap wakes it, and the waiting cue is heard', async () => {
        // As an iPad locked between lessons does: suspended, and let run
        // again only from inside a press's own handlers.
        await s.evaluate(() => {
          let inPress = false;
          for (const type of ['pointerdown', 'pointerup', 'touchend', 'mousedown', 'mouseup', 'click', 'keydown']) {
            window.addEventListener(type, () => { inPress = true; }, true);
            window.addEventListener(type, () => { inPress = false; });
          }
          const audio = window.norumitoAudioContexts[0];
          const resume = audio.resume.bind(audio);
          audio.resume = () => (inPress ? resume()
            : Promise.reject(new DOMException('not allowed outside a press', 'NotAllowedError')));
        });
        const states = () => s.evaluate(() => window.norumitoAudioContexts.map((c) => c.state));
        // The last drill's cue heard to its end (a cue still being heard
        // goes on rather than starting again).
        await until(() => cues(s), (c) => c.every((cue) => cue.ended), 20000, 'the last cue to its end');
        await tap(s, 'F_Main/BtnReset');
        await tap(s, 'F_Main/BtnNext');
        await s.evaluate(() => { window.norumitoAudioContexts[0].suspend(); });
        await until(states, (v) => v[0] === 'suspended', 10000, 'the audio suspended');
        const before = (await cues(s)).length;
        await runFor(s, 10000);
        assert.equal(await text(s, 'F_Main/ST1'), 'TIME UP');
        await runFor(s, 200);
        assert.equal((await cues(s)).length, before, 'no cue into the suspended audio');
        await runFor(s, 800);
        await tap(s, 'F_Main/BtnReset');
        await until(states, (v) => v[0] === 'running', 10000, 'the audio woken by the tap');
        const heard = await until(() => cues(s), (c) => c.length > before, 5000, 'the waiting cue');
        assert.deepEqual(heard.slice(before).map((c) => [c.name, c.contextState]), [['MP0.wav', 'running']]);
      });

      await t.test('a registration by taps is kept over a reload', async () => {
        await tap(s, 'F_Main/BtnJishu');
        await until(() => rect(s, 'F_Toroku'), (v) => v.visible, 5000, 'the registration window');
        await runFor(s, 600); // past the just-shown window's double-press guard
        assert.equal(await focused(s), 'F_Toroku/SB1', 'the registration window opens on its letter');
        const bar = await rect(s, 'F_Toroku/SB1');
        // The scroll bar's right end: one letter on, "A" to "B".
        await s.tap(bar.x + bar.w - 4, bar.y + bar.h / 2);
        await runFor(s, 50);
        assert.equal(await text(s, 'F_Toroku/ST1'), 'B');
        await tap(s, 'F_Toroku/Btn1');
        await until(() => rect(s, 'F_Jishu'), (v) => v.visible, 5000, 'the self-study window');
        assert.equal(await dataFile(s), '42');
        // The self-study window puts the keyboard on its category group
        // (the item picked, 重さ長さ) before it is shown.
        assert.equal(await focused(s), 'F_Jishu/RG1/item0', 'the self-study window opens on its categories');

        await s.reload();
        await until(() => s.evaluate(() => window.norumito && window.norumito.phase), (p) => p && p !== 'loading',
                    120000, 'the page after the reload');
        await s.evaluate(() => window.norumitoClock.pause());
        await runFor(s, 600);
        assert.equal(await dataFile(s), '42');
        await tap(s, 'F_Main/BtnJishu');
        await until(() => rect(s, 'F_Jishu'), (v) => v.visible, 5000, 'the self-study window');
        assert.equal(await text(s, 'F_Jishu/ST2'), 'B');
        assert.equal((await rect(s, 'F_Toroku')).visible, false);
        // The next window's title bar has the program's icon as well.
        assertProgramIcons(await titleIcons(s), [await text(s, 'F_Main'), await text(s, 'F_Jishu')]);
      });

      await t.test('a self-study answer by taps: right gives ○ and its cue, wrong gives × and its cue', async () => {
        const area = 1; // 面積
        await runFor(s, 600);
        await tap(s, `F_Jishu/RG1/item${area}`);
        await tap(s, 'F_Jishu/BtnReset');
        for (const right of [true, false]) {
          await tap(s, 'F_Jishu/BtnNext');
          const prompt = await until(() => text(s, 'F_Jishu/ST1'), (v) => v !== '', 3000, 'the prompt');
          const [left, rightIndex] = (await probe(s, 'norumitoBankAnswer', area, prompt)).split(',').map(Number);
          assert.ok(Number.isInteger(left), `the bank knows ${prompt}`);
          const pick = right ? [left, rightIndex] : [left, (rightIndex + 1) % 6 || 1];
          const before = (await cues(s)).length;
          if (pick[0] !== 0)
            await tap(s, `F_Jishu/LB1#${pick[0]}`);
          if (pick[1] !== 0)
            await tap(s, `F_Jishu/LB2#${pick[1]}`);
          await tap(s, 'F_Jishu/BtnHantei');
          assert.equal(await text(s, 'F_Jishu/ST2'), right ? '○' : '×');
          const heard = await until(() => cues(s), (c) => c.length > before, 5000, 'the cue');
          assert.equal(heard[heard.length - 1].name, right ? 'MP1.wav' : 'MP2.wav');
        }
        const shown = await until(() => box(s), (v) => v !== null, 5000, 'the memorise box');
        assert.equal(shown.text, '10秒間覚えてください');
        assert.equal(await text(s, 'F_Jishu/LblSeikai'), '1');
        assert.equal(await text(s, 'F_Jishu/LblMachigai'), '1');
        assert.deepEqual(await problems(s), []);
      });

      // A child taps fast: 次 and, a moment later, the number for the new
      // prompt, far apart on the screen. Both are presses, though the second
      // comes well inside the double-click interval; the number is the one
      // the list was last pressed on, for a second tap on the very same row
      // would be a double tap of it.
      await t.test('two taps 25 ms apart on 次 and on a number both take effect',
                   { skip: !s.touch && 'no touch in this engine' }, async () => {
        await runFor(s, 600);
        const memorise = await until(() => box(s), (v) => v && v.ok && v.ready, 5000, 'the memorise box taking presses');
        await s.tap(memorise.ok.x + memorise.ok.w / 2, memorise.ok.y + memorise.ok.h / 2);
        await runFor(s, 50);
        await until(() => box(s), (v) => v === null, 5000, 'the memorise box closing');
        await runFor(s, 10000); // the memorise pause
        const row = 2; // 100
        await tap(s, `F_Jishu/LB2#${row}`);
        assert.equal(await text(s, 'F_Jishu/LB2'), String(row));
        await runFor(s, 600); // past the double-click interval
        const next = await until(() => rect(s, 'F_Jishu/BtnNext'), (v) => v.visible && v.enabled, 5000, '次 on');
        const cell = await rect(s, `F_Jishu/LB2#${row}`);
        assert.equal(await text(s, 'F_Jishu/ST2'), '×');
        await s.tap(next.x + next.w / 2, next.y + next.h / 2);
        await runFor(s, 25);
        await s.tap(cell.x + cell.w / 2, cell.y + cell.h / 2);
        await runFor(s, 50);
        // 次 cleared the mark and put both lists back on their first row;
        // the number's tap picked it again.
        assert.equal(await text(s, 'F_Jishu/ST2'), '');
        assert.equal(await text(s, 'F_Jishu/LB2'), String(row), 'the number tapped 25 ms after 次');
        assert.deepEqual(await problems(s), []);
      });

      await t.test('with its server gone, the page starts again from what its service worker keeps', async () => {
        const away = await servePage(undefined, { hooks: true });
        try {
          await open(s, away.url);
          assert.equal(await s.evaluate(() => !!navigator.serviceWorker.controller), true);
        } finally {
          await away.close();
        }
        await s.reload();
        await until(() => s.evaluate(() => window.norumito && window.norumito.phase), (p) => p && p !== 'loading',
                    120000, 'the page without its server');
        assert.equal(await s.evaluate(() => window.norumito.phase), 'running');
        assert.equal(await text(s, 'F_Main'), 'ノルミトの練習（MADE BY ソラネコ塾）');
      });
      await t.test('the previous version put back with its older file times is taken at the next start', async () => {
        const server = await servePage(undefined, { hooks: true });
        const old = releaseOf(server.root);
        const keep = keepCopy(server.root);
        const next = makeVersion(server.root, `version 2 for ${engine}`);
        const started = async () => {
          await until(() => s.evaluate(() => window.norumito && window.norumito.phase).catch(() => null),
                      (p) => p && p !== 'loading', 120000, 'the page');
          return s.evaluate(() => window.norumito.version).catch(() => null);
        };
        try {
          await s.goto(`${server.url}?clock`);
          assert.equal(await started(), old.version);
          upload(next.folder, server.root, next.release.files.map((f) => f[0]).concat('norumito-sw.js'),
                 new Date(Date.now() + 86400000));
          await s.goto(`${server.url}?clock`);
          assert.equal(await until(started, (v) => v === next.release.version, 120000, 'the new version'),
                       next.release.version);
          putBack(keep, server.root);
          await s.goto(`${server.url}?clock`);
          assert.equal(await until(started, (v) => v === old.version, 120000, 'the version put back'), old.version);
          assert.equal(await s.evaluate(() => window.norumito.phase), 'running');
        } finally {
          await server.close();
          removeCopies(keep, next.folder);
        }
      });
      await t.test('files the browser evicted are kept again at the next start, and the page starts without its server',
                   async () => {
        const away = await servePage(undefined, { hooks: true });
        const keptNames = () => s.evaluate(async () => {
          const cache = await caches.open(`norumito ${new URL('./', location.href).href} ${window.norumito.version}`);
          return (await cache.keys()).map((r) => new URL(r.url).pathname).sort();
        });
        const started = () => until(() => s.evaluate(() => window.norumito && window.norumito.phase).catch(() => null),
                                    (p) => p === 'running', 120000, 'the program');
        try {
          await s.goto(`${away.url}?clock`);
          await started();
          const whole = await keptNames();
          assert.ok(whole.includes('/norumito-gzip.wasm'), JSON.stringify(whole));
          await s.evaluate(async () => {
            for (const name of await caches.keys())
              await caches.delete(name);
          });
          await s.goto(`${away.url}?clock`);
          await started();
          await until(keptNames, (names) => JSON.stringify(names) === JSON.stringify(whole), 30000, 'the files kept again');
        } finally {
          await away.close();
        }
        await s.reload();
        await started();
        assert.equal(await text(s, 'F_Main'), 'ノルミトの練習（MADE BY ソラネコ塾）');
      });
    } finally {
      await s.close();
    }
  });
}
