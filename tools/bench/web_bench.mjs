// Measures the browser build (./bench.sh, when Qt for the browser is built):
// what a pupil's device downloads, how soon the main window is on the page
// in headless Chromium on this machine, and how late the drill's TIME UP
// comes in the browser: in Chromium against the program's own record of its
// timers, and in each engine (Chromium, WebKit, Firefox) from the release of
// 次 as the page saw it. WebKit and Firefox need a display and a sound server
// (bench.sh gives both). Prints rows like the desktop bench's table; exits
// non-zero when a measure misses its target.
//
// usage: NORUMITO_WEB_ZIP=build-web/package-probed/norumito-web-1.0.zip \
//        NORUMITO_WEB_SCHOOL_ZIP=build-web/package/norumito-web-1.0.zip node tools/bench/web_bench.mjs
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { engineNames, openEngine } from '../../tests/web/engines.mjs';
import { chromebook, launchBrowser, newContext, openProgram, press, recordSounds, servePage, text, ticks, until }
  from '../../tests/web/support.mjs';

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
// The page a school serves, without the probe the rest is measured through.
const schoolSite = await servePage(process.env.NORUMITO_WEB_SCHOOL_ZIP || process.env.NORUMITO_WEB_ZIP);
const browser = await launchBrowser();
try {
  // 1. The school's page's transfer, compressed as a web server sends it (gzip).
  const loaded = ['index.html', 'norumito-page.css', 'norumito-build.js', 'norumito-page.js', 'norumito.js', 'norumito.wasm', 'icon.svg'];
  let raw = 0;
  let gz = 0;
  for (const f of loaded) {
    const bytes = fs.readFileSync(path.join(schoolSite.root, f));
    raw += bytes.length;
    gz += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  console.log(`\n| ${'measure (browser)'.padEnd(44)} | ${'median'.padStart(9)} | ${'max'.padStart(9)} | ` +
              `${'target'.padEnd(14)} |      |`);
  console.log(`|${'-'.repeat(46)}|${'-'.repeat(11)}|${'-'.repeat(11)}|${'-'.repeat(16)}|------|`);
  row('page download, gzip (MB)', gz / 1e6, gz / 1e6, '<= 6 MB', gz <= 6e6);
  row('page download, uncompressed (MB)', raw / 1e6, raw / 1e6, '', true);

  // 2. From the start of the page's load to the main window drawn.
  const paints = [];
  for (let i = 0; i < 5; ++i) {
    const context = await newContext(browser, chromebook);
    const page = await openProgram(context, site.url);
    paints.push(await page.evaluate(() => new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => resolve(performance.now()))))));
    await context.close();
  }
  row('first paint of the main window (ms)', median(paints), Math.max(...paints), '', true);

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
      await session.goto(`${site.url}?hooks`);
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
  await schoolSite.close();
}
if (missed) {
  console.error(`web bench: ${missed} measure${missed === 1 ? '' : 's'} missed ${missed === 1 ? 'its' : 'their'} target`);
  process.exit(1);
}
