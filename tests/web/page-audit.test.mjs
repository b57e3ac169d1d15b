// The page's own elements (index.html and what norumito-page.js shows around
// the program: the loading text and its bar, the word shown when the page's
// script never ran, the notices, the storage note), and the teacher's check
// page's, checked by axe-core against the WCAG 2.1 A and AA rules and axe's
// best practices, in each state that shows them. What the program itself
// draws or puts in the page (its canvas, Qt's windows and the field Qt types
// through) is left out: those are the program's, not the page's.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import { createRequire } from 'node:module';
import { after, before, test } from 'node:test';
import { launchBrowser, newContext, pupilAndCheckPages, tablet, until } from './support.mjs';

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve('axe-core/axe.min.js'), 'utf8');

const sites = pupilAndCheckPages();
let browser;
before(async () => {
  browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

// Runs axe over the whole page (its rules about the page as a whole run only
// so), then leaves out what the program itself puts there: its screen inside
// #program (a shadow tree of windows), and the
// text field Qt adds to the body for typing. `shown` names elements that
// must be among those its rules looked at (so that a state is never passed by
// auditing an empty page). Gives the violations and the results axe could
// not decide by itself ("needs review").
async function audit(page, shown) {
  await page.addScriptTag({ content: axeSource });
  return page.evaluate((shown) => window.axe.run(document, {
    runOnly: { type: 'tag', values: ['wcag2a', 'wcag2aa', 'wcag21a', 'wcag21aa', 'best-practice'] },
    elementRef: true,
  }).then((r) => {
    const program = document.getElementById('program');
    const programsOwn = (element) => !!element && element !== program &&
      ((program && program.contains(element)) || element.getRootNode() !== document ||
       (element.parentElement === document.body && element.tagName === 'INPUT'));
    const pageOwn = (results) => results.map((v) => ({
      id: v.id, impact: v.impact, help: v.help,
      nodes: v.nodes.filter((n) => !programsOwn(n.element)).map((n) => n.target.join(' ')),
    })).filter((v) => v.nodes.length > 0);
    const seen = new Set([...r.passes, ...r.violations, ...r.incomplete].flatMap((v) => v.nodes.map((n) => n.element)));
    return {
      violations: pageOwn(r.violations),
      undecided: pageOwn(r.incomplete),
      unseen: shown.filter((selector) => !seen.has(document.querySelector(selector))),
    };
  }), shown);
}

// The server's answer to the page's question about the version: a school
// network's login page in its place, or none at all.
const portalPage = (route) => route.fulfill({ status: 200, contentType: 'text/html',
                                              body: '<!DOCTYPE html><title>Login</title><p>Login</p>' });
const versionQuestion = '**/norumito-build.js?now=*';

// The browser's storage refusing every request (as in a private window).
function refuseStorage() {
  Object.defineProperty(IDBFactory.prototype, 'open', { value() {
    const request = { result: undefined, error: new DOMException('refused', 'InvalidStateError') };
    setTimeout(() => request.onerror?.({ target: request, preventDefault() {} }), 0);
    return request;
  } });
}

const phase = (page) => page.evaluate(() => window.norumito && window.norumito.phase);
const running = async (page) => {
  await until(() => phase(page), (p) => p && p !== 'loading', 120000, 'the page');
  assert.equal(await phase(page), 'running');
};

// Each state: the page, how the browser is set up, what brings the page to the
// state, and the page's elements that must be shown (and audited) there.
const states = [
  {
    name: 'loading, its bar at the start',
    site: 'pupil',
    async setup(page) { await page.route(versionQuestion, () => {}); }, // never answered
    async reach(page) { await until(() => phase(page), (p) => p === 'loading', 5000, 'the loading page'); },
    shown: ['#loading-text', '#loading-bar'],
  },
  {
    name: 'the page\'s script never ran: its own word after twenty seconds',
    site: 'pupil',
    async setup(page) { await page.route('**/norumito-page.js', (route) => route.abort()); },
    async reach(page) {
      await page.waitForLoadState('load');
      // The word's twenty seconds are a CSS animation: run to its end.
      await page.evaluate(() => document.getAnimations().forEach((a) => a.finish()));
    },
    shown: ['#stuck', '#stuck > a'],
  },
  {
    name: 'a notice with もう一度始める (a portal\'s page came in place of the page\'s file)',
    site: 'pupil',
    async setup(page) { await page.route(versionQuestion, portalPage); },
    async reach(page) {
      await until(() => phase(page), (p) => p === 'notice', 15000, 'the notice');
      assert.match(await page.locator('#notice-text').textContent(), /別のページ/);
    },
    shown: ['#notice-text', '#notice-button'],
  },
  {
    name: 'the running program',
    site: 'pupil',
    async setup() {},
    reach: running,
    shown: ['#program'],
  },
  {
    name: 'the running program with the storage note',
    site: 'pupil',
    async setup(page) { await page.addInitScript(refuseStorage); },
    async reach(page) {
      await running(page);
      assert.ok(await page.locator('#storage-note').isVisible());
    },
    shown: ['#program', '#storage-note > p', '#storage-note-button'],
  },
  {
    name: 'the check page loading',
    site: 'check',
    async setup(page) { await page.route(versionQuestion, () => {}); },
    async reach(page) { await until(() => phase(page), (p) => p === 'loading', 5000, 'the loading page'); },
    shown: ['#loading-text', '#loading-bar'],
  },
  {
    name: 'the check page with a notice',
    site: 'check',
    async setup(page) { await page.route(versionQuestion, portalPage); },
    async reach(page) { await until(() => phase(page), (p) => p === 'notice', 15000, 'the notice'); },
    shown: ['#notice-text', '#notice-button'],
  },
  {
    name: 'the check page running',
    site: 'check',
    async setup() {},
    reach: running,
    shown: ['#program'],
  },
];

for (const state of states) {
  test(`the page's own elements pass the audit: ${state.name}`, { timeout: 180000 }, async () => {
    // No service worker: the routes above see every request the page makes.
    const context = await newContext(browser, { ...tablet, serviceWorkers: 'block' });
    try {
      const page = await context.newPage();
      await state.setup(page);
      await page.goto(sites[state.site].url);
      await state.reach(page);
      for (const selector of state.shown)
        assert.ok(await page.locator(selector).isVisible(), `${selector} is shown`);
      const { violations, undecided, unseen } = await audit(page, state.shown);
      assert.deepEqual(violations, [], JSON.stringify(violations, null, 2));
      assert.deepEqual(undecided, [], JSON.stringify(undecided, null, 2));
      assert.deepEqual(unseen, [], 'elements the audit did not look at');
    } finally {
      await context.close();
    }
  });
}
