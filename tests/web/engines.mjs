// The same few calls in three browser engines, so that a browser test can run
// in each of them: Debian's Chromium through Playwright, WebKitGTK's
// MiniBrowser through WebKitWebDriver (W3C WebDriver over HTTP, spoken here
// with fetch), and Debian's Firefox ESR over WebDriver BiDi (JSON over a
// WebSocket, spoken here with npm's ws).
//
//   const session = await openEngine('webkit', { width: 1024, height: 768, touch: true });
//   await session.goto(url);
//   await session.tap(100, 200);
//   await session.close();
//
// A session has:
//   engine               'chromium', 'webkit' or 'firefox'
//   touch                whether tap() sends a touch (false where the engine
//                        cannot, and where touch was not asked for)
//   problems             the page's console errors and uncaught errors, as
//                        they come; null where the engine does not tell them
//   goto(url), reload()  load a page, load it again; both wait for its load
//   evaluate(fn, ...args) runs fn in the page with the JSON arguments and
//                        returns its JSON result (a promise's, once settled)
//   tap(x, y)            a touch where `touch`, else a mouse click
//   click(x, y)          a mouse click
//   setViewport(w, h)    another viewport size (a tablet turned)
//   screenshot()         a PNG Buffer of the viewport, in device pixels
//   devtools(method, params)  Chromium only: a call of DevTools' protocol
//                        (Input.insertText types as an on-screen keyboard does)
//   accessible(fn), activate(ref), focus(ref), key(value)  (WebKit) the
//                        computed role and label of the elements fn returns,
//                        a click on one of them, the focus put on one, a key
//   close()              the browser and every process it started ended
//
// Coordinates and sizes are CSS pixels of the viewport in every engine.
// WebKit and Firefox open real windows: the caller's environment must have an
// X display (DISPLAY, e.g. Xvfb) and, for sound, a PulseAudio server
// (PULSE_SERVER); this module starts neither.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

export const engineNames = ['chromium', 'webkit', 'firefox'];

// Opens one browser window (one page) of `engine` whose viewport is
// width x height CSS pixels. touch: a tablet, whose taps are touches where
// the engine can send them; deviceScaleFactor: device pixels per CSS pixel
// (1 or 2). Returns the session described at the top of this file.
export async function openEngine(engine, { width, height, touch = false, deviceScaleFactor = 1 } = {}) {
  if (!engineNames.includes(engine))
    throw new Error(`no browser engine "${engine}": there are ${engineNames.join(', ')}`);
  if (!(width > 0 && height > 0))
    throw new Error(`openEngine(${engine}) needs the viewport's width and height`);
  if ((engine === 'webkit' || engine === 'firefox') && !process.env.DISPLAY)
    throw new Error(`${engine} opens a real window and needs an X display, but DISPLAY is not set ` +
                    '(run the tests under xvfb-run, or start Xvfb and export DISPLAY)');
  if (engine === 'webkit' && !Number.isInteger(deviceScaleFactor))
    throw new Error(`webkit scales by whole device pixels only, not ${deviceScaleFactor}`);
  const options = { width, height, touch: !!touch, deviceScaleFactor };
  const session = await launchers[engine](options);
  try {
    await session.checkViewport(width, height);
  } catch (e) {
    await session.close().catch(() => {});
    throw e;
  }
  delete session.checkViewport;
  return session;
}

const launchers = { chromium: openChromium, webkit: openWebKit, firefox: openFirefox };

// ---------------------------------------------------------------------------
// What all three share.

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The text run in the page for evaluate(): `fn` called with the JSON
// arguments, its result (awaited) handed back as JSON, so that every engine
// returns the same values. undefined stays undefined.
function pageCall(fn, args) {
  if (typeof fn !== 'function')
    throw new TypeError('evaluate() takes a function to run in the page');
  return `(async () => JSON.stringify({ value: await (${fn.toString()})(...${JSON.stringify(args)}) }))()`;
}
const pageResult = (json) => JSON.parse(json).value;

// Every process a session starts carries NORUMITO_ENGINE_SESSION=<the
// session's mark> in its environment, or descends from one that does (Chromium
// writes its helpers' titles over their environment): that finds them all at
// close, also those that left the browser's process group and whose parent
// ended (the crash helpers of Chromium and Firefox do both).
const markName = 'NORUMITO_ENGINE_SESSION';
let marksGiven = 0;
const openMarks = new Set();

// A new session's mark and the environment its browser starts with.
function markedEnvironment(extra = {}) {
  const mark = `${process.pid}.${++marksGiven}`;
  openMarks.add(mark);
  return { mark, env: { ...process.env, ...extra, [markName]: mark } };
}

// The processes of the session with `mark` running now, read from /proc.
function markedProcesses(mark) {
  const wanted = `${markName}=${mark}`;
  const found = new Set();
  const parents = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name))
      continue;
    const pid = Number(name);
    try {
      const stat = fs.readFileSync(`/proc/${name}/stat`, 'utf8');
      // "pid (comm) state ppid ...": comm may hold spaces and brackets.
      parents.set(pid, Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]));
      if (fs.readFileSync(`/proc/${name}/environ`, 'latin1').split('\0').includes(wanted))
        found.add(pid);
    } catch {
      // gone meanwhile
    }
  }
  for (let grew = true; grew;) {
    grew = false;
    for (const [pid, parent] of parents) {
      if (!found.has(pid) && found.has(parent)) {
        found.add(pid);
        grew = true;
      }
    }
  }
  return found;
}

const alive = (pid) => {
  try {
    process.kill(pid, 0);
    return true;
  } catch {
    return false;
  }
};

function killAll(pids) {
  for (const pid of pids) {
    try {
      process.kill(pid, 'SIGKILL');
    } catch {
      // gone meanwhile
    }
  }
}

// Waits until none of `pids` is left (a process counts as left once it is
// reaped), up to `ms`; returns those still there.
async function waitGone(pids, ms) {
  const end = Date.now() + ms;
  for (;;) {
    const left = [...pids].filter(alive);
    if (left.length === 0 || Date.now() > end)
      return left;
    await sleep(50);
  }
}

// What each session's close() ends with, once the browser was asked to quit:
// every process of `mark` gone (killed if it did not end by itself), the
// session's folder removed. `known`: its processes seen before the quit.
async function endProcesses(mark, known, dir) {
  let left = await waitGone(new Set([...known, ...markedProcesses(mark)]), 10000);
  if (left.length > 0) {
    killAll(new Set([...left, ...markedProcesses(mark)]));
    left = await waitGone(new Set([...left, ...markedProcesses(mark)]), 5000);
  }
  openMarks.delete(mark);
  if (dir)
    fs.rmSync(dir, { recursive: true, force: true });
  if (left.length > 0)
    throw new Error(`browser processes still running after close: ${left.join(' ')}`);
}

// Should this process end without closing a session (a failed test that
// exits), the session's browser ends with it.
process.on('exit', () => {
  for (const mark of openMarks)
    killAll(markedProcesses(mark));
});

// Waits until the page's viewport is width x height CSS pixels; `measure`
// gives [innerWidth, innerHeight].
async function waitViewport(engine, measure, width, height, ms = 5000) {
  const end = Date.now() + ms;
  let size;
  for (;;) {
    size = await measure();
    if (size[0] === width && size[1] === height)
      return;
    if (Date.now() > end)
      throw new Error(`${engine}: the viewport is ${size[0]} x ${size[1]}, not ${width} x ${height}`);
    await sleep(50);
  }
}

// ---------------------------------------------------------------------------
// Chromium: Debian's, headless, with software WebGL; none of its own network
// traffic (this machine has no network). The options of support.mjs.

const chromiumOptions = {
  executablePath: process.env.NORUMITO_CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader', '--disable-quic',
         '--no-first-run', '--disable-background-networking', '--disable-component-update', '--disable-sync'],
};

async function openChromium({ width, height, touch, deviceScaleFactor }) {
  const { chromium } = await import('playwright-core');
  const { mark, env } = markedEnvironment();
  let browser = null;
  let page;
  let devtools;
  try {
    browser = await chromium.launch({ ...chromiumOptions, env });
    const context = await browser.newContext({ viewport: { width, height }, deviceScaleFactor,
                                               hasTouch: touch, isMobile: false });
    page = await context.newPage();
    devtools = await context.newCDPSession(page);
  } catch (e) {
    await browser?.close().catch(() => {});
    await endProcesses(mark, new Set(), null).catch(() => {});
    throw e;
  }
  return pageSession('chromium', page, touch, {
    devtools: (method, params = {}) => devtools.send(method, params),
    resize: (w, h) => page.setViewportSize({ width: w, height: h }),
    screenshot: () => page.screenshot({ type: 'png' }),
    close: async () => {
      const known = markedProcesses(mark);
      await browser.close().catch(() => {});
      await endProcesses(mark, known, null);
    },
  });
}

// A session over a Playwright page: the console's errors and the page's
// uncaught errors collected in `problems`, and the engine's own resize,
// screenshot and close.
function pageSession(engine, page, touch, { devtools, resize, screenshot, close }) {
  const problems = [];
  page.on('console', (m) => { if (m.type() === 'error') problems.push(m.text()); });
  page.on('pageerror', (e) => problems.push(String(e)));
  const evaluate = async (fn, ...args) => pageResult(await page.evaluate(pageCall(fn, args)));
  const measure = () => evaluate(() => [window.innerWidth, window.innerHeight]);
  return {
    engine,
    touch,
    problems,
    goto: async (url) => { await page.goto(url); },
    reload: async () => { await page.reload(); },
    evaluate,
    tap: (x, y) => (touch ? page.touchscreen.tap(x, y) : page.mouse.click(x, y)),
    click: (x, y) => page.mouse.click(x, y),
    setViewport: async (w, h) => {
      await resize(w, h);
      await waitViewport(engine, measure, w, h);
    },
    screenshot,
    close,
    devtools,
    checkViewport: (w, h) => waitViewport(engine, measure, w, h),
  };
}

// ---------------------------------------------------------------------------
// WebKit: WebKitGTK's MiniBrowser in a window on the X display, driven by
// WebKitWebDriver over W3C WebDriver (HTTP and JSON, spoken with fetch).

// MiniBrowser comes with the WebKitGTK library's package, in its own folder.
function miniBrowserPath() {
  if (process.env.NORUMITO_MINIBROWSER)
    return process.env.NORUMITO_MINIBROWSER;
  let files = '';
  try {
    files = execFileSync('dpkg', ['-L', 'libwebkit2gtk-4.1-0'], { encoding: 'utf8' });
  } catch {
    // not installed: told below
  }
  const binary = files.split('\n').find((f) => f.endsWith('/MiniBrowser') && fs.existsSync(f));
  if (!binary)
    throw new Error('webkit needs MiniBrowser from the package libwebkit2gtk-4.1-0 (and webkit2gtk-driver)');
  return binary;
}

// A loopback port nothing listens on just now.
function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.on('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Starts WebKitWebDriver on a free port and waits until it answers. Returns
// { driver (the child process), base (its URL), output () }.
async function startWebDriver(env) {
  for (let attempt = 0; ; ++attempt) {
    const port = await freePort();
    const driver = spawn('WebKitWebDriver', [`--port=${port}`, '--host=127.0.0.1'],
                         { env, stdio: ['ignore', 'pipe', 'pipe'] });
    // The last of what the driver and MiniBrowser print, for an error.
    let output = '';
    const keep = (d) => { output = (output + d).slice(-4000); };
    driver.stdout.on('data', keep);
    driver.stderr.on('data', keep);
    let exited = false;
    driver.on('exit', () => { exited = true; });
    driver.on('error', (e) => { exited = true; output += String(e); });
    const base = `http://127.0.0.1:${port}`;
    const end = Date.now() + 10000;
    while (!exited && Date.now() < end) {
      try {
        const r = await fetch(`${base}/status`);
        if (r.ok && (await r.json()).value.ready)
          return { driver, base, output: () => output };
      } catch {
        // not listening yet
      }
      await sleep(50);
    }
    killAll([driver.pid]);
    await waitGone([driver.pid], 5000);
    // Another program may have taken the port between freePort() and the
    // driver's start: try another one, a few times.
    if (attempt >= 2)
      throw new Error(`WebKitWebDriver did not start: ${output.trim() || 'no output'}`);
  }
}

// The key of a WebDriver element reference.
const webElement = 'element-6066-11e4-a52e-4f735466cecf';

async function openWebKit({ width, height, deviceScaleFactor }) {
  const binary = miniBrowserPath();
  // A folder of its own for what the browser keeps (GTK's and WebKit's
  // settings and caches), removed on close, so that every launch starts afresh.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-webkit-'));
  // GDK_SCALE sets GTK's device pixels per CSS pixel (whole numbers only).
  const { mark, env } = markedEnvironment({
    GDK_SCALE: String(deviceScaleFactor), XDG_CONFIG_HOME: path.join(dir, 'config'),
    XDG_CACHE_HOME: path.join(dir, 'cache'), XDG_DATA_HOME: path.join(dir, 'data'),
  });
  let started;
  try {
    started = await startWebDriver(env);
  } catch (e) {
    await endProcesses(mark, new Set(), dir).catch(() => {});
    throw e;
  }
  const { driver, base, output } = started;

  // One WebDriver command; its answer's value. `ms`: how long it may take,
  // by default longer than the page loads the session allows (pageLoad below).
  async function call(method, url, body, ms = 180000) {
    let r;
    try {
      r = await fetch(base + url, {
        method,
        signal: AbortSignal.timeout(ms),
        headers: body === undefined ? {} : { 'Content-Type': 'application/json; charset=utf-8' },
        body: body === undefined ? undefined : JSON.stringify(body),
      });
    } catch (e) {
      throw new Error(`webkit: ${method} ${url}: ${e.name === 'TimeoutError' ? `no answer in ${ms} ms` : e.message}`);
    }
    const text = await r.text();
    let answer;
    try {
      answer = JSON.parse(text);
    } catch {
      throw new Error(`webkit: ${method} ${url}: HTTP ${r.status} ${text.slice(0, 200)}`);
    }
    if (!r.ok || answer.value?.error)
      throw new Error(`webkit: ${method} ${url}: HTTP ${r.status} ${answer.value?.error}: ${answer.value?.message}`);
    return answer.value;
  }

  let sessionId = null;
  const kill = async () => {
    const known = markedProcesses(mark);
    if (sessionId)
      await call('DELETE', `/session/${sessionId}`, undefined, 30000).catch(() => {});
    sessionId = null;
    driver.kill('SIGTERM');
    await endProcesses(mark, known, dir);
  };

  try {
    const created = await call('POST', '/session', {
      capabilities: {
        alwaysMatch: {
          // The driver takes the browser's name from its binary.
          browserName: 'MiniBrowser',
          'webkitgtk:browserOptions': { binary, args: ['--automation'] },
          timeouts: { script: 120000, pageLoad: 120000, implicit: 0 },
        },
      },
    }, 60000); // MiniBrowser is up in seconds; the driver waits for it for ever
    sessionId = created.sessionId;
  } catch (e) {
    await kill().catch(() => {});
    throw new Error(`${e.message}\n${output().trim()}`);
  }
  const s = `/session/${sessionId}`;

  // execute/async runs the script with a callback as its last argument;
  // errors in the page come back as { error }.
  const evaluate = async (fn, ...args) => {
    const answer = await call('POST', `${s}/execute/async`, {
      script: `const done = arguments[arguments.length - 1];
               ${pageCall(fn, args)}.then((json) => done({ json }),
                                           (e) => done({ error: String((e && e.stack) || e) }));`,
      args: [],
    });
    if (answer.error !== undefined)
      throw new Error(`webkit: in the page: ${answer.error}`);
    return pageResult(answer.json);
  };
  const measure = () => call('POST', `${s}/execute/sync`,
                             { script: 'return [window.innerWidth, window.innerHeight];', args: [] });

  // The window's rect includes MiniBrowser's title bar: the window is made
  // larger than the viewport by what the page measures it is missing, until
  // the page's innerWidth x innerHeight is what was asked.
  const setViewport = async (w, h) => {
    let size = await measure();
    let rect = await call('GET', `${s}/window/rect`);
    for (let i = 0; i < 4; ++i) {
      if (size[0] === w && size[1] === h)
        return;
      rect = await call('POST', `${s}/window/rect`,
                        { width: rect.width + (w - size[0]), height: rect.height + (h - size[1]) });
      // The page hears of the new size a moment after the window has it;
      // should it still differ after that, the frame is measured again.
      const end = Date.now() + 1500;
      do {
        await sleep(20);
        size = await measure();
      } while ((size[0] !== w || size[1] !== h) && Date.now() < end);
    }
    await waitViewport('webkit', measure, w, h, 2000);
  };

  // A press at CSS pixel x, y of the viewport: the mouse's button down and up
  // there. WebKitGTK's driver takes pointer type "touch" but sends the page
  // mouse events all the same (pointerType "mouse", no touch events), so
  // this engine has no touch: tap() is a mouse click.
  const press = async (x, y) => {
    await call('POST', `${s}/actions`, {
      actions: [{
        type: 'pointer', id: 'mouse', parameters: { pointerType: 'mouse' },
        actions: [
          { type: 'pointerMove', duration: 0, origin: 'viewport', x: Math.round(x), y: Math.round(y) },
          { type: 'pointerDown', button: 0 },
          { type: 'pointerUp', button: 0 },
        ],
      }],
    });
    await call('DELETE', `${s}/actions`);
  };

  try {
    await setViewport(width, height);
  } catch (e) {
    await kill().catch(() => {});
    throw e;
  }
  return {
    engine: 'webkit',
    touch: false, // WebKitGTK's driver sends no touches: see press()
    // WebDriver classic gives no access to the page's console.
    problems: null,
    goto: async (url) => { await call('POST', `${s}/url`, { url }); },
    reload: async () => { await call('POST', `${s}/refresh`, {}); },
    evaluate,
    tap: press,
    click: press,
    setViewport,
    screenshot: async () => Buffer.from(await call('GET', `${s}/screenshot`), 'base64'),
    // What assistive technology reads of the elements `fn` returns (run in
    // the page with the JSON arguments): each element's computed role and
    // label as WebDriver gives them, and `ref` for activate().
    accessible: async (fn, ...args) => {
      const elements = await call('POST', `${s}/execute/sync`,
                                  { script: `return (${fn.toString()})(...${JSON.stringify(args)});`, args: [] });
      return Promise.all(elements.map(async (ref) => {
        const id = ref[webElement];
        return { ref, role: await call('GET', `${s}/element/${id}/computedrole`),
                 label: await call('GET', `${s}/element/${id}/computedlabel`) };
      }));
    },
    // A screen reader's activation of an element accessible() found: a click
    // on the element itself, not at a place on the screen; and its move of
    // the focus onto one.
    activate: async (ref) => {
      await call('POST', `${s}/execute/sync`, { script: 'arguments[0].click();', args: [ref] });
    },
    focus: async (ref) => {
      await call('POST', `${s}/execute/sync`, { script: 'arguments[0].focus();', args: [ref] });
    },
    // A key pressed and released (a WebDriver key code, such as '\uE014' for
    // the right arrow) to whatever has the focus.
    key: async (value) => {
      await call('POST', `${s}/actions`, {
        actions: [{ type: 'key', id: 'keyboard', actions: [{ type: 'keyDown', value }, { type: 'keyUp', value }] }],
      });
      await call('DELETE', `${s}/actions`);
    },
    close: kill,
    checkViewport: (w, h) => waitViewport('webkit', measure, w, h),
  };
}

// ---------------------------------------------------------------------------
// Firefox: Debian's Firefox ESR in a window on the X display (headless, it
// has no WebGL here), driven over WebDriver BiDi.

// None of Firefox's own network traffic: this machine has no network, and a
// test should not wait on it. (MOZ_DISABLE_NONLOCAL_CONNECTIONS below refuses
// whatever these miss.)
const firefoxPrefs = {
  'app.update.disabledForTesting': true,
  'browser.safebrowsing.blockedURIs.enabled': false,
  'browser.safebrowsing.downloads.enabled': false,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'app.update.auto': false,
  'app.update.enabled': false,
  'app.normandy.enabled': false,
  'app.shield.optoutstudies.enabled': false,
  'browser.backup.enabled': false,
  'browser.discovery.enabled': false,
  'browser.ml.enable': false,
  'browser.ml.chat.enabled': false,
  'browser.newtabpage.activity-stream.feeds.snippets': false,
  'browser.newtabpage.activity-stream.feeds.telemetry': false,
  'browser.newtabpage.activity-stream.telemetry': false,
  'browser.ping-centre.telemetry': false,
  'browser.region.network.url': '',
  'browser.region.update.enabled': false,
  'browser.safebrowsing.provider.google4.updateURL': '',
  'browser.safebrowsing.provider.google.updateURL': '',
  'browser.safebrowsing.provider.mozilla.updateURL': '',
  'browser.search.geoip.url': '',
  'browser.topsites.contile.enabled': false,
  'browser.translations.enable': false,
  'captivedetect.canonicalURL': '',
  'datareporting.policy.dataSubmissionEnabled': false,
  'dom.push.connection.enabled': false,
  'dom.push.enabled': false,
  'extensions.blocklist.enabled': false,
  'extensions.systemAddon.update.enabled': false,
  'extensions.systemAddon.update.url': '',
  'geo.provider.network.url': '',
  'identity.fxaccounts.enabled': false,
  'media.gmp-gmpopenh264.enabled': false,
  'media.gmp-manager.url': '',
  'media.gmp-widevinecdm.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'network.dns.disablePrefetch': true,
  'network.predictor.enabled': false,
  'network.prefetch-next': false,
  'network.trr.mode': 5,
  'security.OCSP.enabled': 0,
  'security.remote_settings.crlite_filters.enabled': false,
  'security.remote_settings.intermediates.enabled': false,
  'toolkit.telemetry.archive.enabled': false,
  'toolkit.telemetry.enabled': false,
  'toolkit.telemetry.server': '',
  'toolkit.telemetry.unified': false,
  'toolkit.telemetry.updatePing.enabled': false,
  // Remote settings (blocklists, certificate revocations, suggestions): the
  // address Firefox's own tests use, which makes it fetch nothing.
  'services.settings.server': 'data:,#remote-settings-dummy/v1',
};

// Firefox speaks WebDriver BiDi itself once started with a remote
// debugging port: JSON commands over one WebSocket (npm's ws, carried in
// tests/web/vendor/ so that no registry is needed). Apart from the prefs
// above, these are what an automated Firefox needs: no first-run pages, no
// default-browser question, BiDi only.
const firefoxAutomationPrefs = {
  'remote.active-protocols': 1,
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'browser.startup.page': 0,
  'browser.aboutwelcome.enabled': false,
  'datareporting.healthreport.uploadEnabled': false,
  'trailhead.firstrun.didSeeAboutWelcome': true,
  'browser.tabs.warnOnClose': false,
  'dom.disable_open_during_load': false,
  'toolkit.startup.max_resumed_crashes': -1,
};

async function openFirefox({ width, height, touch, deviceScaleFactor }) {
  const { default: WebSocket } = await import('ws');
  // A new profile each launch, in a folder removed on close; Firefox's own
  // settings folders (crash reports, pending pings) go there as well.
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-firefox-'));
  const profile = path.join(dir, 'profile');
  fs.mkdirSync(profile);
  const prefs = { ...firefoxPrefs, ...firefoxAutomationPrefs };
  fs.writeFileSync(path.join(profile, 'user.js'), Object.entries(prefs)
    .map(([name, value]) => `user_pref(${JSON.stringify(name)}, ${JSON.stringify(value)});`).join('\n') + '\n');
  const { mark, env } = markedEnvironment({
    XDG_CONFIG_HOME: path.join(dir, 'config'), XDG_CACHE_HOME: path.join(dir, 'cache'),
    MOZ_CRASHREPORTER_DISABLE: '1',
    // Firefox's own switch for its tests: a connection to any address off
    // this machine is refused.
    MOZ_DISABLE_NONLOCAL_CONNECTIONS: '1',
  });
  const firefox = spawn(process.env.NORUMITO_FIREFOX || '/usr/bin/firefox-esr',
                        ['--remote-debugging-port=0', '--profile', profile, '--no-remote', '--new-instance', 'about:blank'],
                        { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let socket;
  const kill = async () => {
    const known = markedProcesses(mark);
    try {
      socket?.close();
    } catch {
      // closed already
    }
    if (firefox.exitCode === null)
      firefox.kill('SIGTERM');
    await endProcesses(mark, known, dir);
  };

  // The BiDi connection: each command answered by its id; events to `onEvent`.
  let nextId = 1;
  const waiting = new Map();
  let onEvent = () => {};
  const send = (method, params = {}) => new Promise((resolve, reject) => {
    const id = nextId++;
    waiting.set(id, { resolve, reject, method });
    socket.send(JSON.stringify({ id, method, params }));
  });
  let context;
  try {
    const address = await new Promise((resolve, reject) => {
      let text = '';
      const timer = setTimeout(() => reject(new Error('firefox: no WebDriver BiDi address after 60 s: ' + text)), 60000);
      firefox.stderr.on('data', (chunk) => {
        text += chunk;
        const found = /WebDriver BiDi listening on (ws:\/\/\S+)/.exec(text);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]);
        }
      });
      firefox.on('exit', (code) => { clearTimeout(timer); reject(new Error(`firefox ended (${code}): ${text}`)); });
    });
    socket = new WebSocket(`${address}/session`);
    await new Promise((resolve, reject) => { socket.once('open', resolve); socket.once('error', reject); });
    socket.on('message', (data) => {
      const message = JSON.parse(String(data));
      if (message.id === undefined) {
        onEvent(message);
        return;
      }
      const call = waiting.get(message.id);
      waiting.delete(message.id);
      if (message.type === 'error')
        call.reject(new Error(`firefox: ${call.method}: ${message.error}: ${message.message}`));
      else
        call.resolve(message.result);
    });
    await send('session.new', { capabilities: {} });
    const tree = await send('browsingContext.getTree', {});
    context = tree.contexts[0].context;
    await send('session.subscribe', { events: ['log.entryAdded'] });
    await send('browsingContext.setViewport', { context, viewport: { width, height }, devicePixelRatio: deviceScaleFactor });
  } catch (e) {
    await kill().catch(() => {});
    throw e;
  }

  const problems = [];
  onEvent = (message) => {
    if (message.method === 'log.entryAdded' && message.params.level === 'error')
      problems.push(message.params.text);
  };
  const evaluate = async (fn, ...args) => {
    const result = await send('script.callFunction', {
      functionDeclaration: `() => ${pageCall(fn, args)}`, awaitPromise: true, target: { context },
    });
    if (result.type === 'exception')
      throw new Error(`firefox: ${result.exceptionDetails.text}`);
    return pageResult(result.result.value);
  };
  const measure = () => evaluate(() => [window.innerWidth, window.innerHeight]);
  const press = (pointerType) => (x, y) => send('input.performActions', {
    context,
    actions: [{ type: 'pointer', id: pointerType, parameters: { pointerType },
                actions: [{ type: 'pointerMove', x: Math.round(x), y: Math.round(y) },
                          { type: 'pointerDown', button: 0 }, { type: 'pointerUp', button: 0 }] }],
  });
  return {
    engine: 'firefox',
    touch,
    problems,
    goto: async (url) => { await send('browsingContext.navigate', { context, url, wait: 'complete' }); },
    reload: async () => { await send('browsingContext.reload', { context, wait: 'complete' }); },
    evaluate,
    tap: press(touch ? 'touch' : 'mouse'),
    click: press('mouse'),
    setViewport: async (w, h) => {
      await send('browsingContext.setViewport', { context, viewport: { width: w, height: h }, devicePixelRatio: deviceScaleFactor });
      await waitViewport('firefox', measure, w, h);
    },
    screenshot: async () => Buffer.from((await send('browsingContext.captureScreenshot', { context })).data, 'base64'),
    close: kill,
    checkViewport: (w, h) => waitViewport('firefox', measure, w, h),
  };
}
