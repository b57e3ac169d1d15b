// What the browser tests share: the page as a school gets it (the zip of
// ./package.sh web, unpacked and served on loopback), Debian's Chromium
// driven by Playwright, and a pupil's taps and reads on the program's windows
// through the page's probe (src/shell/webprobe.cpp).
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';
import { chromium } from 'playwright-core';

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.svg': 'image/svg+xml',
  '.png': 'image/png',
  '.webmanifest': 'application/manifest+json',
  '.txt': 'text/plain; charset=utf-8',
};

// Unpacks a zip of the page into a new temporary folder: {dir, root}, root
// being the zip's one folder.
export function unpackPage(zip) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-web-'));
  execFileSync('python3', ['-m', 'zipfile', '-e', zip, dir]);
  const [folder] = fs.readdirSync(dir);
  return { dir, root: path.join(dir, folder) };
}

const here = path.dirname(fileURLToPath(import.meta.url));
const hooksScript = path.join(here, 'hooks.js');
const checkout = path.resolve(here, '..', '..');

// The list of a version the service worker keeps, as the build writes it in
// front of the worker's code (cmake/web_build_info.cmake).
const releaseLine = /^self\.norumitoRelease = (.*);$/m;
// The page's own list of the version, in norumito-build.js.
const buildFilesLine = /files: (\[.*\]) \}/;
export function buildOf(root) {
  const script = fs.readFileSync(path.join(root, 'norumito-build.js'), 'utf8');
  return { version: script.match(/version: "([0-9a-f]+)"/)[1], files: JSON.parse(script.match(buildFilesLine)[1]) };
}
export function releaseOf(root) {
  return JSON.parse(fs.readFileSync(path.join(root, 'norumito-sw.js'), 'utf8').match(releaseLine)[1]);
}

// Writes norumito-build.js and norumito-sw.js anew for the files in `root`,
// as the build does once the page's files are there: a new version of the
// page after a change of its files.
export function writeRelease(root) {
  execFileSync('cmake', [`-DSITE=${root}`, `-DWORKER=${path.join(checkout, 'web', 'norumito-sw.js')}`,
                         '-P', path.join(checkout, 'cmake', 'web_build_info.cmake')]);
  return releaseOf(root);
}

// The program's WebAssembly as every browser the tests drive reads it: the
// gzip-compressed copy the page unpacks (norumito-gzip.wasm).
export const programFile = 'norumito-gzip.wasm';

// A new version made from the served one as a new build would be: a changed
// page, style and program (a custom section added to the WebAssembly, which
// the program does not read), and the build's lists written anew. Returns
// {folder, release}; the folder is the test's to remove (removeCopies).
export function makeVersion(root, mark) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-version-'));
  fs.cpSync(root, folder, { recursive: true });
  fs.appendFileSync(path.join(folder, 'index.html'), `<!-- ${mark} -->\n`);
  fs.appendFileSync(path.join(folder, 'norumito-page.css'), `/* ${mark} */\n`);
  const name = Buffer.from('norumito-test');
  const payload = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(mark)]);
  fs.appendFileSync(path.join(folder, 'norumito.wasm'), Buffer.from([0, payload.length, ...payload]));
  fs.writeFileSync(path.join(folder, programFile), zlib.gzipSync(fs.readFileSync(path.join(folder, 'norumito.wasm')),
                                                                  { level: 9 }));
  return { folder, release: writeRelease(folder) };
}

// Puts files of `folder` onto the server, as the technician's copy does, with
// a later modification time than the files there.
export function upload(folder, root, names, at) {
  for (const name of names) {
    fs.copyFileSync(path.join(folder, name), path.join(root, name));
    fs.utimesSync(path.join(root, name), at, at);
  }
}

// The served version as it is, its file times kept, to be put back later as
// a technician's rollback does (`cp -a` of the previous version's folder).
export function keepCopy(root) {
  const copy = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-old-'));
  fs.cpSync(root, copy, { recursive: true, preserveTimestamps: true });
  return copy;
}
export function putBack(copy, root) {
  fs.cpSync(copy, root, { recursive: true, preserveTimestamps: true });
}
export function removeCopies(...folders) {
  for (const folder of folders)
    fs.rmSync(folder, { recursive: true, force: true });
}

// Unpacks a zip of the page (by default NORUMITO_WEB_ZIP: the page whose
// program carries the probe) and serves its one folder on a free loopback
// port, as a school's static web server does: each file with its
// Last-Modified time, "not modified" to a browser that has the same one, and
// no other caching rule. Loopback is a secure origin, so the page's service
// worker is registered as over HTTPS. Options:
//   gzip   compressed for browsers that accept it, as a server with
//          compression on sends it (the images as they are);
//   hooks  every index.html with the tests' own records (hooks.js) in front
//          of the page's scripts, and the service worker's list saying so,
//          so that the worker keeps that page (never part of the zip);
//   headers  sent with every answer, as a school's server adds its own
//          (a Content-Security-Policy);
//   intercept  (name, req, res) => true when the test answers the request
//          itself (a server that stands still, a portal's page), recorded
//          with the status it gave.
// Returns {url, root, requests, close}: `requests` records each request as
// {path, status, bytes} (bytes: of the body sent, as it went over the wire).
export async function servePage(zip = process.env.NORUMITO_WEB_ZIP, { gzip = false, hooks = false, headers: always = {},
                                                                      intercept = null } = {}) {
  if (!zip || !fs.existsSync(zip))
    throw new Error('NORUMITO_WEB_ZIP must name the zip of the page built with the probe (build-web/site-probed)');
  const { dir, root } = unpackPage(zip);
  const requests = [];
  const compressed = new Map();
  const hooked = (page) => page.replace('<script ', '<script src="norumito-test-hooks.js"></script>\n<script ');

  // The file's bytes as served: with the hooks, the page and the worker's
  // list of it.
  function content(name, file) {
    const bytes = fs.readFileSync(file);
    if (!hooks)
      return bytes;
    if (name === 'index.html')
      return Buffer.from(hooked(bytes.toString('utf8')));
    // The hooked page in place of index.html in the lists of the version:
    // the worker's, and the page's own in norumito-build.js.
    const page = () => Buffer.from(hooked(fs.readFileSync(path.join(root, 'index.html'), 'utf8')));
    const relist = (files) => {
      const entry = files.find((f) => f[0] === 'index.html');
      const hookedPage = page();
      entry[1] = hookedPage.length;
      entry[2] = crypto.createHash('sha256').update(hookedPage).digest('hex');
      return files;
    };
    const build = (script) => {
      const files = relist(JSON.parse(script.match(buildFilesLine)[1]));
      return Buffer.from(script.replace(buildFilesLine, `files: ${JSON.stringify(files)} }`));
    };
    if (name === 'norumito-build.js')
      return build(bytes.toString('utf8'));
    if (name === 'norumito-sw.js') {
      const release = JSON.parse(bytes.toString('utf8').match(releaseLine)[1]);
      relist(release.files);
      // The page's list, changed above, is a file of the worker's list.
      const buildScript = build(fs.readFileSync(path.join(root, 'norumito-build.js'), 'utf8'));
      const entry = release.files.find((f) => f[0] === 'norumito-build.js');
      entry[1] = buildScript.length;
      entry[2] = crypto.createHash('sha256').update(buildScript).digest('hex');
      return Buffer.from(bytes.toString('utf8').replace(releaseLine, `self.norumitoRelease = ${JSON.stringify(release)};`));
    }
    return bytes;
  }

  const server = http.createServer((req, res) => {
    const url = new URL(req.url, 'http://x');
    const name = decodeURIComponent(url.pathname).replace(/^\//, '') || 'index.html';
    const answer = (status, headers, body) => {
      requests.push({ path: url.pathname + url.search, status, bytes: body ? body.length : 0 });
      res.writeHead(status, { ...always, ...headers });
      res.end(body);
    };
    if (intercept && intercept(name, req, res)) {
      requests.push({ path: url.pathname + url.search, status: res.statusCode, bytes: 0, intercepted: true });
      return;
    }
    // The tests' own records (hooks.js), with hooks: never part of the zip.
    if (hooks && name === 'norumito-test-hooks.js') {
      answer(200, { 'Content-Type': types['.js'] }, fs.readFileSync(hooksScript));
      return;
    }
    const file = path.join(root, name);
    if (!file.startsWith(root + path.sep) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      answer(404, {}, null);
      return;
    }
    const stat = fs.statSync(file);
    const modified = new Date(Math.floor(stat.mtimeMs / 1000) * 1000);
    const since = Date.parse(req.headers['if-modified-since'] || '');
    const headers = { 'Last-Modified': modified.toUTCString() };
    if (!Number.isNaN(since) && modified.getTime() <= since) {
      answer(304, headers, null);
      return;
    }
    const type = types[path.extname(file)] || 'application/octet-stream';
    let body = content(name, file);
    headers['Content-Type'] = type;
    if (gzip && !type.startsWith('image/png')) {
      headers.Vary = 'Accept-Encoding';
      if (/\bgzip\b/.test(req.headers['accept-encoding'] || '')) {
        const key = `${name} ${stat.mtimeMs} ${stat.size} ${hooks}`;
        if (!compressed.has(key))
          compressed.set(key, zlib.gzipSync(body));
        body = compressed.get(key);
        headers['Content-Encoding'] = 'gzip';
      }
    }
    headers['Content-Length'] = body.length;
    answer(200, headers, body);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  let closed = null;
  return {
    url,
    root,
    requests,
    close: () => closed ??= new Promise((resolve) => {
      server.close(() => {
        fs.rmSync(dir, { recursive: true, force: true });
        resolve();
      });
      server.closeAllConnections();
    }),
  };
}

// The page served and a browser, for the tests of one file: made before
// they run and closed after them. Returns an object whose `site` and
// `browser` are set once the tests start.
export function pageAndBrowser() {
  const shared = { site: null, browser: null };
  before(async () => {
    shared.site = await servePage();
    shared.browser = await launchBrowser();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.site?.close();
  });
  return shared;
}

// The zip of the teacher's check page that the tests drive (built with the
// probe), from NORUMITO_CHECK_WEB_ZIP.
export function checkPageZip() {
  const zip = process.env.NORUMITO_CHECK_WEB_ZIP;
  if (!zip)
    throw new Error('NORUMITO_CHECK_WEB_ZIP must name the zip of the check page built with the probe ' +
                    '(build-web/check-site-probed)');
  return zip;
}

// The pupils' page and the teacher's check page served for the tests of one
// file: made before they run and closed after them. Returns an object whose
// `pupil` and `check` are set once the tests start.
export function pupilAndCheckPages() {
  const sites = { pupil: null, check: null };
  before(async () => {
    sites.pupil = await servePage();
    sites.check = await servePage(checkPageZip());
  });
  after(async () => {
    await sites.pupil?.close();
    await sites.check?.close();
  });
  return sites;
}

// The policy README gives a school's server that sends one: scripts from the
// page's own server only, the browser's WebAssembly compiler, styles from the
// server only, images from the server or data: addresses (Qt's browser
// platform draws its title bars' buttons from data: images).
export const strictPolicy = "default-src 'self'; script-src 'self' 'wasm-unsafe-eval'; style-src 'self'; " +
  "img-src 'self' data:";

// Takes WebGL away from the page: every request for a WebGL context fails,
// and is counted in window.norumitoWebGLAsked.
export function withoutWebGL() {
  const own = HTMLCanvasElement.prototype.getContext;
  window.norumitoWebGLAsked = 0;
  HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
    if (/webgl/i.test(kind)) {
      window.norumitoWebGLAsked++;
      return null;
    }
    return own.call(this, kind, ...rest);
  };
}

// Debian's Chromium, headless, with software WebGL; none of its own network
// traffic (this machine has no network).
const chromiumOptions = {
  executablePath: process.env.NORUMITO_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-quic',
         '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
};

// `args`: more of Chromium's switches.
export async function launchBrowser(args = []) {
  return chromium.launch({ ...chromiumOptions, args: [...chromiumOptions.args, ...args] });
}

// A browser with a profile kept in `dir`, as a pupil's login keeps it: what
// the page stores there is still there when it is started again.
export async function launchProfile(dir, device) {
  const context = await chromium.launchPersistentContext(dir, { ...chromiumOptions, ...device });
  context.norumitoTouch = !!device.hasTouch;
  return context;
}

// A tablet: 1024 x 768 (an iPad held sideways), taps only.
export const tablet = { viewport: { width: 1024, height: 768 }, hasTouch: true, isMobile: false };
// A Chromebook: 1366 x 768, mouse and keyboard.
export const chromebook = { viewport: { width: 1366, height: 768 } };

// A browser context for one device (tablet or chromebook below).
export async function newContext(browser, device) {
  const context = await browser.newContext(device);
  context.norumitoTouch = !!device.hasTouch;
  return context;
}

// Records, from the page's side, every Web Audio sound started: the name of
// the cue's file, or "" for the unlocking silence and the beep.
export async function recordSounds(context) {
  await context.addInitScript(() => {
    // Every AudioContext the page makes, to suspend it as a browser does.
    window.norumitoAudioContexts = [];
    const Made = window.AudioContext;
    window.AudioContext = function (...args) {
      const made = new Made(...args);
      window.norumitoAudioContexts.push(made);
      return made;
    };
    window.AudioContext.prototype = Made.prototype;
    window.norumitoSoundsStarted = [];
    const start = AudioBufferSourceNode.prototype.start;
    AudioBufferSourceNode.prototype.start = function (...args) {
      window.norumitoSoundsStarted.push({ name: (this.buffer && this.buffer.norumitoName) || '',
                                          at: performance.now(),
                                          contextState: this.context.state });
      return start.apply(this, args);
    };
  });
}

export async function soundsStarted(page) {
  return page.evaluate(() => window.norumitoSoundsStarted.filter((s) => s.name));
}

// Loads the page again (the browser's reload) and waits as openProgram does.
export async function reloadProgram(page) {
  await page.reload();
  await page.waitForFunction(() => window.norumito && window.norumito.phase !== 'loading', null, { timeout: 120000 });
  await mainWindowTakesPresses(page);
}

// A window ignores presses in its first moments, as the rest of the double
// press that opened it; a pupil's first press comes later than that. With the
// program running, this waits until its main window takes presses.
async function mainWindowTakesPresses(page) {
  if (await page.evaluate(() => window.norumito.phase) === 'running')
    await until(() => rect(page, 'F_Main'), (v) => v && v.ready, 5000, 'the main window taking presses');
}

// Opens the page and waits until the program's main window is up. Collects
// the console's errors and the page's uncaught errors into page.problems.
export async function openProgram(context, url) {
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
  page.on('pageerror', (e) => page.problems.push(String(e)));
  await page.goto(url);
  await page.waitForFunction(() => window.norumito && window.norumito.phase !== 'loading',
                             null, { timeout: 120000 });
  await mainWindowTakesPresses(page);
  return page;
}

const call = (page, name, ...args) =>
  page.evaluate(([n, a]) => window.norumito.module[n](...a), [name, args]);

export async function text(page, control) {
  return JSON.parse(await call(page, 'norumitoText', control));
}
export async function rect(page, control) {
  return JSON.parse(await call(page, 'norumitoRect', control));
}
export async function box(page) {
  return JSON.parse(await call(page, 'norumitoBox'));
}
export async function dataFile(page) {
  return call(page, 'norumitoDataFile');
}
// The last ticks of the program's timers: period, index since the start,
// lateness against the nominal time and when it came (performance.now()).
export async function ticks(page) {
  return JSON.parse(await call(page, 'norumitoTicks'));
}
// The control that has the keyboard's focus ("F_Main/UD1"), or null.
export async function focused(page) {
  return JSON.parse(await call(page, 'norumitoFocus'));
}
export async function bankAnswer(page, category, prompt) {
  return call(page, 'norumitoBankAnswer', category, prompt);
}
// Waits until the window (by name) or the open box takes presses: a window or
// box that has just been shown ignores them for a double-click interval.
export async function takesPresses(page, window) {
  if (window === undefined)
    return until(() => box(page), (v) => v && v.ready, 5000, 'the box taking presses');
  return until(() => rect(page, window), (v) => v && v.visible && v.ready, 5000, `${window} taking presses`);
}

// Waits until `probe` gives what `wanted` accepts (the program works between
// the browser's frames); fails after `ms` with the last value seen.
export async function until(probe, wanted, ms = 5000, what = 'the program') {
  const end = Date.now() + ms;
  let last;
  for (;;) {
    last = await probe();
    if (wanted(last))
      return last;
    if (Date.now() > end)
      throw new Error(`${what}: still ${JSON.stringify(last)} after ${ms} ms`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// A press in the middle of a control (or of a list's row, "F_Jishu/LB1#3"),
// once it is shown and enabled and its window takes presses: a tap on a touch
// context, a mouse click otherwise.
export async function press(page, control) {
  const r = await until(() => rect(page, control), (v) => v && v.visible && v.enabled && v.ready, 5000, control);
  await pressAt(page, r.x + r.w / 2, r.y + r.h / 2);
}

export async function pressAt(page, x, y) {
  if (page.context().norumitoTouch)
    await page.touchscreen.tap(x, y);
  else
    await page.mouse.click(x, y);
}

// Presses the OK button of the open box and waits until it is gone.
export async function closeBox(page) {
  // A box ignores presses in its first moments, as the rest of the double
  // press that opened it.
  const b = await until(() => box(page), (v) => v && v.ok && v.ready, 5000, 'a box taking presses');
  await pressAt(page, b.ok.x + b.ok.w / 2, b.ok.y + b.ok.h / 2);
  await until(() => box(page), (v) => v === null, 5000, 'the box closing');
  return b;
}

// From the main window to the registration window, the letter chosen with
// taps on the scroll bar's right end, then 登録.
export async function register(page, steps) {
  await press(page, 'F_Main/BtnJishu');
  await takesPresses(page, 'F_Toroku');
  const bar = await rect(page, 'F_Toroku/SB1');
  for (let i = 0; i < steps; ++i) {
    const before = await text(page, 'F_Toroku/ST1');
    // The scroll bar's right end moves it one letter on.
    await pressAt(page, bar.x + bar.w - 4, bar.y + bar.h / 2);
    await until(() => text(page, 'F_Toroku/ST1'), (t) => t !== before, 3000, 'the letter');
  }
  await press(page, 'F_Toroku/Btn1');
}

