// Typing on a tablet's on-screen keyboard: the letter prompt and the
// teacher's check page's message field, each tapped and typed into as an
// iPad's keyboard types (text arriving as input events, without the key
// events of a hardware keyboard; Japanese through composition events), in
// Chromium with real touches and in WebKit, whose WebDriver sends no touches,
// with the touch and the keyboard's events dispatched in the page at the
// field's place as Safari delivers them.
//
// A touch device brings up its keyboard only for an editable field that gains
// the focus while the tap is being handled, and shows the keys the field asks
// for: the tap on the field must focus such a field (Qt types through a hidden
// one) within the tap's pointerup, with the keyboard's attributes that fit
// the field; a button's focus must ask for no keyboard at all.
import assert from 'node:assert/strict';
import { test } from 'node:test';
import { openEngine } from './engines.mjs';
import { pupilAndCheckPages, until } from './support.mjs';

const sites = pupilAndCheckPages();

const probe = (s, name, ...args) => s.evaluate((n, a) => window.norumito.module[n](...a), name, args);
const text = async (s, p) => JSON.parse(await probe(s, 'norumitoText', p));
const rect = async (s, p) => JSON.parse(await probe(s, 'norumitoRect', p));
const box = async (s) => JSON.parse(await probe(s, 'norumitoBox'));

async function open(s, url, window) {
  await s.goto(url);
  await until(() => s.evaluate(() => window.norumito && window.norumito.phase), (p) => p && p !== 'loading',
              120000, 'the page');
  assert.equal(await s.evaluate(() => window.norumito.phase), 'running');
  await until(() => rect(s, window), (r) => r && r.visible && r.ready, 5000, window);
  await s.evaluate(watchTaps);
}

// In the page: the focus events, each with the step of a touch's tap being
// handled when it came ('pointerdown', 'pointerup', or null: outside any).
// A step ends with its task: a focus given later, from a timer or the next
// frame, is outside the tap.
function watchTaps() {
  const watch = window.norumitoTaps = { focused: [], step: null };
  for (const type of ['pointerdown', 'pointerup']) {
    window.addEventListener(type, (event) => {
      if (event.pointerType !== 'touch')
        return;
      watch.step = type;
      setTimeout(() => {
        if (watch.step === type)
          watch.step = null;
      }, 0);
    }, true);
  }
  document.addEventListener('focusin', (event) => {
    watch.focused.push({ tag: event.target.tagName, during: watch.step });
  }, true);
  // A touch dispatched by the page is no pointer the engine knows: Qt's
  // capture of it is let be.
  for (const name of ['setPointerCapture', 'releasePointerCapture']) {
    const own = Element.prototype[name];
    Element.prototype[name] = function (id) {
      try {
        own.call(this, id);
      } catch (e) {
        if (id !== 7)
          throw e;
      }
    };
  }
  return true;
}

// In the page: the element that has the focus (inside the program's shadow
// tree too), as a keyboard sees it.
function typingField() {
  let field = document.activeElement;
  while (field && field.shadowRoot && field.shadowRoot.activeElement)
    field = field.shadowRoot.activeElement;
  const textField = !!field && field.tagName === 'INPUT' && field.type === 'text' && !field.readOnly && !field.disabled;
  const inputmode = field && field.getAttribute('inputmode');
  const focused = window.norumitoTaps.focused.splice(0);
  return {
    textField,
    // Whether a touch device would bring up its keyboard for it.
    keyboard: (textField || (!!field && field.isContentEditable)) && inputmode !== 'none',
    inputmode,
    autocapitalize: field && field.getAttribute('autocapitalize'),
    autocorrect: field && field.getAttribute('autocorrect'),
    spellcheck: !!field && field.spellcheck,
    // Whether it gained the focus while a tap's end was handled.
    focusedInTap: focused.some((f) => f.tag === 'INPUT' && f.during === 'pointerup'),
  };
}

// In the page (WebKit): a finger's tap at x, y, as Safari's pointer events
// deliver it, dispatched on the element of the program's screen there.
function touchTap(x, y) {
  let target = document.elementFromPoint(x, y);
  while (target && target.shadowRoot) {
    const inner = target.shadowRoot.elementFromPoint(x, y);
    if (!inner || inner === target)
      break;
    target = inner;
  }
  const finger = { bubbles: true, cancelable: true, composed: true, clientX: x, clientY: y, screenX: x, screenY: y,
                   pointerId: 7, pointerType: 'touch', isPrimary: true, width: 20, height: 20, button: 0 };
  target.dispatchEvent(new PointerEvent('pointerdown', { ...finger, buttons: 1, pressure: 0.5 }));
  target.dispatchEvent(new PointerEvent('pointerup', { ...finger, buttons: 0, pressure: 0 }));
  return target.tagName;
}

// In the page (WebKit): what an on-screen keyboard sends to the focused
// field, step by step, as Safari sends it: a key's text as beforeinput and
// input (after its keydown, or a keydown "Unidentified" / 229 as Android's
// keyboards send), Japanese as composition events, Enter and Backspace as
// keys whose default the page may prevent.
function keyboardTypes(steps) {
  const field = document.activeElement;
  const key = (type, name, code) => {
    const event = new KeyboardEvent(type, { key: name, bubbles: true, cancelable: true, composed: true });
    Object.defineProperty(event, 'keyCode', { value: code });
    Object.defineProperty(event, 'which', { value: code });
    return field.dispatchEvent(event);
  };
  const input = (inputType, data, isComposing = false) => {
    const init = { inputType, data, isComposing, bubbles: true, composed: true };
    if (!field.dispatchEvent(new InputEvent('beforeinput', { ...init, cancelable: true })))
      return;
    if (inputType === 'insertText' || inputType === 'insertFromComposition')
      field.setRangeText(data, field.selectionStart, field.selectionEnd, 'end');
    field.dispatchEvent(new InputEvent('input', init));
  };
  const composition = (type, data) =>
    field.dispatchEvent(new CompositionEvent(type, { data, bubbles: true, composed: true }));
  for (const step of steps) {
    if (step.text !== undefined) {
      for (const letter of step.text) {
        key('keydown', letter, letter.toUpperCase().charCodeAt(0));
        input('insertText', letter);
        key('keyup', letter, letter.toUpperCase().charCodeAt(0));
      }
    } else if (step.unidentified !== undefined) {
      key('keydown', 'Unidentified', 229);
      input('insertText', step.unidentified);
      key('keyup', 'Unidentified', 229);
    } else if (step.compose !== undefined) {
      composition('compositionstart', '');
      composition('compositionupdate', step.compose);
      input('insertCompositionText', step.compose, true);
      input('insertFromComposition', step.compose, true);
      composition('compositionend', step.compose);
    } else if (step.key === 'Backspace') {
      if (key('keydown', 'Backspace', 8))
        input('deleteContentBackward', null);
      key('keyup', 'Backspace', 8);
    } else if (step.key === 'Enter') {
      key('keydown', 'Enter', 13);
      key('keyup', 'Enter', 13);
    }
  }
  return true;
}

// A tap at x, y: a real touch in Chromium, dispatched in the page in WebKit.
async function tapAt(s, x, y) {
  if (s.engine === 'webkit')
    await s.evaluate(touchTap, x, y);
  else
    await s.tap(x, y);
}

// The keyboard's steps: in Chromium through DevTools' input calls (the text
// an on-screen keyboard or an input method commits, its composition, and
// keys), in WebKit dispatched in the page.
async function typeOnKeyboard(s, steps) {
  if (s.engine === 'webkit') {
    await s.evaluate(keyboardTypes, steps);
    return;
  }
  for (const step of steps) {
    if (step.text !== undefined) {
      await s.devtools('Input.insertText', { text: step.text });
    } else if (step.unidentified !== undefined) {
      await s.devtools('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: 'Unidentified', windowsVirtualKeyCode: 229 });
      await s.devtools('Input.insertText', { text: step.unidentified });
      await s.devtools('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Unidentified', windowsVirtualKeyCode: 229 });
    } else if (step.compose !== undefined) {
      await s.devtools('Input.imeSetComposition', { text: step.compose, selectionStart: step.compose.length,
                                                    selectionEnd: step.compose.length });
      await s.devtools('Input.insertText', { text: step.compose });
    } else {
      const code = { Backspace: 8, Enter: 13 }[step.key];
      await s.devtools('Input.dispatchKeyEvent', { type: 'rawKeyDown', key: step.key, code: step.key,
                                                   windowsVirtualKeyCode: code });
      await s.devtools('Input.dispatchKeyEvent', { type: 'keyUp', key: step.key, code: step.key,
                                                   windowsVirtualKeyCode: code });
    }
  }
}

// Arranges, in the program's file system, that Data.txt holds "C" when the
// main window reads it at 自習 and the marker "Z" when the self-study window
// reads it next (as when a teacher resets a pupil's file between the two):
// the self-study window then asks for the letter.
function letterAskedAtNextSelfStudy() {
  const fs = window.norumito.module.FS;
  const file = '/norumito/Data.txt';
  fs.writeFile(file, 'C');
  const open = fs.open;
  let opened = 0;
  fs.open = function (name, ...rest) {
    if (String(name).endsWith('/Data.txt') && ++opened === 2) {
      fs.open = open;
      fs.writeFile(file, 'Z');
    }
    return open.call(this, name, ...rest);
  };
  return true;
}

const sessions = ['chromium', 'webkit'];

for (const engine of sessions) {
  test(`in ${engine}: the letter prompt tapped and typed on a tablet's keyboard`, { timeout: 300000 }, async () => {
    const s = await openEngine(engine, { width: 1024, height: 768, touch: true });
    try {
      await open(s, sites.pupil.url, 'F_Main');
      await s.evaluate(letterAskedAtNextSelfStudy);
      const jishu = await rect(s, 'F_Main/BtnJishu');
      await tapAt(s, jishu.x + jishu.w / 2, jishu.y + jishu.h / 2);
      const asked = await until(() => box(s), (b) => b && b.kind === 'input' && b.ready, 10000, 'the letter prompt');
      assert.equal(asked.text, '生徒番号のアルファベットを半角大文字で入力してください');

      await tapAt(s, asked.edit.x + asked.edit.w / 2, asked.edit.y + asked.edit.h / 2);
      assert.deepEqual(await s.evaluate(typingField), {
        textField: true, keyboard: true, inputmode: 'text', autocapitalize: 'characters', autocorrect: 'off', spellcheck: false,
        focusedInTap: true,
      });

      // A wrong key and Japanese typed first, both taken back with Backspace.
      await typeOnKeyboard(s, [{ text: 'X' }]);
      await until(() => box(s), (b) => b.value === 'X', 3000, 'the typed letter');
      await typeOnKeyboard(s, [{ compose: 'か' }]);
      await until(() => box(s), (b) => b.value === 'Xか', 3000, 'the composed character');
      await typeOnKeyboard(s, [{ key: 'Backspace' }, { key: 'Backspace' }]);
      await until(() => box(s), (b) => b.value === '', 3000, 'the field emptied');
      await typeOnKeyboard(s, [{ unidentified: 'C' }]);
      await until(() => box(s), (b) => b.value === 'C', 3000, 'the letter from a keyboard without key names');
      await typeOnKeyboard(s, [{ key: 'Enter' }]);
      await until(() => box(s), (b) => b === null, 5000, 'the prompt closing');

      await until(() => text(s, 'F_Jishu/ST2'), (v) => v === 'C', 5000, 'the registered letter');
      assert.equal(await probe(s, 'norumitoDataFile'), '43');
      // The self-study window has the focus on its buttons: no keyboard.
      assert.equal((await s.evaluate(typingField)).keyboard, false);
    } finally {
      await s.close();
    }
  });

  test(`in ${engine}: the check page's message field tapped and typed on a tablet's keyboard`, { timeout: 300000 }, async () => {
    const s = await openEngine(engine, { width: 1024, height: 768, touch: true });
    try {
      await open(s, `${sites.check.url}?date=2024-05-07`, 'CheckWindow');
      // A button first: its focus asks for no keyboard.
      const today = await rect(s, 'CheckWindow/BtnToday');
      await tapAt(s, today.x + today.w / 2, today.y + today.h / 2);
      await until(() => s.evaluate(typingField), (f) => !f.keyboard, 3000, 'no keyboard for a button');

      const field = await rect(s, 'CheckWindow/EdtMessage');
      await tapAt(s, field.x + field.w / 2, field.y + field.h / 2);
      assert.deepEqual(await s.evaluate(typingField), {
        textField: true, keyboard: true, inputmode: 'numeric', autocapitalize: 'sentences', autocorrect: 'off', spellcheck: false,
        focusedInTap: true,
      });
      // A second tap on the field that has the focus: the focus is given again
      // within the tap, so a keyboard put away comes back.
      await tapAt(s, field.x + field.w / 2, field.y + field.h / 2);
      assert.equal((await s.evaluate(typingField)).focusedInTap, true);

      // Digits as the keyboard types them, one full-width from a Japanese
      // keyboard's composition.
      await typeOnKeyboard(s, [{ text: '07' }, { compose: '１' }, { unidentified: '3' }]);
      await until(() => text(s, 'CheckWindow/EdtMessage'), (v) => v === '07１3', 3000, 'the typed message');
      await until(() => text(s, 'CheckWindow/LblResult'), (v) => v !== '', 3000, 'the message checked');
    } finally {
      await s.close();
    }
  });
}
