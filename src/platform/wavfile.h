#pragma once

#include <QString>

// The check both sound backends make before they open a sound file, so that
// a missing or broken file is reported with the same text on every system.

// Checks that a file is a RIFF/WAVE file with a format and a data chunk. On
// failure gives the media failure text for the case.
bool checkWavFile(const QString &path, QString *failureText);

// The same check as a sound output makes it before opening a file: raises the
// media failure text when the file will not play.
void requireWavFile(const QString &path);

namespace mediatext {
inline const QString fileNotFound
    = QStringLiteral("指定されたファイルが見つかりません。パスとファイル名が正しいか確認してください。");
inline const QString badFile = QStringLiteral(
    "指定されたファイルは、指定された MCI デバイスでは再生できません。ファイルが壊れているか、正しくない形式です。");
inline const QString noDevice = QStringLiteral("このシステムにはサウンド デバイスがありません。");
} // namespace mediatext
