// Makes README's picture of the teacher's check page on an iPad held
// sideways (assets/check-page-ipad.png): the page of NORUMITO_CHECK_WEB_ZIP
// (the probed one, build-web/package-probed) opened on 2024-05-07 in
// Chromium at 1024x768, pupil C and 面積 chosen by a tap on the cell and 0713
// entered with the digit pad. Run it again whenever the window changes:
//   NORUMITO_CHECK_WEB_ZIP=... xvfb-run -a node tools/web/check_page_picture.mjs
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launchBrowser, newContext, press, pressAt, rect, servePage, tablet, text, until }
  from '../../tests/web/support.mjs';

const top = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const site = await servePage(process.env.NORUMITO_CHECK_WEB_ZIP);
const browser = await launchBrowser();
try {
  const context = await newContext(browser, tablet);
  const page = await context.newPage();
  await page.goto(`${site.url}?date=2024-05-07`);
  await page.waitForFunction(() => window.norumito && window.norumito.phase === 'running', null, { timeout: 120000 });
  await until(() => rect(page, 'CheckWindow'), (r) => r && r.ready, 5000, 'the check window');
  const cell = await rect(page, 'CheckWindow/DayTable#2,1');
  await pressAt(page, cell.x + cell.w / 2, cell.y + cell.h / 2);
  for (const digit of '0713')
    await press(page, `CheckWindow/BtnDigit${digit}`);
  await until(() => text(page, 'CheckWindow/LblResult'), (t) => t === '一致', 5000, 'the verdict');
  // The page draws the window at the browser's next frames.
  await page.waitForTimeout(1000);
  await page.screenshot({ path: path.join(top, 'assets/check-page-ipad.png') });
} finally {
  await browser.close();
  await site.close();
}
