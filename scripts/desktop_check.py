#!/usr/bin/python3
"""Drives the running program as a screen reader user would, through AT-SPI,
and checks what it reads: the statistics values of the self-study window read
as numbers that agree with the judgement, the titles are their descriptions,
the memorise message reads its text. It also checks that the main window sits
in the middle of the screen with its frame. Started by desktop_check.sh."""

import subprocess
import sys
import time

import pyatspi

TITLE = "ノルミト変換"
WINDOW = "ノルミトの練習（MADE BY ソラネコ塾）"
failures = []


def check(ok, what):
    print(("ok    " if ok else "FAIL  ") + what)
    if not ok:
        failures.append(what)


def wait_for(find, what, seconds=15):
    end = time.time() + seconds
    while time.time() < end:
        found = find()
        if found is not None:
            return found
        time.sleep(0.2)
    print("FAIL  not found: " + what)
    sys.exit(1)


def application():
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == TITLE:
            return app
    return None


def nodes(root):
    out = []

    def walk(node):
        for i in range(node.childCount):
            child = node.getChildAtIndex(i)
            if child is not None:
                out.append(child)
                walk(child)

    walk(root)
    return out


def showing(node):
    return node.getState().contains(pyatspi.STATE_SHOWING)


def window(name):
    def find():
        app = application()
        if app is None:
            return None
        for i in range(app.childCount):
            w = app.getChildAtIndex(i)
            if w is not None and w.name == name and showing(w):
                return w
        return None

    return wait_for(find, "window " + name)


def control(win, role, name):
    for n in nodes(win):
        if n.getRoleName() == role and n.name == name:
            return n
    print("FAIL  no %s named %r" % (role, name))
    sys.exit(1)


def press(win, name):
    control(win, "push button", name).queryAction().doAction(0)
    time.sleep(0.5)


def statistics(win):
    """Each value label with a description (its title): title -> name read."""
    return {n.description: n.name for n in nodes(win) if n.getRoleName() == "label" and n.description}


def x(args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def main_window_centred():
    wid = x(["xdotool", "search", "--onlyvisible", "--name", "MADE BY"]).split()[0]
    info = x(["xwininfo", "-id", wid])
    get = lambda key: int(info.split(key + ":")[1].split()[0])
    left, top, width, height = get("Absolute upper-left X"), get("Absolute upper-left Y"), get("Width"), get("Height")
    extents = x(["xprop", "-id", wid, "_NET_FRAME_EXTENTS"]).split("=")[1]
    fl, fr, ft, fb = (int(v) for v in extents.split(","))
    root = x(["xwininfo", "-root"])
    sw = int(root.split("Width:")[1].split()[0])
    sh = int(root.split("Height:")[1].split()[0])
    cx = (left - fl + left + width + fr) / 2
    cy = (top - ft + top + height + fb) / 2
    check(fl + fr + ft + fb > 0, "the window manager framed the main window (%d, %d, %d, %d)" % (fl, fr, ft, fb))
    check(abs(cx - sw / 2) <= 1 and abs(cy - sh / 2) <= 1,
          "main window with its frame centred: centre %.1f, %.1f on a %dx%d screen" % (cx, cy, sw, sh))


def run():
    main = window(WINDOW)
    main_window_centred()
    press(main, "自習")
    jishu = window(WINDOW)
    titles = ["問 題 数", "正 解 数", "誤 答 数", "正 解 率", "残り時間", "合計時間"]
    values = statistics(jishu)
    check(sorted(values) == sorted(titles), "the six values carry their titles as descriptions: %s" % values)
    check([values.get(t) for t in titles] == ["0"] * 6, "the six values read 0 before the test: %s" % values)

    press(jishu, "リセット")
    press(jishu, "次")
    prompt = [n.name for n in nodes(jishu) if n.getRoleName() == "label" and ">" in n.name]
    check(len(prompt) == 1, "the prompt reads as shown: %s" % prompt)
    left = statistics(jishu).get("残り時間")
    check(left in [str(s) for s in range(1, 8)], "seconds left read as a number: %r" % left)

    # Judge with both lists on "1": mostly a wrong answer, which opens the
    # memorise message; the counts must agree with the mark either way.
    control(jishu, "push button", "判定").queryAction().doAction(0)
    time.sleep(1)
    app = application()
    box = None
    for i in range(app.childCount):
        w = app.getChildAtIndex(i)
        if w is not None and showing(w) and any(n.name == "10秒間覚えてください" for n in nodes(w)):
            box = w
    marks = [n.name for n in nodes(jishu) if n.getRoleName() == "label" and n.name in ("○", "×")]
    check(len(marks) == 1, "the mark reads as shown: %s" % marks)
    values = statistics(jishu)
    expected = {"○": ("1", "1", "0", "100"), "×": ("1", "0", "1", "0")}.get(marks[0] if marks else "", None)
    got = tuple(values.get(t) for t in titles[:4])
    check(got == expected, "counts after the judgement read %s, the mark %s" % (got, marks))
    if marks == ["×"]:
        check(box is not None, "the memorise message reads its text")
        if box is not None:
            check(box.name == TITLE, "the memorise message is named by the program title: %r" % box.name)
            control(box, "push button", "OK").queryAction().doAction(0)
            time.sleep(0.5)
    press(jishu, "終了")
    main = window(WINDOW)
    control(main, "push button", "閉じる(C)").queryAction().doAction(0)


run()
print("%d failure(s)" % len(failures))
sys.exit(1 if failures else 0)
