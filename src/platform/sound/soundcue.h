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
