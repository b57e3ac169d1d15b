#pragma once

#include <QByteArray>
#include <QString>

// The Japanese Windows code page (932, Shift-JIS) from a table of our own,
// for a system that has neither ICU nor Windows' conversion
// (codepage_table.cpp). The table is made at build time from Python's cp932
// codec (tools/make_cp932_table.py), the same mapping Windows uses; it is
// built on every system, so that its tests run everywhere.

// The bytes of one character, a code point: one byte for ASCII and the
// half-width katakana, two for the rest; empty when code page 932 cannot hold it.
QByteArray cp932Character(char32_t codePoint);

// The text of code page 932 bytes. A byte or pair that stands for nothing
// reads as U+FFFD.
QString cp932Text(const QByteArray &bytes);
