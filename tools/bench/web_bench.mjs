// Measures the browser build (./bench.sh, when Qt for the browser is built):
// what a pupil's device downloads at a first visit and at a later start, how
// soon the main window is on the page in headless Chromium on this machine
// (at the first and the second start, at full speed and with the CPU slowed
// four times), each against its floor, and how late the drill's TIME UP
// comes in the browser: in Chromium against the program's own record of its
// timers, with what its timer's short waits cost, and in each engine
// (Chromium, WebKit, Firefox) from the release of 次 as the page saw it.
// WebKit and Firefox need a display and a sound server (bench.sh gives
// both). Prints rows like the desktop bench's table; exits non-zero when a
// measure misses its target.
//
// The floor is an empty Qt Widgets window with the page's three fonts
// (tools/bench/floor_web.cpp), built with the same Qt for the browser and put
// in the same page: what any Qt Widgets program costs there. Absolute times
// on these machines are decided by the hour; program and floor are measured
// side by side in the same run, turn about, and their ratio is what tells.
//
// usage: NORUMITO_WEB_ZIP=build-web/package-probed/norumito-web-1.0.zip \
//        NORUMITO_WEB_SCHOOL_ZIP=build-web/package/norumito-web-1.0.zip \
//        NORUMITO_WEB_FLOOR_ZIP=build-web/package-floor/norumito-web-1.0.zip \
//        [NORUMITO_CHECK_WEB_SCHOOL_ZIP=build-web/package/norumito-check-web-1.0.zip] node tools/bench/web_bench.mjs
// or, for two builds side by side in one run (two Qts, two versions of the
// program; how the two Qts were once compared: docs/performance.md),
//        NORUMITO_WEB_BENCH_SETS='[{"label":"before","zip":…,"school":…,"floor":…,"check":…},…]'
// whose sets are measured turn about, each row named after its set. For a
// comparison of starts alone (a change of the link, say):
//   NORUMITO_WEB_BENCH_ONLY=starts  the download and start rows, nothing after
//   NORUMITO_WEB_BENCH_ROUNDS=11    rounds of starts in place of five
//   NORUMITO_WEB_BENCH_RATES=4      the CPU slowdowns measured (default 1,4)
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
// The width of the table's first column.
const width = 48;
function row(what, med, max, target, ok) {
  const hasTarget = target !== '';
  if (hasTarget && !ok)
    ++missed;
  console.log(`| ${what.padEnd(width)} | ${med.toFixed(2).padStart(9)} | ${max.toFixed(2).padStart(9)} | ` +
              `${target.padEnd(14)} | ${(hasTarget ? (ok ? 'ok' : 'MISS') : '').padEnd(4)} |`);
}

// The builds measured: one, from the environment's zips, or several
// (NORUMITO_WEB_BENCH_SETS), each with its own floor and named in its rows.
const setsGiven = process.env.NORUMITO_WEB_BENCH_SETS ? JSON.parse(process.env.NORUMITO_WEB_BENCH_SETS) : [{
  label: '',
  zip: process.env.NORUMITO_WEB_ZIP,
  school: process.env.NORUMITO_WEB_SCHOOL_ZIP || process.env.NORUMITO_WEB_ZIP,
  floor: process.env.NORUMITO_WEB_FLOOR_ZIP,
  check: process.env.NORUMITO_CHECK_WEB_SCHOOL_ZIP,
}];
const sets = [];
for (const given of setsGiven) {
  if (!given.floor)
    throw new Error('NORUMITO_WEB_FLOOR_ZIP must name the zip of the floor\'s page (build-web/site-floor)');
  sets.push({
    // Put in front of each row's name.
    label: given.label ? `[${given.label}] ` : '',
    site: await servePage(given.zip),
    // The same page with the tests' records in front of it, for the engines.
    hooked: await servePage(given.zip, { hooks: true }),
    // The page a school serves, without the probe the rest is measured
    // through, served as a school's web server does: Last-Modified, gzip.
    schoolSite: await servePage(given.school || given.zip, { gzip: true }),
    // The floor, served the same way.
    floorSite: await servePage(given.floor, { gzip: true }),
    checkZip: given.check,
  });
}
const browser = await launchBrowser();
try {
  console.log(`\n| ${'measure (browser)'.padEnd(width)} | ${'median'.padStart(9)} | ${'max'.padStart(9)} | ` +
              `${'target'.padEnd(14)} |      |`);
  console.log(`|${'-'.repeat(width + 2)}|${'-'.repeat(11)}|${'-'.repeat(11)}|${'-'.repeat(16)}|------|`);

  // 1. What a pupil's device downloads at a first visit: every file the
  // service worker keeps (its list but the uncompressed program, which only
  // a browser without DecompressionStream reads, and the worker itself), as
  // a server that compresses nothing sends them and gzip -9 compressed; the
  // same for the floor.
  const download = (root) => {
    let raw = 0;
    let gz = 0;
    const kept = releaseOf(root).files.map((entry) => entry[0]).filter((name) => name !== 'norumito.wasm');
    for (const f of [...kept, 'norumito-sw.js']) {
      const bytes = fs.readFileSync(path.join(root, f));
      raw += bytes.length;
      gz += zlib.gzipSync(bytes, { level: 9 }).length;
    }
    return { raw, gz };
  };
  for (const { label, schoolSite, floorSite } of sets) {
    const programDownload = download(schoolSite.root);
    const floorDownload = download(floorSite.root);
    row(`${label}page download, gzip -9 (MB)`, programDownload.gz / 1e6, programDownload.gz / 1e6, '<= 5.5 MB',
        programDownload.gz <= 5.5e6);
    row(`${label}page download, from a server that compresses nothing (MB)`, programDownload.raw / 1e6,
        programDownload.raw / 1e6, '', true);
    row(`${label}  floor download, gzip -9 (MB)`, floorDownload.gz / 1e6, floorDownload.gz / 1e6, '', true);
    row(`${label}  floor download, from a server that compresses nothing (MB)`, floorDownload.raw / 1e6,
        floorDownload.raw / 1e6, '', true);
    const gzRatio = programDownload.gz / floorDownload.gz;
    const rawRatio = programDownload.raw / floorDownload.raw;
    row(`${label}  download ratio program / floor, gzip`, gzRatio, gzRatio, '', true);
    row(`${label}  download ratio program / floor, from a server that compresses nothing`, rawRatio, rawRatio, '',
        true);
  }

  // 2. A pupil's start, on a browser profile kept between lessons: the first
  // visit, then the next lesson with the browser started again. Time from
  // the start of the page's load to the end of the frame that draws the
  // main window, at full speed and with the CPU slowed four times (a
  // low-end Chromebook: DevTools' CPU throttling); what went over the
  // network, as the server counts the bytes of the bodies it sent (gzip).
  // The program's windows reach the page only through Qt's canvases (one
  // WebGL canvas for every window with Qt 6.4, a 2D canvas for each window
  // with Qt 6.8, whose pixels it puts there with putImageData): the first
  // draw call is the frame that shows the main window, and that frame has
  // ended when the next one begins. (The program says it has started once
  // the window is shown to Qt, some hundred milliseconds before that frame:
  // the page's own flag is not the pixels.)
  const startOnce = async (served, profile, rate) => {
    const context = await launchProfile(profile, chromebook);
    try {
      await context.addInitScript(() => {
        // Where the time goes, in the page's own time: the WebAssembly
        // compiled, its instance made, its main() called (once the
        // program's storage is read), the program's word that it has
        // started (its own start done: Qt, the fonts, the windows).
        const marks = window.norumitoStartMarks = {};
        const settle = (name, promise) => promise.then((v) => { marks[name] ??= performance.now(); return v; });
        for (const call of ['compile', 'compileStreaming', 'instantiate']) {
          const original = WebAssembly[call];
          WebAssembly[call] = function (...args) {
            return settle(call === 'instantiate' ? 'instantiated' : 'compiled', original.apply(this, args));
          };
        }
        let create;
        Object.defineProperty(window, 'createQtAppInstance', {
          configurable: true,
          get: () => create && function (config) {
            const initialized = config.onRuntimeInitialized;
            config.onRuntimeInitialized = function (...args) {
              marks.main = performance.now();
              return initialized && initialized.apply(this, args);
            };
            const started = config.norumitoStarted;
            config.norumitoStarted = function (...args) {
              marks.started = performance.now();
              return started && started.apply(this, args);
            };
            return create.call(this, config);
          },
          set: (value) => { create = value; },
        });
        const drawCalls = [[WebGLRenderingContext.prototype, ['drawArrays', 'drawElements']],
                           [WebGL2RenderingContext.prototype, ['drawArrays', 'drawElements']],
                           [CanvasRenderingContext2D.prototype, ['putImageData']]];
        for (const [proto, calls] of drawCalls) {
          for (const call of calls) {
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
      const marks = await page.evaluate(() => window.norumitoStartMarks);
      // The worker's last copies are in the cache before the browser closes.
      await page.evaluate(() => navigator.serviceWorker && navigator.serviceWorker.ready);
      const requests = [...served.requests];
      return { ms, marks, bytes: requests.reduce((sum, r) => sum + r.bytes, 0), requests };
    } finally {
      await context.close();
    }
  };
  // A first visit on a new profile, then the next start on the same one;
  // program and floor turn about, each on profiles of its own.
  const startTwice = async (served, rate) => {
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-bench-profile-'));
    try {
      return [await startOnce(served, profile, rate), await startOnce(served, profile, rate)];
    } finally {
      fs.rmSync(profile, { recursive: true, force: true });
    }
  };
  const startRuns = Number(process.env.NORUMITO_WEB_BENCH_ROUNDS || 5);
  const rates = (process.env.NORUMITO_WEB_BENCH_RATES || '1,4').split(',').map(Number);
  for (const rate of rates) {
    for (const set of sets)
      set.starts = { first: [], second: [], floorFirst: [], floorSecond: [] };
    for (let i = 0; i < startRuns; ++i) {
      // Program and floor of each set in turn, the order reversed every
      // other round.
      const turns = [];
      for (const set of sets) {
        turns.push(async () => {
          const [a, b] = await startTwice(set.schoolSite, rate);
          set.starts.first.push(a);
          set.starts.second.push(b);
        });
        turns.push(async () => {
          const [a, b] = await startTwice(set.floorSite, rate);
          set.starts.floorFirst.push(a);
          set.starts.floorSecond.push(b);
        });
      }
      if (i % 2)
        turns.reverse();
      for (const turn of turns)
        await turn();
    }
    const slowed = rate > 1 ? `, CPU slowed ${rate}x` : '';
    for (const { label, schoolSite, starts: { first, second, floorFirst, floorSecond } } of sets) {
      if (rate === 1) {
        const firstBytes = first.map((s) => s.bytes / 1e6);
        row(`${label}first start over the network, gzip (MB)`, median(firstBytes), Math.max(...firstBytes), '', true);
        const floorBytes = floorFirst.map((s) => s.bytes / 1e6);
        row(`${label}  floor, over the network, gzip (MB)`, median(floorBytes), Math.max(...floorBytes), '', true);
        const ratio = median(firstBytes) / median(floorBytes);
        row(`${label}  ratio program / floor, over the network`, ratio, ratio, '', true);
      }
      // A second start asks the server one thing: which version it has, as
      // norumito-build.js at an address of its own, past every cache (so a
      // version put back with older times is seen). Nothing else, and no
      // file of the page's content.
      const question = fs.statSync(path.join(schoolSite.root, 'norumito-build.js')).size;
      const isQuestion = (r) => r.path.startsWith('/norumito-build.js?');
      const secondBytes = second.map((s) => s.bytes);
      row(`${label}second start over the network (bytes${slowed ? ', 4x' : ''})`, median(secondBytes),
          Math.max(...secondBytes), `<= ${question}`, Math.max(...secondBytes) <= question);
      const asked = second.map((s) => s.requests.length);
      row(`${label}  requests, the version's question only (count${slowed ? ', 4x' : ''})`, median(asked),
          Math.max(...asked), '1', Math.max(...asked) === 1 && second.every((s) => s.requests.every(isQuestion)));
      const times = (starts) => starts.map((s) => s.ms);
      const startRows = (which, program, floor, target) => {
        row(`${label}main window, ${which} start${slowed} (ms)`, median(times(program)), Math.max(...times(program)),
            target ? `<= ${target} ms` : '', !target || median(times(program)) <= target);
        row(`${label}  floor, ${which} start${slowed} (ms)`, median(times(floor)), Math.max(...times(floor)), '', true);
        const ratio = median(times(program)) / median(times(floor));
        row(`${label}  ratio program / floor, ${which} start${slowed ? ', 4x' : ''}`, ratio, ratio, '<= 1.15',
            ratio <= 1.15);
      };
      // Where the difference is: the medians of each mark, program against
      // floor.
      const where = (which, program, floor) => {
        const at = (starts, mark) => median(starts.map((s) => (mark === 'drawn' ? s.ms : s.marks[mark]) ?? NaN));
        const part = (mark) => `${mark} ${at(program, mark).toFixed(0)} / ${at(floor, mark).toFixed(0)}`;
        console.log(`  (${label}${which} start${slowed}, ms from the page's start, program / floor: ` +
                    `${['compiled', 'instantiated', 'main', 'started', 'drawn'].map(part).join(', ')})`);
      };
      startRows('first', first, floorFirst, 0);
      where('first', first, floorFirst);
      startRows('second', second, floorSecond, rate > 1 ? 4000 : 1500);
      where('second', second, floorSecond);
      if (second.some((s) => s.requests.some((r) => !isQuestion(r))))
        console.log(`  (second start: ${JSON.stringify(second.map((s) => s.requests))})`);
    }
  }

  // The rest, unless only the starts are compared.
  if (process.env.NORUMITO_WEB_BENCH_ONLY !== 'starts') {
    // 2b. The teachers' check page (./package.sh check-web), on a teacher's
    // Chromebook: its download and its start in the next lesson, from what
    // its service worker keeps.
    for (const { label, checkZip } of sets) {
      if (!checkZip)
        continue;
      const checkSite = await servePage(checkZip, { gzip: true });
      try {
        const check = download(checkSite.root);
        row(`${label}check page download, gzip -9 (MB)`, check.gz / 1e6, check.gz / 1e6, '', true);
        const second = [];
        for (let i = 0; i < 3; ++i)
          second.push((await startTwice(checkSite, 1))[1]);
        const bytes = second.map((s) => s.bytes);
        row(`${label}check page, second start over the network (bytes)`, median(bytes), Math.max(...bytes), '', true);
        const ms = second.map((s) => s.ms);
        row(`${label}check window, second start (ms)`, median(ms), Math.max(...ms), '<= 1500 ms', median(ms) <= 1500);
      } finally {
        await checkSite.close();
      }
    }

    // 3. The drill's time limit, measured as the desktop bench measures it:
    // the limit's tick against ten seconds from the moment the limit started
    // (the program writes its timers' ticks down), then the cue against that
    // nominal end. Apart from that, the time from the release of 次 to the
    // start of the limit: the press's own handling in the page (Qt's pointer
    // event, the beep and the progress bar drawn first, in that order). And
    // what the limit's short waits cost (the browser's timers are armed for at
    // most 100 ms at a time, src/platform/real_services.cpp): how many of the
    // page's setTimeouts ran while the limit did, and their time on the page's
    // thread, each from its start to its end.
    for (const set of sets)
      set.drills = { tickLate: [], cueLate: [], pressToStart: [], wakeUps: [], wakeUpMs: [] };
    const drill = async ({ site, drills: { tickLate, cueLate, pressToStart, wakeUps, wakeUpMs } }) => {
      const context = await newContext(browser, chromebook);
      await recordSounds(context);
      await context.addInitScript(() => {
        document.addEventListener('pointerup', () => { window.norumitoLastRelease = performance.now(); }, true);
        window.norumitoWaitsRun = [];
        const setTimeout = window.setTimeout;
        window.setTimeout = function (fn, delay, ...args) {
          if (typeof fn !== 'function')
            return setTimeout.call(window, fn, delay, ...args);
          return setTimeout.call(window, function () {
            const at = performance.now();
            try {
              return fn.apply(this, args);
            } finally {
              window.norumitoWaitsRun.push({ at, ms: performance.now() - at });
            }
          }, delay);
        };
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
      const run = await page.evaluate(([from, to]) => window.norumitoWaitsRun.filter((w) => w.at >= from && w.at < to),
                                      [nominalEnd - 10000, limit.at]);
      wakeUps.push(run.length);
      wakeUpMs.push(run.reduce((sum, w) => sum + w.ms, 0));
      await context.close();
    };
    for (let i = 0; i < 5; ++i) {
      for (const set of sets)
        await drill(set);
    }
    for (const { label, drills: { tickLate, cueLate, pressToStart, wakeUps, wakeUpMs } } of sets) {
      row(`${label}drill time-up lateness in the browser (ms)`, median(tickLate), Math.max(...tickLate), '<= 5 ms',
          median(tickLate) <= 5);
      row(`${label}  the cue, after the nominal end (ms)`, median(cueLate), Math.max(...cueLate), '<= 5 ms',
          median(cueLate) <= 5);
      row(`${label}  Next released to the limit's start (ms)`, median(pressToStart), Math.max(...pressToStart), '', true);
      row(`${label}  wake-ups while the 10 s limit runs (count)`, median(wakeUps), Math.max(...wakeUps), '', true);
      row(`${label}  their time on the page's thread (ms)`, median(wakeUpMs), Math.max(...wakeUpMs), '', true);
    }

    // 4. In each engine a pupil's device runs: the time-up cue against ten
    // seconds after the release of 次 as the page saw it (pointerup), ten
    // drills in a row on a tablet's screen, taps where the engine sends them.
    const engineDrills = 10;
    for (const engine of engineNames) {
      for (const { label, hooked } of sets) {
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
          for (let i = 0; i < engineDrills; ++i) {
            const before = (await cues()).length;
            // After a time-up only リセット starts a new drill.
            await tap('F_Main/BtnReset');
            await new Promise((r) => setTimeout(r, 300));
            await tap('F_Main/BtnNext');
            const released = await session.evaluate(() => window.norumitoLastRelease);
            // Hands off the page while the limit runs: a script the driver runs
            // in the page is work in the page's thread that may hold its timers
            // back. (Left alone, Firefox still fired a long setTimeout late, by
            // up to an eighth of its delay: its timer thread sleeps in steps of
            // about a second. The program's timers wait in steps of at most
            // 100 ms in the browser for that.)
            await new Promise((r) => setTimeout(r, 10500));
            const heard = await until(cues, (c) => c.length > before, 5000, `the time-up cue in ${engine}`);
            late.push(heard[heard.length - 1].at - released - 10000);
          }
          row(`${label}time-up cue vs release + 10 s, ${engine} (ms)`, median(late), Math.max(...late), '<= 50 / <= 150',
              median(late) <= 50 && Math.max(...late) <= 150);
        } finally {
          await session.close();
        }
      }
    }
  }
} finally {
  await browser.close();
  for (const set of sets) {
    await set.site.close();
    await set.hooked.close();
    await set.schoolSite.close();
    await set.floorSite.close();
  }
}
if (missed) {
  console.error(`web bench: ${missed} measure${missed === 1 ? '' : 's'} missed ${missed === 1 ? 'its' : 'their'} target`);
  process.exit(1);
}
