// The page a school serves (NORUMITO_WEB_SCHOOL_ZIP, ./package.sh web): the
// same files as the page the tests drive, but its program carries none of
// the tests' probe (which could read the answers to every prompt); and its
// progress bar measured against the size the build knows, so that a server
// that compresses the download does not stop the bar early.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { after, before, test } from 'node:test';
import zlib from 'node:zlib';
import { chromebook, launchBrowser, newContext, servePage, unpackPage } from './support.mjs';

// The probe's names, as its script and its exported calls carry them.
const probeNames = ['norumitoBankAnswer', 'norumitoText', 'norumitoRect', 'norumitoTicks', '_norumitoProbe',
                    '_norumitoProbeRequest'];

function files(root) {
  return fs.readdirSync(root, { recursive: true }).filter((f) => fs.statSync(path.join(root, f)).isFile()).sort();
}

// The pages a school serves, each with the probed one the tests drive: the
// pupils' page (./package.sh web) and the teachers' check page
// (./package.sh check-web).
const pages = [
  { name: '', school: 'NORUMITO_WEB_SCHOOL_ZIP', probed: 'NORUMITO_WEB_ZIP', command: 'web' },
  { name: 'the check page: ', school: 'NORUMITO_CHECK_WEB_SCHOOL_ZIP', probed: 'NORUMITO_CHECK_WEB_ZIP',
    command: 'check-web' },
];
const unpacked = new Map();
let school;
let browser;
before(async () => {
  for (const p of pages) {
    const zip = process.env[p.school];
    if (!zip || !fs.existsSync(zip))
      throw new Error(`${p.school} must name the zip of ./package.sh ${p.command}`);
    unpacked.set(p, { school: unpackPage(zip), probed: unpackPage(process.env[p.probed]) });
  }
  school = unpacked.get(pages[0]).school;
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
  for (const { school: z1, probed: z2 } of unpacked.values())
    for (const z of [z1, z2])
      fs.rmSync(z.dir, { recursive: true, force: true });
});

for (const p of pages) {
  test(`${p.name}the school's page has the same files as the tested one, and its program carries no probe`, () => {
    const { school: served, probed } = unpacked.get(p);
    assert.deepEqual(files(served.root), files(probed.root));
    // The program's script names every call of the probe and the exported
    // entries behind them (the WebAssembly's own export names are shortened).
    const schoolScript = fs.readFileSync(path.join(served.root, 'norumito.js'));
    const probedScript = fs.readFileSync(path.join(probed.root, 'norumito.js'));
    for (const name of probeNames) {
      assert.ok(probedScript.includes(name), `the tested norumito.js has ${name} (so that this check can tell)`);
      assert.ok(!schoolScript.includes(name), `the school's norumito.js carries ${name}`);
    }
    // The page around the program is the same.
    for (const file of ['index.html', 'norumito-page.js', 'norumito-page.css'])
      assert.ok(fs.readFileSync(path.join(served.root, file)).equals(fs.readFileSync(path.join(probed.root, file))),
                file);
  });
}

for (const p of pages) {
  test(`${p.name}the school's page runs, and nothing of the probe is on its module`, async () => {
    const site = await servePage(process.env[p.school]);
    const context = await newContext(browser, chromebook);
    try {
      const page = await context.newPage();
      const problems = [];
      page.on('pageerror', (e) => problems.push(String(e)));
      await page.goto(site.url);
      await page.waitForFunction(() => window.norumito && window.norumito.phase !== 'loading', null, { timeout: 120000 });
      assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
      assert.deepEqual(await page.evaluate((names) => names.filter((n) => n in window.norumito.module), probeNames), []);
      assert.deepEqual(problems, []);
    } finally {
      await context.close();
      await site.close();
    }
  });
}

// A server that sends the program compressed, announcing the compressed
// length as such a server does, and holds the download after its first
// third until the test lets it go on.
async function compressingServer(root) {
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  const server = http.createServer(async (req, res) => {
    const name = new URL(req.url, 'http://x').pathname;
    const file = path.join(root, name === '/' ? 'index.html' : name);
    if (!fs.existsSync(file)) {
      res.writeHead(404);
      res.end();
      return;
    }
    const body = zlib.gzipSync(fs.readFileSync(file));
    const type = name.endsWith('.wasm') ? 'application/wasm' : name.endsWith('.js') ? 'text/javascript'
      : name.endsWith('.css') ? 'text/css' : 'text/html; charset=utf-8';
    res.writeHead(200, { 'Content-Type': type, 'Content-Encoding': 'gzip', 'Content-Length': body.length,
                         'Cache-Control': 'no-store' });
    if (!name.endsWith('.wasm')) {
      res.end(body);
      return;
    }
    const third = Math.floor(body.length / 3);
    res.write(body.subarray(0, third));
    await released;
    res.end(body.subarray(third));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    release,
    close: () => new Promise((resolve) => { server.close(resolve); server.closeAllConnections(); release(); }),
  };
}

test('served compressed, the progress bar follows the program\'s own size, not the compressed one', async () => {
  const server = await compressingServer(school.root);
  const context = await newContext(browser, chromebook);
  try {
    const page = await context.newPage();
    await page.goto(server.url);
    // A third of the compressed bytes is more than a third of the program
    // (it compresses to about a third), but far from all of it.
    await page.waitForFunction(() => document.getElementById('loading-bar').value > 5, null, { timeout: 30000 });
    const held = await page.evaluate(() => document.getElementById('loading-bar').value);
    const wasm = fs.statSync(path.join(school.root, 'norumito.wasm')).size;
    const build = fs.readFileSync(path.join(school.root, 'norumito-build.js'), 'utf8');
    assert.match(build, new RegExp(`wasmSize: ${wasm}\\b`), 'the build wrote the program\'s size beside it');
    assert.ok(held > 5 && held < 80, `the bar at ${held} % while the download is held at a third`);
    server.release();
    await page.waitForFunction(() => window.norumito.phase !== 'loading', null, { timeout: 120000 });
    assert.equal(await page.evaluate(() => window.norumito.phase), 'running');
  } finally {
    await context.close();
    await server.close();
  }
});
