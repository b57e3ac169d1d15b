// The three browser engines of engines.mjs, each on a small page of its own
// that records the events a press makes: a tablet's viewport of the size
// asked, taps and clicks landing where they were aimed (in CSS pixels, at
// two device pixels per CSS pixel), touches where the engine has them,
// sound that starts with a tap, WebAssembly, a tablet turned,
// a reload that keeps the page's storage, a screenshot of the viewport, and
// no browser process left behind.
//
// WebKit and Firefox need an X display (DISPLAY: test.sh runs the tests
// under xvfb-run) and sound the PulseAudio server test.sh starts
// (PULSE_SERVER).
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import zlib from 'node:zlib';
import { after, before, test } from 'node:test';
import { engineNames, openEngine } from './engines.mjs';
import { until } from './support.mjs';

const page = `<!doctype html>
<html><head><meta charset="utf-8"><title>engines</title><link rel="icon" href="data:,">
<style>
  html, body { margin: 0; background: #ffffff; }
  div { position: fixed; width: 120px; height: 80px; }
  #target { left: 200px; top: 150px; background: #0000ff; }
  #other { left: 340px; top: 150px; background: #ff0000; }
</style></head>
<body><div id="target"></div><div id="other"></div>
<script>
  window.pressEvents = [];
  // Suspended until a gesture starts it, as browsers keep a page's sound.
  window.sound = new AudioContext();
  window.soundAtStart = window.sound.state;
  for (const type of ['pointerdown', 'pointerup', 'touchend', 'click']) {
    addEventListener(type, (e) => {
      const at = e.changedTouches ? e.changedTouches[0] : e;
      pressEvents.push({ type, pointerType: e.pointerType === undefined ? null : e.pointerType,
                         target: e.target.id || e.target.nodeName, x: at.clientX, y: at.clientY });
      if (type !== 'pointerdown')
        window.sound.resume();
    }, true);
  }
</script></body></html>`;

let site;

before(async () => {
  const server = http.createServer((req, res) => {
    const body = Buffer.from(req.url === '/' ? page : '');
    res.writeHead(req.url === '/' ? 200 : 404,
                  { 'Content-Type': 'text/html; charset=utf-8', 'Content-Length': body.length,
                    'Cache-Control': 'no-store' });
    res.end(body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  site = { server, url: `http://127.0.0.1:${server.address().port}/` };
});

after(async () => {
  if (site) {
    site.server.closeAllConnections();
    await new Promise((resolve) => site.server.close(resolve));
  }
});

// What the page can do, as it reports it itself.
function pageFacts() {
  // The smallest WebAssembly module: the magic number and version 1.
  const wasm = typeof WebAssembly === 'object' &&
               WebAssembly.validate(new Uint8Array([0, 0x61, 0x73, 0x6d, 1, 0, 0, 0]));
  const database = new Promise((resolve) => {
    if (typeof indexedDB === 'undefined')
      return resolve(false);
    const request = indexedDB.open('engines-test');
    request.onsuccess = () => { request.result.close(); resolve(true); };
    request.onerror = () => resolve(false);
  });
  const locks = navigator.locks ? navigator.locks.request('engines-test', () => true) : Promise.resolve(false);
  return Promise.all([database, locks]).then(([indexedDb, lock]) => ({
    width: window.innerWidth,
    height: window.innerHeight,
    devicePixelRatio: window.devicePixelRatio,
    webAssembly: wasm,
    indexedDb,
    locks: lock,
    soundAtStart: window.soundAtStart,
  }));
}

const elementRect = (session, id) =>
  session.evaluate((name) => {
    const r = document.getElementById(name).getBoundingClientRect();
    return { x: r.x, y: r.y, w: r.width, h: r.height };
  }, id);

// The events of one press, once its last one (click) has come.
async function pressEvents(session, what) {
  const events = await until(() => session.evaluate(() => window.pressEvents),
                             (e) => e.some((v) => v.type === 'click'), 5000, what);
  await session.evaluate(() => { window.pressEvents = []; });
  return events;
}

// A press at `x`, `y` and what it must have made: a pointer down and up of
// `pointerType` at that point on `id`, a click, and touchend only for a touch.
function checkPress(events, { x, y, id, pointerType }) {
  const types = events.map((e) => e.type);
  for (const type of ['pointerdown', 'pointerup', 'click'])
    assert.equal(types.filter((t) => t === type).length, 1, `one ${type}: ${JSON.stringify(events)}`);
  assert.equal(types.includes('touchend'), pointerType === 'touch', `touchend: ${JSON.stringify(events)}`);
  for (const e of events)
    assert.equal(e.target, id, JSON.stringify(e));
  for (const e of events.filter((v) => v.type.startsWith('pointer'))) {
    assert.equal(e.pointerType, pointerType, JSON.stringify(e));
    assert.ok(Math.abs(e.x - x) <= 1 && Math.abs(e.y - y) <= 1, `aimed at ${x},${y}: ${JSON.stringify(e)}`);
  }
}

// The width, height and RGB colour at (x, y) of a PNG picture (8 bits a
// channel, RGB or RGBA, not interlaced: what the browsers write).
function pngPixels(png) {
  assert.deepEqual([...png.subarray(0, 8)], [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a], 'a PNG');
  let width = 0;
  let height = 0;
  let channels = 0;
  const data = [];
  for (let at = 8; at < png.length;) {
    const length = png.readUInt32BE(at);
    const type = png.toString('latin1', at + 4, at + 8);
    const chunk = png.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = chunk.readUInt32BE(0);
      height = chunk.readUInt32BE(4);
      assert.equal(chunk[8], 8, '8 bits a channel');
      assert.equal(chunk[12], 0, 'not interlaced');
      channels = { 2: 3, 6: 4 }[chunk[9]];
      assert.ok(channels, `colour type ${chunk[9]}`);
    } else if (type === 'IDAT') {
      data.push(chunk);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  // Each row's filter undone against the row above (PNG's five filters).
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let i = 0; i < stride; ++i) {
      const a = i >= channels ? rows[y * stride + i - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + i] : 0;
      const c = i >= channels && y > 0 ? rows[(y - 1) * stride + i - channels] : 0;
      let p = line[i];
      if (filter === 1) p += a;
      else if (filter === 2) p += b;
      else if (filter === 3) p += (a + b) >> 1;
      else if (filter === 4) {
        const pa = Math.abs(b - c);
        const pb = Math.abs(a - c);
        const pc = Math.abs(a + b - 2 * c);
        p += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + i] = p & 0xff;
    }
  }
  return {
    width,
    height,
    at: (x, y) => [...rows.subarray(y * stride + x * channels, y * stride + x * channels + 3)],
  };
}

function checkColour(actual, wanted, what) {
  assert.ok(actual.every((v, i) => Math.abs(v - wanted[i]) <= 24), `${what}: ${actual} instead of ${wanted}`);
}

// The browser processes of this test, by their command lines (or their
// names where none is left: Firefox's helpers are named after their work):
// those that descend from this process or run with its mark in their
// environment, which a browser's processes inherit (its crash helpers leave
// it for init's care). Other programs' browsers are not counted.
const browserProcessPattern = 'chromium|chrome_crashpad|MiniBrowser|WebKit|firefox|crashhelper|Web Content|' +
                              'Isolated Web|WebExtensions|Privileged Cont|RDD Process|Socket Process|' +
                              'Utility Process|GPU Process|Forkserver';
const testMark = `ENGINES_TEST_RUN=${process.pid}.${Date.now()}`;
process.env.ENGINES_TEST_RUN = testMark.split('=')[1];

function parentOf(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return Number(text.slice(text.lastIndexOf(')') + 2).split(' ')[1]);
  } catch {
    return 0; // gone
  }
}
function ofThisTest(pid) {
  for (let p = pid; p > 1; p = parentOf(p))
    if (p === process.pid)
      return true;
  try {
    return fs.readFileSync(`/proc/${pid}/environ`, 'latin1').split('\0').includes(testMark);
  } catch {
    return false; // gone
  }
}
function browserProcesses() {
  let out = '';
  try {
    out = execFileSync('pgrep', ['-f', browserProcessPattern], { encoding: 'utf8' });
  } catch {
    // pgrep finds none: exit status 1
  }
  return out.split('\n').filter((l) => l.trim()).map(Number)
    .filter((pid) => pid !== process.pid && ofThisTest(pid));
}

test('webkit and firefox without an X display say so', async () => {
  const display = process.env.DISPLAY;
  delete process.env.DISPLAY;
  try {
    for (const engine of ['webkit', 'firefox'])
      await assert.rejects(openEngine(engine, { width: 800, height: 600 }), /DISPLAY/);
  } finally {
    if (display !== undefined)
      process.env.DISPLAY = display;
  }
});

for (const engine of engineNames) {
  test(`${engine}: a tablet's viewport, taps and clicks where aimed, sound after a tap, a turn and a reload`,
       async () => {
    const session = await openEngine(engine, { width: 1024, height: 768, touch: true, deviceScaleFactor: 2 });
    try {
      assert.equal(session.engine, engine);
      // Chromium and Firefox take touches; WebKitGTK's driver sends none.
      assert.equal(session.touch, engine !== 'webkit');
      // The check for processes left behind sees this browser's.
      assert.ok(browserProcesses().length > 0, `pgrep finds no ${engine} process`);
      await session.goto(site.url);
      const facts = await session.evaluate(pageFacts);
      assert.equal(facts.width, 1024);
      assert.equal(facts.height, 768);
      assert.equal(facts.devicePixelRatio, 2);
      assert.equal(facts.webAssembly, true, 'WebAssembly');
      assert.equal(facts.indexedDb, true, 'IndexedDB');
      assert.equal(facts.locks, true, 'navigator.locks');

      // A tap off the target's middle, so that a mix-up of axes or of CSS
      // and device pixels misses it or its point.
      const target = await elementRect(session, 'target');
      const tapAt = { x: target.x + 17, y: target.y + 23 };
      await session.tap(tapAt.x, tapAt.y);
      checkPress(await pressEvents(session, 'the tap'),
                 { ...tapAt, id: 'target', pointerType: session.touch ? 'touch' : 'mouse' });
      // The page's sound, held until then, starts on the tap.
      assert.equal(facts.soundAtStart, 'suspended');
      await until(() => session.evaluate(() => window.sound.state), (s) => s === 'running', 5000, 'the sound');

      const other = await elementRect(session, 'other');
      const clickAt = { x: other.x + other.w - 10, y: other.y + 9 };
      await session.click(clickAt.x, clickAt.y);
      checkPress(await pressEvents(session, 'the click'), { ...clickAt, id: 'other', pointerType: 'mouse' });

      // The screenshot is the viewport in device pixels, as drawn.
      const shot = pngPixels(await session.screenshot());
      assert.deepEqual([shot.width, shot.height], [2048, 1536]);
      checkColour(shot.at(2 * (target.x + 60), 2 * (target.y + 40)), [0, 0, 255], 'the target');
      checkColour(shot.at(2 * (other.x + 60), 2 * (other.y + 40)), [255, 0, 0], 'the other');
      checkColour(shot.at(2 * 100, 2 * 600), [255, 255, 255], 'the page');

      // The tablet turned: the viewport follows, and a tap still lands.
      await session.setViewport(768, 1024);
      assert.deepEqual(await session.evaluate(() => [window.innerWidth, window.innerHeight]), [768, 1024]);
      await session.tap(target.x + 5, target.y + 70);
      checkPress(await pressEvents(session, 'the tap after the turn'),
                 { x: target.x + 5, y: target.y + 70, id: 'target', pointerType: session.touch ? 'touch' : 'mouse' });
      const turned = pngPixels(await session.screenshot());
      assert.deepEqual([turned.width, turned.height], [1536, 2048]);

      // A reload: a new page, the same storage.
      const token = `kept ${Math.random()}`;
      await session.evaluate((t) => {
        localStorage.setItem('engines-test', t);
        window.beforeReload = true;
      }, token);
      await session.reload();
      assert.deepEqual(await session.evaluate(() => [window.beforeReload === true,
                                                     localStorage.getItem('engines-test')]),
                       [false, token]);
      assert.deepEqual(await session.evaluate(() => [window.innerWidth, window.innerHeight]), [768, 1024]);

      // The page's own errors, where the engine tells them.
      if (session.problems !== null)
        assert.deepEqual(session.problems, []);
    } finally {
      await session.close();
    }
    assert.deepEqual(browserProcesses(), [], `${engine}'s processes left after close`);
  });
}
