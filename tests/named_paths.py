#!/usr/bin/env python3
"""Every path of the checkout that a document, a comment or a script names
exists: a file moved or renamed leaves no pointer to where it was.

Reads the checkout's text files (the documents, the code and its comments,
the build and the scripts), finds the paths that start at one of the
checkout's top folders (src/platform/sound/audio.h, tests/web/, docs/...),
and the C++ files named from src/ as the code's includes name them
(platform/sound/audio.h), and fails naming each one that is not there, with
the file and line that names it. A path with a star must match at least one
file. Placeholders that stand for any name (NAME, FOLDER, FILE, <version>)
and paths made in a build tree are not paths of the checkout.

Run as: python3 named_paths.py CHECKOUT
"""

import os
import re
import sys
from glob import glob

TOP_FOLDERS = ('src', 'tests', 'tools', 'cmake', 'scripts', 'web', 'data', 'docs', 'assets', r'\.ci')
# Not inside a longer path, a build tree's (build-web/site), a variable's
# (${CMAKE_SOURCE_DIR}/src) or a URL's.
NOT_AFTER = r'(?<![\w./$@{}:-])'
FROM_TOP = re.compile(NOT_AFTER + r'((?:' + '|'.join(TOP_FOLDERS) + r')/[\w.*/-]*[\w/*-])')
# The code names its headers from src/: "platform/sound/audio.h".
FROM_SRC = re.compile(NOT_AFTER + r'((?:platform|logic|windows|shell)/[\w/]+\.(?:h|cpp))\b')
# A word in capitals stands for any name: tests/web/NAME.test.mjs, src/FOLDER.
PLACEHOLDER = re.compile(r'(?:^|[/._-])[A-Z]{3,}(?:$|[/._-])')

TEXT_SUFFIXES = ('.md', '.cpp', '.h', '.cmake', '.txt', '.sh', '.py', '.mjs', '.js', '.json', '.html',
                 '.css', '.in', '.xml', '.webmanifest', '.1', '.desktop', '.template')
TEXT_NAMES = ('run', 'changelog', 'copyright', '.clang-format', '.gitignore')
# Made by the build or by npm, or kept as they came: not the project's text.
SKIP_FOLDERS = ('.git', 'node_modules', 'vendor')


def text_files(root):
    for folder, folders, files in os.walk(root):
        folders[:] = [f for f in folders
                      if f not in SKIP_FOLDERS and not f.startswith('build')]
        for name in files:
            if name.endswith(TEXT_SUFFIXES) or name in TEXT_NAMES:
                yield os.path.join(folder, name)


def exists(root, path):
    if '*' in path:
        return bool(glob(os.path.join(root, path)))
    return os.path.exists(os.path.join(root, path))


def main():
    root = os.path.abspath(sys.argv[1])
    checked = 0
    faults = []
    for file in sorted(text_files(root)):
        where = os.path.relpath(file, root)
        try:
            with open(file, encoding='utf-8') as f:
                lines = f.readlines()
        except UnicodeDecodeError:
            continue
        for number, line in enumerate(lines, 1):
            found = [(m, m.group(1)) for m in FROM_TOP.finditer(line)]
            found += [(m, 'src/' + m.group(1)) for m in FROM_SRC.finditer(line)]
            for match, path in found:
                # Cut short by a variable or a placeholder in angle brackets:
                # scripts/qt_$name.sh, norumito-<version>.
                if line[match.end():match.end() + 1] in ('$', '{', '<'):
                    continue
                if PLACEHOLDER.search(match.group(1)) or 'node_modules' in path:
                    continue
                checked += 1
                if not exists(root, path):
                    faults.append(f'  {where}:{number}: {path}')
    if checked == 0:
        print(f'no named paths found under {root}')
        return 1
    if faults:
        print('paths named that are not in the checkout:')
        print('\n'.join(faults))
        return 1
    print(f'{checked} named paths, every one in the checkout')
    return 0


if __name__ == '__main__':
    sys.exit(main())
