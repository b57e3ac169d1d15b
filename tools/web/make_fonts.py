#!/usr/bin/env python3
"""Cuts the fonts the browser build ships down to the characters it shows.

A browser gives the program no system fonts, so the page carries the
look-alikes the desktop chooses for the layouts' fonts (IPA P Gothic, IPA
Gothic, Liberation Serif Bold Italic). Whole, the two Gothic fonts are 12 MB;
the program shows a few hundred characters: every character of its own
texts (the string literals of src/), printable ASCII (what a pupil types in
the letter prompt), and Qt's Japanese texts of the boxes and of the input
field's menu (from Qt's translation file).

usage: make_fonts.py OUTDIR QM_FILE SRC_DIR[:SRC_DIR...] FONT...
Writes OUTDIR/<font file name> for each FONT, and OUTDIR/characters.txt.
"""
import os
import re
import struct
import sys

from fontTools import subset

# The contexts of Qt's translation whose texts the program's boxes can show:
# the buttons (OK, キャンセル), the input field's and text's menus.
QT_CONTEXTS = {"QPlatformTheme", "QDialogButtonBox", "QMessageBox", "QInputDialog",
               "QLineEdit", "QWidgetTextControl", "QShortcut", "QAbstractSpinBox"}

LITERAL = re.compile(r'(?:u8?|U|L)?"((?:[^"\\\n]|\\.)*)"')


def qm_translations(path):
    """(context, translation) of every message of a Qt .qm file."""
    data = open(path, "rb").read()
    pos = 16  # the magic number
    messages = b""
    while pos + 5 <= len(data):
        tag = data[pos]
        length = struct.unpack(">I", data[pos + 1:pos + 5])[0]
        if tag == 0x69:
            messages = data[pos + 5:pos + 5 + length]
        pos += 5 + length
    out = []
    pos = 0
    context, translations = "", []
    while pos < len(messages):
        tag = messages[pos]
        pos += 1
        if tag == 1:  # end of a message
            out.extend((context, t) for t in translations)
            context, translations = "", []
            continue
        if tag in (2, 3, 4, 6, 7, 8):
            length = struct.unpack(">I", messages[pos:pos + 4])[0]
            pos += 4
            if length == 0xFFFFFFFF:
                continue
            chunk = messages[pos:pos + length]
            pos += length
            if tag == 3:
                translations.append(chunk.decode("utf-16-be", "replace"))
            elif tag == 7:
                context = chunk.decode("utf-8", "replace")
            continue
        if tag in (5, 9):  # obsolete, without a payload
            continue
        raise ValueError("unknown record %d in %s" % (tag, path))
    return out


def program_characters(src_dir):
    chars = set()
    for root, _dirs, files in os.walk(src_dir):
        for name in files:
            if not name.endswith((".cpp", ".h")):
                continue
            text = open(os.path.join(root, name), encoding="utf-8").read()
            for literal in LITERAL.findall(text):
                chars.update(literal)
    return chars


def main():
    outdir, qm, src_dir, fonts = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    chars = set()
    for folder in src_dir.split(os.pathsep):
        chars.update(program_characters(folder))
    chars.update(chr(c) for c in range(0x20, 0x7F))
    for context, translation in qm_translations(qm):
        if context in QT_CONTEXTS:
            chars.update(translation)
    chars = sorted(c for c in chars if ord(c) >= 0x20)
    os.makedirs(outdir, exist_ok=True)
    with open(os.path.join(outdir, "characters.txt"), "w", encoding="utf-8") as f:
        f.write("".join(chars))
    for font in fonts:
        options = subset.Options()
        options.name_IDs = ["*"]  # the family names Qt looks the fonts up by
        options.name_languages = ["*"]
        options.notdef_outline = True
        options.layout_features = ["*"]
        options.hinting = True
        f = subset.load_font(font, options)
        s = subset.Subsetter(options)
        s.populate(unicodes=[ord(c) for c in chars])
        s.subset(f)
        subset.save_font(f, os.path.join(outdir, os.path.basename(font)), options)


if __name__ == "__main__":
    main()
