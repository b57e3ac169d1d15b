#pragma once

#include <QString>

// The failure texts of the sound files, written out in full once for all the
// tests. The tests compare with these and never with the program's own
// constants, so that a changed character or a doubled full stop fails a test.
namespace mediaerror {
// As the sound layer raises them.
inline const QString fileNotFound
    = QStringLiteral("指定されたファイルが見つかりません。パスとファイル名が正しいか確認してください。");
inline const QString badFile = QStringLiteral(
    "指定されたファイルは、指定された MCI デバイスでは再生できません。ファイルが壊れているか、正しくない形式です。");
inline const QString noDevice = QStringLiteral("このシステムにはサウンド デバイスがありません。");
} // namespace mediaerror

// As the pupil sees them in the error box: the box adds "." after any last
// character that sorts above it, "。" included.
namespace errorbox {
inline const QString fileNotFound
    = QStringLiteral("指定されたファイルが見つかりません。パスとファイル名が正しいか確認してください。.");
inline const QString badFile = QStringLiteral(
    "指定されたファイルは、指定された MCI デバイスでは再生できません。ファイルが壊れているか、正しくない形式です。.");
inline const QString noDevice = QStringLiteral("このシステムにはサウンド デバイスがありません。.");
// Playing a sound that is not open.
inline const QString cueNotOpen = QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません.");
} // namespace errorbox
