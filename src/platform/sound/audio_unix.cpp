// Sound on Linux and macOS through Qt Multimedia: each cue is one
// QSoundEffect on its file, checked first like every cue (wavfile.h).

#include "platform/sound/audio.h"

#include "platform/error.h"
#include "platform/sound/wavfile.h"

#include <QApplication>
#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace {

class QtAudioClip final : public AudioClip
{
public:
    explicit QtAudioClip(const QString &path) { m_effect.setSource(QUrl::fromLocalFile(path)); }
    void play() override
    {
        // A cue still playing goes on from where it is, as a media player does.
        if (!m_effect.isPlaying())
            m_effect.play();
    }
    bool isPlaying() const override { return m_effect.isPlaying(); }

private:
    QSoundEffect m_effect;
};

class QtAudioOutput final : public AudioOutput
{
public:
    std::unique_ptr<AudioClip> open(const QString &path) override
    {
        requireWavFile(path);
        if (QMediaDevices::defaultAudioOutput().isNull())
            raiseError(errtext::noSoundDevice);
        return std::make_unique<QtAudioClip>(path);
    }
    void beep() override { QApplication::beep(); }
};

} // namespace

std::unique_ptr<AudioOutput> makeSystemAudioOutput()
{
    return std::make_unique<QtAudioOutput>();
}
