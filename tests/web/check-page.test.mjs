// The teacher's check page (./package.sh check-web) in each engine a
// teacher's device runs: Chromium (Chromebooks), WebKit (every browser on an
// iPad) and Firefox, on an iPad's screen with taps alone. Its address opens
// the day, the table shows that day's messages, a message entered with the
// window's digit pad is checked, PDF保存 hands the browser the day's one-page
// sheet and 印刷… opens it, and the window stays whole on the screen when the
// iPad turns and on a Chromebook's screen.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';
import { engineNames, openEngine } from './engines.mjs';
import { checkPageZip, chromebook, focused, launchBrowser, newContext, press, rect as probeRect, servePage, strictPolicy, tablet,
         text as probeText, until } from './support.mjs';

let site;
before(async () => {
  site = await servePage(checkPageZip());
});
after(async () => { await site?.close(); });

const probe = (s, name, ...args) => s.evaluate((n, a) => window.norumito.module[n](...a), name, args);
const text = async (s, p) => JSON.parse(await probe(s, 'norumitoText', p));
const rect = async (s, p) => JSON.parse(await probe(s, 'norumitoRect', p));
const control = (name) => `CheckWindow/${name}`;

async function open(s, query) {
  await s.goto(`${site.url}${query}`);
  await until(() => s.evaluate(() => window.norumito && window.norumito.phase), (p) => p && p !== 'loading',
              120000, 'the page');
  assert.equal(await s.evaluate(() => window.norumito.phase), 'running');
  await until(() => rect(s, 'CheckWindow'), (r) => r && r.visible && r.ready, 5000, 'the check window');
}

async function tap(s, name) {
  const r = await until(() => rect(s, control(name)), (v) => v && v.visible && v.enabled && v.ready, 5000, name);
  await s.tap(r.x + r.w / 2, r.y + r.h / 2);
}

// Enters `digits` with the digit pad, the field emptied first with its delete key.
async function enter(s, digits) {
  while (await text(s, control('EdtMessage')) !== '') {
    const before = await text(s, control('EdtMessage'));
    await tap(s, 'BtnDelete');
    await until(() => text(s, control('EdtMessage')), (t) => t.length === before.length - 1, 3000, 'a deletion');
  }
  for (const digit of digits) {
    const before = await text(s, control('EdtMessage'));
    await tap(s, `BtnDigit${digit}`);
    await until(() => text(s, control('EdtMessage')), (t) => t === before + digit, 3000, `the digit ${digit}`);
  }
}

// Every control a teacher uses lies wholly inside the viewport.
async function wholeOnScreen(s, width, height) {
  for (const name of ['DateEdit', 'BtnToday', 'DayTable', 'CmbStudent', 'CmbCategory', 'EdtMessage',
                      'BtnDigit0', 'BtnDigit9', 'BtnDelete', 'LblResult', 'BtnPrint', 'BtnPdf', 'BtnClose']) {
    const r = await rect(s, control(name));
    assert.ok(r && r.visible, `${name} shown: ${JSON.stringify(r)}`);
    assert.ok(r.x >= 0 && r.y >= 0 && r.x + r.w <= width && r.y + r.h <= height,
              `${name} inside ${width}x${height}: ${JSON.stringify(r)}`);
  }
}

// What the page handed the browser: the downloads (a link's name and
// address) and the tabs opened, recorded in place of the browser's own.
async function recordHandOvers(s) {
  await s.evaluate(() => {
    window.norumitoHandedOver = [];
    HTMLAnchorElement.prototype.click = function () {
      window.norumitoHandedOver.push({ kind: 'download', name: this.download, href: this.href });
    };
    window.open = function (url) {
      window.norumitoHandedOver.push({ kind: 'tab', name: '', href: String(url) });
      return {};
    };
  });
}

// The bytes behind a handed-over address.
async function bytesOf(s, href) {
  const b64 = await s.evaluate(async (u) => {
    const bytes = new Uint8Array(await (await fetch(u)).arrayBuffer());
    let out = '';
    for (let i = 0; i < bytes.length; i += 0x8000)
      out += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(out);
  }, href);
  return Buffer.from(b64, 'base64');
}

function pdfText(bytes) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'norumito-sheet-'));
  try {
    const file = path.join(dir, 'sheet.pdf');
    fs.writeFileSync(file, bytes);
    const info = execFileSync('pdfinfo', [file], { encoding: 'utf8' });
    const fonts = execFileSync('pdffonts', [file], { encoding: 'utf8' });
    return { pages: Number(info.match(/^Pages:\s+(\d+)/m)[1]), size: info.match(/^Page size:.*$/m)[0],
             fonts, text: execFileSync('pdftotext', ['-layout', file, '-'], { encoding: 'utf8' }) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

for (const engine of engineNames) {
  test(`in ${engine}: the check page by taps alone`, { timeout: 600000 }, async (t) => {
    const s = await openEngine(engine, { width: 1024, height: 768, touch: true });
    try {
      await t.test('opened by its address on 2024-05-07, pupil C in 面積 reads 0713', async () => {
        await open(s, '?date=2024-05-07');
        assert.equal(await text(s, 'CheckWindow'), 'ノルミト変換 確認表（先生用）');
        assert.equal(await text(s, control('LblDate')), '2024年5月7日（火）の完了メッセージ');
        assert.equal(await text(s, control('DayTable#2,1')), '0713');
        assert.equal(await text(s, control('LblStatus')), '');
        await wholeOnScreen(s, 1024, 768);
      });

      await t.test('pupil C and 面積 by a tap on the cell; the digit pad gives 一致, then 不一致', async () => {
        const cell = await rect(s, control('DayTable#2,1'));
        await s.tap(cell.x + cell.w / 2, cell.y + cell.h / 2);
        await until(() => text(s, control('CmbStudent')), (v) => v === 'C（3）', 3000, 'the pupil');
        assert.equal(await text(s, control('CmbCategory')), '面積');
        await enter(s, '0713');
        await until(() => text(s, control('LblResult')), (v) => v === '一致', 3000, 'the verdict');
        await enter(s, '0714');
        await until(() => text(s, control('LblResult')), (v) => v === '不一致', 3000, 'the verdict');
        assert.match(await text(s, control('LblDetail')), /0713/);
      });

      await t.test('PDF保存 hands the browser the one-page sheet with the day\'s 100 messages', async () => {
        await recordHandOvers(s);
        await tap(s, 'BtnPdf');
        const handed = await until(() => s.evaluate(() => window.norumitoHandedOver), (v) => v.length === 1,
                                   10000, 'the download');
        assert.equal(handed[0].kind, 'download');
        assert.equal(handed[0].name, '確認表_2024-05-07.pdf');
        assert.equal(await text(s, control('LblStatus')), 'PDFをダウンロードしました：確認表_2024-05-07.pdf');
        const sheet = pdfText(await bytesOf(s, handed[0].href));
        assert.equal(sheet.pages, 1);
        assert.match(sheet.size, /^Page size:\s+595(\.\d+)? x 84[12](\.\d+)? pts \(A4\)$/);
        assert.match(sheet.fonts, /emb\s+sub|yes\s+yes/, 'the fonts embedded');
        assert.match(sheet.text, /2024年5月7日/);
        const words = sheet.text.split(/\s+/);
        for (let row = 0; row < 25; ++row)
          for (let column = 0; column < 4; ++column) {
            const message = await text(s, control(`DayTable#${row},${column}`));
            assert.ok(words.includes(message), `${row},${column}: ${message} on the sheet`);
          }
      });

      await t.test('印刷… opens the sheet in a tab of its own', async () => {
        await tap(s, 'BtnPrint');
        const handed = await until(() => s.evaluate(() => window.norumitoHandedOver), (v) => v.length === 2,
                                   10000, 'the tab');
        assert.equal(handed[1].kind, 'tab');
        const bytes = await bytesOf(s, handed[1].href);
        assert.equal(bytes.subarray(0, 5).toString('latin1'), '%PDF-');
        assert.equal(pdfText(bytes).pages, 1);
        assert.match(await text(s, control('LblStatus')), /^2024年5月7日の確認表を開きました。/);
      });

      await t.test('turned upright and back, the window fills the screen and stays whole', async () => {
        await s.setViewport(768, 1024);
        await until(() => rect(s, 'CheckWindow'), (r) => r && r.w === 768 && r.h === 1024, 10000, 'the turn');
        await wholeOnScreen(s, 768, 1024);
        await s.setViewport(1024, 768);
        await until(() => rect(s, 'CheckWindow'), (r) => r && r.w === 1024 && r.h === 768, 10000, 'the turn back');
        await wholeOnScreen(s, 1024, 768);
        // A Chromebook's screen.
        await s.setViewport(1366, 768);
        await until(() => rect(s, 'CheckWindow'), (r) => r && r.w === 1366 && r.h === 768, 10000, '1366x768');
        await wholeOnScreen(s, 1366, 768);
      });

      await t.test('a date the page cannot read opens today and says why', async () => {
        await open(s, '?date=2024-13-45');
        const today = await s.evaluate(() => {
          const d = new Date();
          return `${d.getFullYear()}年${d.getMonth() + 1}月${d.getDate()}日`;
        });
        assert.ok((await text(s, control('LblDate'))).startsWith(today));
        assert.equal(await text(s, control('LblStatus')),
                     'アドレスの日付「2024-13-45」は読めないので、今日の日付を開きました。日付は ?date=2024-05-07 のように書きます。');
        // The command line's other forms, typed full-width too.
        await open(s, `?date=${encodeURIComponent('２０２４ー０５ー０７')}`);
        assert.equal(await text(s, control('DayTable#2,1')), '0713');
      });
    } finally {
      await s.close();
    }
  });
}

// Behind the policy a school's server may send (as for the pupils' page), the
// sheet still reaches the browser's downloads, and its tab opens.
test('in chromium behind a strict Content-Security-Policy, PDF保存 downloads the sheet and 印刷… opens it',
     { timeout: 300000 }, async () => {
  const strict = await servePage(checkPageZip(), { headers: { 'Content-Security-Policy': strictPolicy } });
  const browser = await launchBrowser();
  try {
    const context = await newContext(browser, tablet);
    await context.addInitScript(() => {
      document.addEventListener('securitypolicyviolation', (e) => {
        (window.norumitoRefused ||= []).push(`${e.effectiveDirective} ${e.blockedURI}`);
      });
    });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (e) => problems.push(String(e)));
    await page.goto(`${strict.url}?date=2024-05-07`);
    await page.waitForFunction(() => window.norumito && window.norumito.phase === 'running', null,
                               { timeout: 120000 });
    assert.equal(await probeText(page, control('DayTable#2,1')), '0713');

    const download = page.waitForEvent('download');
    await press(page, control('BtnPdf'));
    const file = await download;
    assert.equal(file.suggestedFilename(), '確認表_2024-05-07.pdf');
    const sheet = pdfText(fs.readFileSync(await file.path()));
    assert.equal(sheet.pages, 1);
    assert.match(sheet.text, /0713/);

    const tab = context.waitForEvent('page');
    await press(page, control('BtnPrint'));
    // The tab is there before it has gone to the sheet's address.
    const opened = await tab;
    await opened.waitForURL(/^blob:/, { timeout: 10000 });
    assert.deepEqual(await page.evaluate(() => window.norumitoRefused || []), []);
    assert.deepEqual(problems, []);
    await context.close();
  } finally {
    await browser.close();
    await strict.close();
  }
});

// A teacher at a Chromebook's keyboard: the window opens with the focus on
// the message field, as on the desktop, and Tab goes round to the date
// field, whose year is then typed over digit by digit (the browser hands
// every key over as text, which the date field takes as the keys typed).
test('in chromium at a keyboard, the focus starts on the message field and the date is typed after Tab', async () => {
  const browser = await launchBrowser();
  try {
    const context = await newContext(browser, chromebook);
    const page = await context.newPage();
    await page.goto(`${site.url}?date=2024-05-07`);
    await page.waitForFunction(() => window.norumito && window.norumito.phase === 'running', null,
                               { timeout: 120000 });
    await until(() => probeRect(page, 'CheckWindow'), (r) => r && r.visible && r.ready, 5000, 'the check window');
    assert.equal(await focused(page), 'CheckWindow/EdtMessage');
    // 印刷…, PDF保存, 閉じる, then round to the date.
    for (let i = 0; i < 4; ++i)
      await page.keyboard.press('Tab');
    await until(() => focused(page), (f) => f === 'CheckWindow/DateEdit', 3000, 'the date field');
    await page.keyboard.type('20261215');
    await until(() => probeText(page, control('DateEdit')), (v) => v === '2026/12/15', 3000, 'the typed date');
    await until(() => probeText(page, control('LblDate')), (v) => v.startsWith('2026年12月15日'), 3000, 'the day shown');
    await context.close();
  } finally {
    await browser.close();
  }
});
