#pragma once

#include <QString>

// Every text the pupil can see in the program's error box, in one place, with
// when it appears. The code that raises an error takes its text from here.
//
// Texts raised inside a handler reach the box through the guard (guard.h),
// which adds a full stop after any last character that sorts above "."
// (errorBoxText in error.h): "整数のｵｰﾊﾞｰﾌﾛｰ" is shown as "整数のｵｰﾊﾞｰﾌﾛｰ.",
// and a text ending in "。" gets a "." as well.
//
// Two kinds of text come from elsewhere and are not listed: on Windows, a
// failure the Media Control Interface itself reports is shown in its own
// words (platform/sound/audio_windows.cpp), and a fault of the C++ library shows its
// what() text.
namespace errtext {

// --- Arithmetic and ranges (checked.h) ---
// A counter or a position would pass the largest value its variable holds.
inline const QString overflow = QStringLiteral("整数のｵｰﾊﾞｰﾌﾛｰ");
// A value stored or an index used outside its declared range.
inline const QString range = QStringLiteral("範囲ﾁｪｯｸｴﾗｰ");
// The correct-answer rate divided by zero answers (it never is; the check stays).
inline const QString divideByZero = QStringLiteral("0 による除算");

// --- The identity file, Data.txt (logic/identity.cpp) ---
// Reading or writing it failed; identity.cpp maps the system's error number
// to these. 2: no such file.
inline const QString fileNotFound = QStringLiteral("ﾌｧｲﾙが見つかりません");
// 3: the path is no valid file name.
inline const QString badFileName = QStringLiteral("不正なﾌｧｲﾙ名です");
// 5: the file may not be read or written.
inline const QString accessDenied = QStringLiteral("ﾌｧｲﾙへのｱｸｾｽが拒否されました");
// Any other error number, shown in the text.
inline QString ioError(int code)
{
    return QStringLiteral("I/O ｴﾗｰ (%1)").arg(code);
}

// --- The sound cues (platform/sound/: wavfile.cpp, soundcue.cpp and the audio_*.cpp outputs) ---
// A sound file is neither in the working folder nor in the installed data
// folder, or what is there by its name is no regular file (a folder, a named
// pipe, a device).
inline const QString soundFileNotFound
    = QStringLiteral("指定されたファイルが見つかりません。パスとファイル名が正しいか確認してください。");
// A sound file is there but is no WAV file that can be played.
inline const QString soundFileUnplayable = QStringLiteral(
    "指定されたファイルは、指定された MCI デバイスでは再生できません。ファイルが壊れているか、正しくない形式です。");
// The system has no sound output (or it stopped working).
inline const QString noSoundDevice = QStringLiteral("このシステムにはサウンド デバイスがありません。");
// A cue is played whose file could not be opened.
inline const QString cueNotOpen = QStringLiteral("MCI ﾃﾞﾊﾞｲｽがありません");

// --- The windows ---
// The focus is moved to a control that is disabled or hidden (platform/controls.cpp).
inline const QString cannotFocus = QStringLiteral("使用不可または非表示のウィンドウにフォーカスを設定できません");
// A counter label of the self-study window does not hold a whole number
// (windows/U_Jishu.cpp); `labelText` is what it holds.
inline QString notInteger(const QString &labelText)
{
    return QStringLiteral("'%1' は整数ではありません").arg(labelText);
}

// --- Start-up with --user-folder (shell/userfolder.cpp) ---
// The per-user folder cannot be made, or Data.txt cannot be written in it.
// Shown as it stands, at start-up and not through the guard: it is a whole
// sentence of the program's own, already ending in "。".
inline QString userFolderUnusable(const QString &folder)
{
    return QStringLiteral("作業フォルダー %1 を作れないか、書き込めません。"
                          "このままでは登録（Data.txt）が使えません。")
        .arg(folder);
}

// Neither HOME nor an absolute XDG_DATA_HOME is set (Linux): there is no
// login's folder to name, and nothing is made.
inline const QString userFolderWithoutHome = QStringLiteral("HOME も XDG_DATA_HOME も設定されていないため、"
                                                            "作業フォルダーを決められません。"
                                                            "このままでは登録（Data.txt）が使えません。");

// --- The last resort (platform/guard.cpp) ---
// A failure that carries no text at all.
inline const QString unknown = QStringLiteral("不明なエラー");

} // namespace errtext
