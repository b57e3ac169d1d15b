// The page kept in the browser by its service worker (web/norumito-sw.js), on
// a pupil's browser profile that lasts from one lesson to the next: the
// second start carries nothing over the network; with the network gone the
// program starts and a registration made there is kept; a new version put on
// the server is taken whole at the next start, never mixed with the old one,
// and the pupil's Data.txt stays; a browser that keeps no storage for the
// site, and a page on plain HTTP from another machine, run the program from
// the server as before.
import assert from 'node:assert/strict';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { chromebook, dataFile, launchBrowser, launchProfile, newContext, noWebGLNotice, rect, register, releaseOf, servePage,
         tablet, text, until, writeRelease } from './support.mjs';

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');

let profiles = [];
function newProfile(preferences) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-profile-'));
  profiles.push(dir);
  if (preferences) {
    fs.mkdirSync(path.join(dir, 'Default'));
    fs.writeFileSync(path.join(dir, 'Default', 'Preferences'), JSON.stringify(preferences));
  }
  return dir;
}
after(() => {
  for (const dir of profiles)
    fs.rmSync(dir, { recursive: true, force: true });
  profiles = [];
});

// One start of the page in a browser on `profile` (the browser started for
// it and closed after `use`): the page's errors, and which file came from
// where with what bytes. The program may load the page again once, on a new
// version; the last answer for each file is the one the running page has.
// `init`: a script run in the page before its own (a browser changed since
// the last lesson).
async function start(profile, url, use, { device = chromebook, offline = false, init = null } = {}) {
  const context = await launchProfile(profile, device);
  try {
    if (offline)
      await context.setOffline(true);
    if (init)
      await context.addInitScript(init);
    const page = await context.newPage();
    page.problems = [];
    page.files = new Map();
    const bodies = [];
    page.on('console', (m) => { if (m.type() === 'error') page.problems.push(m.text()); });
    page.on('pageerror', (e) => page.problems.push(String(e)));
    page.on('response', (r) => {
      if (!r.url().startsWith(url) || r.status() !== 200)
        return;
      const name = new URL(r.url()).pathname.slice(1) || 'index.html';
      // The page's question whether the server has a new version: asked of
      // the server, and no file the page runs.
      if (name === 'norumito-build.js' && r.request().resourceType() === 'fetch')
        return;
      bodies.push(r.body().then((b) => page.files.set(name, { sha: sha256(b), fromWorker: r.fromServiceWorker() }),
                                () => {}));
    });
    await page.goto(url);
    // Across the page's own reload onto a new version.
    await until(() => page.evaluate(() => window.norumito && window.norumito.phase).catch(() => null),
                (p) => p && p !== 'loading', 120000, 'the program');
    await Promise.all(bodies);
    // A program read straight from the worker's cache is no response the
    // browser reports: its bytes are the ones kept for the running version.
    if (await page.evaluate(() => window.norumito.programKept))
      page.files.set('norumito.wasm', { sha: await keptSha(page, 'norumito.wasm'), fromWorker: true });
    await page.waitForTimeout(600); // past the just-shown window's double-press guard
    return await use(page);
  } finally {
    await context.close();
  }
}

// The SHA-256 of `name` in the worker's cache for the version the page runs.
const keptSha = (page, name) => page.evaluate(async (name) => {
  const cacheName = `norumito ${new URL('./', location.href).href} ${window.norumito.version}`;
  const response = await caches.match(new URL(name, location.href).href, { cacheName });
  if (!response)
    return null;
  const digest = await crypto.subtle.digest('SHA-256', await response.arrayBuffer());
  return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, '0')).join('');
}, name);

// Every file the running page read is the one `release` lists.
function assertFilesOf(page, release) {
  const listed = new Map(release.files.map(([name, , sha]) => [name, sha]));
  for (const name of ['index.html', 'norumito-build.js', 'norumito-page.js', 'norumito-page.css', 'norumito.js',
                      'norumito.wasm'])
    assert.ok(page.files.has(name), `the page read ${name}`);
  for (const [name, { sha }] of page.files)
    assert.equal(sha, listed.get(name), `${name} is the file of version ${release.version}`);
}

const workerState = (page) => page.evaluate(async () => {
  const registration = await navigator.serviceWorker.getRegistration();
  return {
    controlled: !!navigator.serviceWorker.controller,
    active: !!(registration && registration.active),
    waiting: !!(registration && (registration.waiting || registration.installing)),
    caches: (await caches.keys()).filter((name) => name.startsWith('norumito ')),
  };
});

let site;
before(async () => { site = await servePage(); });
after(async () => { await site?.close(); });

test('the second start carries nothing over the network: every file comes from the kept copy', async () => {
  const profile = newProfile();
  const release = releaseOf(site.root);
  site.requests.length = 0;
  await start(profile, site.url, async (page) => {
    assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
    assert.deepEqual(await workerState(page), { controlled: true, active: true, waiting: false,
                                                caches: [`norumito ${site.url} ${release.version}`] });
  });
  // The first visit read the program once: the page waited for the worker
  // to keep it, then read it from there.
  for (const name of ['/norumito.wasm', '/norumito.js'])
    assert.equal(site.requests.filter((r) => r.path === name && r.status === 200).length, 1, name);

  // The next lesson: the browser started again on the same profile.
  site.requests.length = 0;
  await start(profile, site.url, async (page) => {
    assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
    assert.equal(await text(page, 'F_Main'), 'ノルミトの練習（MADE BY ソラネコ塾）');
    assert.deepEqual(page.problems, []);
    for (const [name, { fromWorker }] of page.files)
      assert.ok(fromWorker, `${name} came from the worker`);
    assertFilesOf(page, release);
  });
  // What reached the server: the page asking whether norumito-build.js
  // changed (and the browser asking the same of the worker, or of the page
  // itself while the worker starts), each answered "not modified"; no
  // file's content.
  assert.ok(site.requests.some((r) => r.path === '/norumito-build.js'), JSON.stringify(site.requests));
  assert.deepEqual(site.requests.filter((r) => r.status !== 304 || r.bytes !== 0), []);
});

// A kept page reads and compiles its program before the WebGL check, which
// then still decides: a browser whose WebGL went since the last lesson
// (hardware acceleration turned off) gets the reason, and no program starts.
test('a kept page on a browser that has lost WebGL gets the reason in Japanese and starts nothing', async () => {
  const profile = newProfile();
  await start(profile, site.url, async (page) => {
    assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
  });
  await start(profile, site.url, async (page) => {
    assert.equal(await page.evaluate(() => window.norumito.programKept), true, 'the program was read from the kept copy');
    assert.equal(await page.evaluate(() => window.norumito.phase), 'notice');
    assert.equal(await page.locator('#notice-text').textContent(), noWebGLNotice);
    assert.ok(await page.locator('#notice-text').isVisible());
    assert.equal(await page.locator('#program').count(), 0, 'no program started');
    assert.equal(await page.evaluate(() => window.norumito.started), false);
  }, { init: () => { HTMLCanvasElement.prototype.getContext = () => null; } });
});

test('with the network gone the program starts, and a registration made there is kept', async () => {
  const away = await servePage();
  const profile = newProfile();
  try {
    await start(profile, away.url, async (page) => {
      assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
    });
  } finally {
    // The server is gone, and the browser is offline as well.
    await away.close();
  }
  await start(profile, away.url, async (page) => {
    assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
    assert.equal(await dataFile(page), '5a'); // "Z"
    await register(page, 2);
    await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 5000, 'the self-study window');
    assert.equal(await text(page, 'F_Jishu/ST2'), 'C');
    assert.equal(await dataFile(page), '43');
    assert.deepEqual(page.problems, []);
  }, { device: tablet, offline: true });
  // Taken home: the browser started again, still without a network.
  await start(profile, away.url, async (page) => {
    assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
    assert.equal(await dataFile(page), '43');
    const worker = await workerState(page);
    assert.equal(worker.controlled, true);
    assert.equal(worker.active, true);
    assert.deepEqual(page.problems, []);
  }, { offline: true });
});

// A new version made from the served one as a new build would be: a changed
// page, style and program (a custom section added to the WebAssembly, which
// the program does not read), and the build's list written anew.
function makeVersion(root, mark) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-version-'));
  fs.cpSync(root, folder, { recursive: true });
  fs.appendFileSync(path.join(folder, 'index.html'), `<!-- ${mark} -->\n`);
  fs.appendFileSync(path.join(folder, 'norumito-page.css'), `/* ${mark} */\n`);
  const name = Buffer.from('norumito-test');
  const payload = Buffer.concat([Buffer.from([name.length]), name, Buffer.from(mark)]);
  fs.appendFileSync(path.join(folder, 'norumito.wasm'), Buffer.from([0, payload.length, ...payload]));
  return { folder, release: writeRelease(folder) };
}

// Puts files of `folder` onto the server, as the technician's copy does, with
// a later modification time than the files there.
function upload(folder, root, names, at) {
  for (const name of names) {
    fs.copyFileSync(path.join(folder, name), path.join(root, name));
    fs.utimesSync(path.join(root, name), at, at);
  }
}

test('a new version on the server is taken whole at the next start, never mixed with the old; Data.txt stays',
     async () => {
  const server = await servePage();
  const profile = newProfile();
  const old = releaseOf(server.root);
  const next = makeVersion(server.root, 'version 2');
  try {
    assert.notEqual(next.release.version, old.version);
    await start(profile, server.url, async (page) => {
      await register(page, 1);
      await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 5000, 'the self-study window');
      assert.equal(await dataFile(page), '42'); // "B"
    });

    // Half-way through the technician's copy: every new file but the
    // program's WebAssembly. The new version cannot be had whole: the old
    // one runs, all of it, and the half one is not kept.
    const tomorrow = new Date(Date.now() + 86400000);
    const names = next.release.files.map((f) => f[0]).concat('norumito-sw.js');
    upload(next.folder, server.root, names.filter((name) => name !== 'norumito.wasm'), tomorrow);
    await start(profile, server.url, async (page) => {
      assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
      assert.equal(await page.evaluate(() => window.norumito.version), old.version);
      assertFilesOf(page, old);
      const worker = await workerState(page);
      assert.equal(worker.waiting, false);
      assert.deepEqual(worker.caches, [`norumito ${server.url} ${old.version}`]);
      assert.equal(await dataFile(page), '42');
    });

    // The copy finished: the next start takes the new version whole, and the
    // pupil's registration is still there.
    upload(next.folder, server.root, ['norumito.wasm'], tomorrow);
    await start(profile, server.url, async (page) => {
      assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
      assert.equal(await page.evaluate(() => window.norumito.version), next.release.version);
      assertFilesOf(page, next.release);
      const worker = await workerState(page);
      assert.equal(worker.waiting, false);
      assert.deepEqual(worker.caches, [`norumito ${server.url} ${next.release.version}`]);
      assert.equal(await dataFile(page), '42');
      await page.locator('#loading').waitFor({ state: 'hidden' });
      assert.deepEqual(page.problems, []);
    });
  } finally {
    await server.close();
    fs.rmSync(next.folder, { recursive: true, force: true });
  }
});

test('a browser that keeps nothing for the site runs the program from the server, at every start', async () => {
  // The browser's own setting that refuses the site's storage (cookies and
  // site data blocked): no service worker, no cache, no IndexedDB, no locks.
  const profile = newProfile({ profile: { default_content_setting_values: { cookies: 2 } } });
  for (const visit of ['first', 'second']) {
    site.requests.length = 0;
    await start(profile, site.url, async (page) => {
      assert.equal(await page.evaluate(() => window.norumito.phase), 'running', `the ${visit} start`);
      assert.equal(await text(page, 'F_Main'), 'ノルミトの練習（MADE BY ソラネコ塾）');
      assert.ok(await page.locator('#storage-note').isVisible());
      assert.equal(await page.evaluate(() => !!navigator.serviceWorker.controller), false);
      assert.ok(page.files.has('norumito.wasm'));
      for (const [name, { fromWorker }] of page.files)
        assert.equal(fromWorker, false, `${name} came from the server (or the browser's HTTP cache)`);
      assert.deepEqual(page.problems, []);
    });
    if (visit === 'first')
      assert.ok(site.requests.some((r) => r.path === '/norumito.wasm'), 'the first start read the program');
  }
});

test('a page on plain HTTP from another machine gets no worker and runs as before', async () => {
  // A name for this machine that the browser does not count as itself.
  const browser = await launchBrowser(['--host-resolver-rules=MAP school.test 127.0.0.1']);
  const context = await newContext(browser, chromebook);
  try {
    const url = site.url.replace('127.0.0.1', 'school.test');
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    for (const visit of ['first', 'second']) {
      site.requests.length = 0;
      if (visit === 'first')
        await page.goto(url);
      else
        await page.reload();
      await page.waitForFunction(() => window.norumito && window.norumito.phase !== 'loading', null,
                                 { timeout: 120000 });
      assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
      assert.equal(await page.evaluate(() => window.isSecureContext || 'serviceWorker' in navigator), false);
      if (visit === 'first')
        assert.ok(site.requests.some((r) => r.path === '/norumito.wasm'), 'the first start read the program');
    }
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});
