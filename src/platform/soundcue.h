#pragma once

#include "platform/services.h"

#include <memory>

// A sound cue: one WAV file, looked up in the working directory and then in the
// installed data folder (Services::soundPath), opened, played without waiting,
// and closed.
class SoundCue
{
public:
    explicit SoundCue(Services &services) : m_services(services) {}
    // Opening a cue that is already open closes it first. Raises the media
    // failure text when the file cannot be opened.
    void open(const QString &fileName);
    // Closing a cue that is not open does nothing.
    void close() { m_clip.reset(); }
    // Playing a cue that is not open raises "MCI ﾃﾞﾊﾞｲｽがありません".
    void play();

private:
    Services &m_services;
    std::unique_ptr<AudioClip> m_clip;
};

// Checks that a file is a RIFF/WAVE file with a format and a data chunk. On
// failure gives the media failure text for the case.
bool checkWavFile(const QString &path, QString *failureText);

namespace mediatext {
inline const QString fileNotFound
    = QStringLiteral("指定されたファイルが見つかりません。パスとファイル名が正しいか確認してください。");
inline const QString badFile = QStringLiteral(
    "指定されたファイルは、指定された MCI デバイスでは再生できません。ファイルが壊れているか、正しくない形式です。");
inline const QString noDevice = QStringLiteral("このシステムにはサウンド デバイスがありません。");
} // namespace mediatext
