// Measures the browser build (./bench.sh, when Qt for the browser is built):
// what a pupil's device downloads at a first visit and at a later start, how
// soon the main window is on the page in headless Chromium on this machine
// (at the first and the second start, at full speed and with the CPU slowed
// four times), and how late the drill's TIME UP
// comes in the browser: in Chromium against the program's own record of its
// timers, and in each engine (Chromium, WebKit, Firefox) from the release of
// 次 as the page saw it. WebKit and Firefox need a display and a sound server
// (bench.sh gives both). Prints rows like the desktop bench's table; exits
// non-zero when a measure misses its target.
//
// usage: NORUMITO_WEB_ZIP=build-web/package-probed/norumito-web-1.0.zip \
//        NORUMITO_WEB_SCHOOL_ZIP=build-web/package/norumito-web-1.0.zip \
//        [NORUMITO_CHECK_WEB_SCHOOL_ZIP=build-web/package/norumito-check-web-1.0.zip] node tools/bench/web_bench.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import zlib from 'node:zlib';
import { engineNames, openEngine } from '../../tests/web/engines.mjs';
import { chromebook, launchBrowser, launchProfile, newContext, openProgram, press, recordSounds, releaseOf, servePage,
         text, ticks, until } from '../../tests/web/support.mjs';

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
let missed = 0;
function row(what, med, max, target, ok) {
  const hasTarget = target !== '';
  if (hasTarget && !ok)
    ++missed;
  console.log(`| ${what.padEnd(44)} | ${med.toFixed(2).padStart(9)} | ${max.toFixed(2).padStart(9)} | ` +
              `${target.padEnd(14)} | ${(hasTarget ? (ok ? 'ok' : 'MISS') : '').padEnd(4)} |`);
}

const site = await servePage();
// The same page with the tests' records in front of it, for the engines.
const hooked = await servePage(process.env.NORUMITO_WEB_ZIP, { hooks: true });
// The page a school serves, without the probe the rest is measured through,
// served as a school's web server does: Last-Modified, gzip.
const schoolSite = await servePage(process.env.NORUMITO_WEB_SCHOOL_ZIP || process.env.NORUMITO_WEB_ZIP,
                                   { gzip: true });
const browser = await launchBrowser();
try {
  console.log(`\n| ${'measure (browser)'.padEnd(44)} | ${'median'.padStart(9)} | ${'max'.padStart(9)} | ` +
              `${'target'.padEnd(14)} |      |`);
  console.log(`|${'-'.repeat(46)}|${'-'.repeat(11)}|${'-'.repeat(11)}|${'-'.repeat(16)}|------|`);

  // 1. What a pupil's device downloads at a first visit: every file the
  // service worker keeps (its list, and the worker itself), compressed.
  const download = (root) => {
    let raw = 0;
    let gz = 0;
    for (const f of [...releaseOf(root).files.map((entry) => entry[0]), 'norumito-sw.js']) {
      const bytes = fs.readFileSync(path.join(root, f));
      raw += bytes.length;
      gz += zlib.gzipSync(bytes, { level: 9 }).length;
    }
    return { raw, gz };
  };
  const { raw, gz } = download(schoolSite.root);
  row('page download, gzip -9 (MB)', gz / 1e6, gz / 1e6, '<= 5.5 MB', gz <= 5.5e6);
  row('page download, uncompressed (MB)', raw / 1e6, raw / 1e6, '', true);

  // 2. A pupil's start, on a browser profile kept between lessons: the first
  // visit, then the next lesson with the browser started again. Time from
  // the start of the page's load to the end of the frame that draws the
  // main window, at full speed and with the CPU slowed four times (a
  // low-end Chromebook: DevTools' CPU throttling); what went over the
  // network, as the server counts the bytes of the bodies it sent (gzip).
  // The program's windows reach the page only through its WebGL canvas: its
  // first draw call is the frame that shows the main window, and that frame
  // has ended when the next one begins. (The program says it has started
  // once the window is shown to Qt, some hundred milliseconds before that
  // frame: the page's own flag is not the pixels.)
  const startOnce = async (profile, rate, served = schoolSite) => {
    const context = await launchProfile(profile, chromebook);
    try {
      await context.addInitScript(() => {
        for (const proto of [WebGLRenderingContext.prototype, WebGL2RenderingContext.prototype]) {
          for (const call of ['drawArrays', 'drawElements']) {
            const draw = proto[call];
            proto[call] = function (...args) {
              if (window.norumitoFirstFrameDrawn === undefined) {
                window.norumitoFirstFrameDrawn = null;
                requestAnimationFrame(() => { window.norumitoFirstFrameDrawn = performance.now(); });
              }
              return draw.apply(this, args);
            };
          }
        }
      });
      const page = await context.newPage();
      if (rate > 1)
        await (await context.newCDPSession(page)).send('Emulation.setCPUThrottlingRate', { rate });
      served.requests.length = 0;
      await page.goto(served.url);
      const drawn = await page.waitForFunction(() => window.norumito && window.norumito.started &&
                                                     window.norumitoFirstFrameDrawn,
                                               null, { timeout: 300000 });
      const ms = await drawn.jsonValue();
      // The worker's last copies are in the cache before the browser closes.
      await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
      const requests = [...served.requests];
      return { ms, bytes: requests.reduce((sum, r) => sum + r.bytes, 0), requests };
    } finally {
      await context.close();
    }
  };
  for (const rate of [1, 4]) {
    const first = [];
    const second = [];
    for (let i = 0; i < 3; ++i) {
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-bench-profile-'));
      try {
        first.push(await startOnce(profile, rate));
        second.push(await startOnce(profile, rate));
      } finally {
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
    const slowed = rate > 1 ? `, CPU slowed ${rate}x` : '';
    if (rate === 1) {
      const firstBytes = first.map((s) => s.bytes / 1e6);
      row('first start over the network, gzip (MB)', median(firstBytes), Math.max(...firstBytes), '', true);
    }
    const secondBytes = second.map((s) => s.bytes);
    row(`second start over the network (bytes${slowed ? ', 4x' : ''})`, median(secondBytes), Math.max(...secondBytes),
        '0', Math.max(...secondBytes) === 0);
    const asked = second.map((s) => s.requests.length);
    row(`  requests, each "not modified" (count${slowed ? ', 4x' : ''})`, median(asked), Math.max(...asked), '', true);
    const firstMs = first.map((s) => s.ms);
    row(`main window, first start${slowed} (ms)`, median(firstMs), Math.max(...firstMs), '', true);
    const secondMs = second.map((s) => s.ms);
    const target = rate > 1 ? 4000 : 1500;
    row(`main window, second start${slowed} (ms)`, median(secondMs), Math.max(...secondMs), `<= ${target} ms`,
        median(secondMs) <= target);
    if (second.some((s) => s.requests.some((r) => r.status !== 304)))
      console.log(`  (second start: ${JSON.stringify(second.map((s) => s.requests))})`);
  }

  // 2b. The teachers' check page (./package.sh check-web), on a teacher's
  // Chromebook: its download and its start in the next lesson, from what
  // its service worker keeps.
  if (process.env.NORUMITO_CHECK_WEB_SCHOOL_ZIP) {
    const checkSite = await servePage(process.env.NORUMITO_CHECK_WEB_SCHOOL_ZIP, { gzip: true });
    try {
      const check = download(checkSite.root);
      row('check page download, gzip -9 (MB)', check.gz / 1e6, check.gz / 1e6, '', true);
      const second = [];
      for (let i = 0; i < 3; ++i) {
        const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-bench-profile-'));
        try {
          await startOnce(profile, 1, checkSite);
          second.push(await startOnce(profile, 1, checkSite));
        } finally {
          fs.rmSync(profile, { recursive: true, force: true });
        }
      }
      const bytes = second.map((s) => s.bytes);
      row('check page, second start over the network (bytes)', median(bytes), Math.max(...bytes), '', true);
      const ms = second.map((s) => s.ms);
      row('check window, second start (ms)', median(ms), Math.max(...ms), '<= 1500 ms', median(ms) <= 1500);
    } finally {
      await checkSite.close();
    }
  }

  // 3. The drill's time limit, measured as the desktop bench measures it:
  // the limit's tick against ten seconds from the moment the limit started
  // (the program writes its timers' ticks down), then the cue against that
  // nominal end. Apart from that, the time from the release of 次 to the
  // start of the limit: the press's own handling in the page (Qt's pointer
  // event, the beep and the progress bar drawn first, in that order).
  const tickLate = [];
  const cueLate = [];
  const pressToStart = [];
  for (let i = 0; i < 5; ++i) {
    const context = await newContext(browser, chromebook);
    await recordSounds(context);
    await context.addInitScript(() => {
      document.addEventListener('pointerup', () => { window.norumitoLastRelease = performance.now(); }, true);
    });
    const page = await openProgram(context, site.url);
    await press(page, 'F_Main/BtnReset');
    await page.waitForTimeout(200);
    await press(page, 'F_Main/BtnNext');
    const released = await page.evaluate(() => window.norumitoLastRelease);
    await until(() => text(page, 'F_Main/ST1'), (t) => t === 'TIME UP', 15000, 'TIME UP');
    const started = await until(() => page.evaluate(() => window.norumitoSoundsStarted.filter((s) => s.name)),
                                (s) => s.length > 0, 5000, 'the cue');
    const limit = (await ticks(page)).filter((t) => t.period === 10000 && t.index === 1).pop();
    const nominalEnd = limit.at - limit.late;
    tickLate.push(limit.late);
    cueLate.push(started[0].at - nominalEnd);
    pressToStart.push(nominalEnd - 10000 - released);
    await context.close();
  }
  row('drill time-up lateness in the browser (ms)', median(tickLate), Math.max(...tickLate), '<= 5 ms',
      median(tickLate) <= 5);
  row('  the cue, after the nominal end (ms)', median(cueLate), Math.max(...cueLate), '<= 5 ms',
      median(cueLate) <= 5);
  row('  Next released to the limit\'s start (ms)', median(pressToStart), Math.max(...pressToStart), '', true);

  // 4. In each engine a pupil's device runs: the time-up cue against ten
  // seconds after the release of 次 as the page saw it (pointerup), five
  // drills in a row on a tablet's screen, taps where the engine sends them.
  for (const engine of engineNames) {
    const session = await openEngine(engine, { width: 1024, height: 768, touch: true });
    try {
      await session.goto(hooked.url);
      await until(() => session.evaluate(() => window.norumito && window.norumito.phase),
                  (p) => p && p !== 'loading', 120000, `the page in ${engine}`);
      const probeRect = async (control) =>
        JSON.parse(await session.evaluate((c) => window.norumito.module.norumitoRect(c), control));
      const tap = async (control) => {
        const r = await until(() => probeRect(control), (v) => v && v.visible && v.enabled, 5000, control);
        await session.tap(r.x + r.w / 2, r.y + r.h / 2);
      };
      const cues = () => session.evaluate(() => window.norumitoSoundsStarted.filter((c) => c.name === 'MP0.wav'));
      await new Promise((r) => setTimeout(r, 600)); // past the just-shown window's double-press guard
      const late = [];
      for (let i = 0; i < 5; ++i) {
        const before = (await cues()).length;
        // After a time-up only リセット starts a new drill.
        await tap('F_Main/BtnReset');
        await new Promise((r) => setTimeout(r, 300));
        await tap('F_Main/BtnNext');
        const released = await session.evaluate(() => window.norumitoLastRelease);
        // Hands off the page while the limit runs: in Firefox a script the
        // driver runs in the page (a read, a screenshot) every few
        // milliseconds holds back the page's own pending timer, by 0.1 to
        // 0.8 s here, a plain setTimeout as much as the program's; left
        // alone, the page is on time. (Firefox's timers also come late by
        // as much when other programs keep both cores busy, where Chromium's
        // and WebKit's do not: measure on an idle machine.)
        await new Promise((r) => setTimeout(r, 10500));
        const heard = await until(cues, (c) => c.length > before, 5000, `the time-up cue in ${engine}`);
        late.push(heard[heard.length - 1].at - released - 10000);
      }
      row(`time-up cue vs release + 10 s, ${engine} (ms)`, median(late), Math.max(...late), '<= 50 ms',
          median(late) <= 50);
    } finally {
      await session.close();
    }
  }
} finally {
  await browser.close();
  await site.close();
  await hooked.close();
  await schoolSite.close();
}
if (missed) {
  console.error(`web bench: ${missed} measure${missed === 1 ? '' : 's'} missed ${missed === 1 ? 'its' : 'their'} target`);
  process.exit(1);
}
