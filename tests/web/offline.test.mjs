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
import { chromebook, dataFile, keepCopy, launchBrowser, launchProfile, makeVersion, newContext, programFile,
         putBack, rect, register, releaseOf, removeCopies, servePage, tablet, text, until, upload,
         withoutWebGL } from './support.mjs';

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
      page.files.set(programFile, { sha: await keptSha(page, programFile), fromWorker: true });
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
                      programFile])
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
  for (const name of [`/${programFile}`, '/norumito.js'])
    assert.equal(site.requests.filter((r) => r.path === name && r.status === 200).length, 1, name);
  assert.deepEqual(site.requests.filter((r) => r.path === '/norumito.wasm'), [], 'the uncompressed copy never read');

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
  // What reached the server: the page asking which version the server has,
  // once, at an address of its own and answered whole (no "not modified",
  // which a copy put back with an older time would get); anything else the
  // browser asked (of the worker, say) answered "not modified". No file of
  // the page's content.
  const asked = site.requests.filter((r) => r.path.startsWith('/norumito-build.js?'));
  assert.equal(asked.length, 1, JSON.stringify(site.requests));
  assert.equal(asked[0].status, 200);
  assert.deepEqual(site.requests.filter((r) => !asked.includes(r) && (r.status !== 304 || r.bytes !== 0)), []);
});

// A browser whose WebGL went since the last lesson (hardware acceleration
// turned off): the program draws without WebGL, the kept one starts as
// before, and nothing asks for a WebGL context.
test('a kept page on a browser that has lost WebGL starts its kept program', async () => {
  const profile = newProfile();
  await start(profile, site.url, async (page) => {
    assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
  });
  await start(profile, site.url, async (page) => {
    assert.equal(await page.evaluate(() => window.norumito.programKept), true, 'the program was read from the kept copy');
    assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
    assert.equal((await rect(page, 'F_Main')).visible, true, 'the main window is up');
    assert.equal(await page.evaluate(() => window.norumitoWebGLAsked), 0, 'no WebGL context asked for');
  }, { init: withoutWebGL });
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
    const program = ['norumito.wasm', programFile];
    upload(next.folder, server.root, names.filter((name) => !program.includes(name)), tomorrow);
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
    upload(next.folder, server.root, program, tomorrow);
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
      assert.ok(page.files.has(programFile));
      for (const [name, { fromWorker }] of page.files)
        assert.equal(fromWorker, false, `${name} came from the server (or the browser's HTTP cache)`);
      assert.deepEqual(page.problems, []);
    });
    if (visit === 'first')
      assert.ok(site.requests.some((r) => r.path === `/${programFile}`), 'the first start read the program');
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
        assert.ok(site.requests.some((r) => r.path === `/${programFile}`), 'the first start read the program');
    }
    assert.deepEqual(problems, []);
  } finally {
    await browser.close();
  }
});

// The previous version put back by the technician (a rollback): copied with
// its own, older file times, as `cp -a` keeps them. The browser's caches
// hold the newer files with later times, so a question that asked "changed
// since?" would be told "not modified" and keep the newer version.
test('a version put back with older file times is taken at the next start, whole; Data.txt stays', async () => {
  const server = await servePage();
  const profile = newProfile();
  const old = releaseOf(server.root);
  const keep = keepCopy(server.root);
  const next = makeVersion(server.root, 'version 2');
  try {
    await start(profile, server.url, async (page) => {
      await register(page, 3);
      await until(() => rect(page, 'F_Jishu'), (v) => v.visible, 5000, 'the self-study window');
    });
    const tomorrow = new Date(Date.now() + 86400000);
    upload(next.folder, server.root, next.release.files.map((f) => f[0]).concat('norumito-sw.js'), tomorrow);
    await start(profile, server.url, async (page) => {
      assert.equal(await page.evaluate(() => window.norumito.version), next.release.version);
    });
    // Put back as it was: the old files with their old times.
    putBack(keep, server.root);
    await start(profile, server.url, async (page) => {
      assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
      assert.equal(await page.evaluate(() => window.norumito.version), old.version);
      assertFilesOf(page, old);
      assert.deepEqual((await workerState(page)).caches, [`norumito ${server.url} ${old.version}`]);
      assert.equal(await dataFile(page), '44'); // "D"
      assert.deepEqual(page.problems, []);
    });
  } finally {
    await server.close();
    removeCopies(keep, next.folder);
  }
});

// The names of the files of the running version in the worker's cache.
const keptNames = (page) => page.evaluate(async () => {
  const cache = await caches.open(`norumito ${new URL('./', location.href).href} ${window.norumito.version}`);
  return (await cache.keys()).map((r) => new URL(r.url).pathname);
});

test('files the browser evicted are kept again at the next start with a network, and the offline start returns',
     async () => {
  const away = await servePage();
  const profile = newProfile();
  const release = releaseOf(away.root);
  let whole;
  try {
    await start(profile, away.url, async (page) => {
      whole = (await keptNames(page)).sort();
      // Storage pressure: the kept files go, the registration and the
      // worker stay.
      await page.evaluate(async () => {
        for (const name of await caches.keys())
          await caches.delete(name);
      });
    });
    // Every file of the list but the uncompressed program, and the folder's
    // own address.
    assert.equal(whole.length, release.files.length, JSON.stringify(whole));
    away.requests.length = 0;
    await start(profile, away.url, async (page) => {
      assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
      assert.equal(await page.evaluate(() => window.norumito.programKept), false);
      assert.deepEqual(page.problems, []);
      // Kept again in the background, while the program runs.
      await until(async () => (await keptNames(page)).sort(), (names) => JSON.stringify(names) === JSON.stringify(whole),
                  30000, 'the files kept again');
    });
    // Nothing of the kept version was fetched twice at that start.
    const fetched = away.requests.filter((r) => r.path === `/${programFile}` && r.status === 200);
    assert.ok(fetched.length <= 2, JSON.stringify(fetched));
  } finally {
    await away.close();
  }
  // The server gone: the program starts from what is kept.
  await start(profile, away.url, async (page) => {
    assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
    assert.equal(await page.evaluate(() => window.norumito.programKept), true);
    assertFilesOf(page, release);
    assert.deepEqual(page.problems, []);
  }, { offline: true });
});

// The program's WebAssembly as a copy half-way through leaves it: the first
// part of the file, written now (a later time than the whole file has once
// `cp -a` has put its own time on it).
function halfWritten(folder, root, at) {
  const whole = fs.readFileSync(path.join(folder, programFile));
  fs.writeFileSync(path.join(root, programFile), whole.subarray(0, Math.floor(whole.length / 2)));
  fs.utimesSync(path.join(root, programFile), at, at);
}

const updatingNotice = '学校のサーバーで、ノルミト変換を新しい版に入れ替えているところです。' +
  'しばらく待ってから、もう一度始めてください。';

// A page that reads the server's files (a first visit, or a browser that
// keeps nothing) while the technician's copy is half done: told in
// Japanese, never run as a mix, and never left with the half file from the
// browser's HTTP cache once the copy is done.
const halfCopies = [
  ['a first visit', undefined],
  ['a browser that keeps nothing', { profile: { default_content_setting_values: { cookies: 2 } } }],
];
for (const [who, preferences] of halfCopies) {
  test(`${who} while the server is half-way through a new version: told so, then the new version whole`, async () => {
    const server = await servePage();
    const profile = newProfile(preferences);
    const next = makeVersion(server.root, 'version 2');
    try {
      const tomorrow = new Date(Date.now() + 86400000);
      const names = next.release.files.map((f) => f[0]).concat('norumito-sw.js');
      upload(next.folder, server.root, names.filter((name) => name !== programFile), tomorrow);
      halfWritten(next.folder, server.root, new Date(Date.now() + 2 * 86400000));
      await start(profile, server.url, async (page) => {
        assert.equal(await page.evaluate(() => window.norumito.phase), 'notice');
        assert.equal(await page.locator('#notice-text').textContent(), updatingNotice);
        assert.ok(await page.locator('#notice-button').isVisible());
        assert.equal(await page.locator('#program').count(), 0, 'no program started');
        assert.deepEqual(page.problems, []);

        // The copy done; もう一度始める in the same tab starts the new version.
        upload(next.folder, server.root, [programFile], tomorrow);
        await Promise.all([page.waitForNavigation(), page.locator('#notice-button').click()]);
        await until(() => page.evaluate(() => window.norumito && window.norumito.phase).catch(() => null),
                    (p) => p === 'running', 120000, 'the program after もう一度始める');
        assert.equal(await page.evaluate(() => window.norumito.version), next.release.version);
      });
      // The next start as well (the browser's HTTP cache holds no half file).
      await start(profile, server.url, async (page) => {
        assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
        assert.equal(await page.evaluate(() => window.norumito.version), next.release.version);
        assertFilesOf(page, next.release);
        assert.deepEqual(page.problems, []);
      });
    } finally {
      await server.close();
      fs.rmSync(next.folder, { recursive: true, force: true });
    }
  });
}
