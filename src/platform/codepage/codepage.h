#pragma once

#include <QByteArray>
#include <QString>
#include <QStringView>

// Code page 932, the Japanese Windows code page (Shift-JIS), for a Qt that
// has no converter for it: Windows' own conversion on Windows
// (codepage_windows.cpp, as a Qt without ICU has no Shift-JIS), the table of
// our own elsewhere (codepage_table.cpp: the browser, and a Linux or macOS Qt
// built without ICU). Either way Data.txt gets the same bytes as a Japanese
// Windows writes.

// The bytes of one character (a surrogate pair counts as one), or empty when
// code page 932 cannot hold it.
QByteArray codePage932Character(QStringView character);

// The text of code page 932 bytes.
QString codePage932Text(const QByteArray &bytes);
