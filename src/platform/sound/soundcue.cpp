/*
 * Keeps one clip at a time and plays it; a failed open leaves none.
 */
#include "platform/sound/soundcue.h"

#include "platform/error.h"

void SoundCue::open(const QString &fileName)
{
    close();
    m_clip = m_services.audio->open(m_services.soundPath(fileName));
}

void SoundCue::play()
{
    if (!m_clip)
        raiseError(errtext::cueNotOpen);
    m_clip->play();
}
