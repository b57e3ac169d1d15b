#include "platform/sound/audio.h"

#include "platform/error.h"
#include "platform/errortexts.h"
#include "platform/sound/wavfile.h"

#include <QFile>
#include <QFileInfo>

#include <emscripten.h>

// The browser's sound: Web Audio, through the page's sound script
// (web/sound.js, linked in front of the program as Module.norumitoSound).
// The script holds one decoded buffer for each opened cue and unlocks the
// browser's audio on the pupil's first press, so that a cue a timer starts
// later is heard.

EM_JS(int, norumitoSoundReady, (), { return Module.norumitoSound && Module.norumitoSound.available() ? 1 : 0; });

EM_JS(int, norumitoSoundOpen, (const char *name, const char *bytes, int size),
      { return Module.norumitoSound.open(UTF8ToString(name), HEAPU8.slice(bytes, bytes + size)); });

EM_JS(void, norumitoSoundPlay, (int id), { Module.norumitoSound.play(id); });

EM_JS(int, norumitoSoundPlaying, (int id), { return Module.norumitoSound.isPlaying(id) ? 1 : 0; });

EM_JS(void, norumitoSoundClose, (int id), { Module.norumitoSound.close(id); });

EM_JS(void, norumitoSoundBeep, (), {
    if (Module.norumitoSound)
        Module.norumitoSound.beep();
});

namespace {

class WebAudioClip final : public AudioClip
{
public:
    explicit WebAudioClip(int id) : m_id(id) {}
    ~WebAudioClip() override { norumitoSoundClose(m_id); }
    WebAudioClip(const WebAudioClip &) = delete;
    WebAudioClip &operator=(const WebAudioClip &) = delete;

    // A cue still playing goes on from where it is, as a media player does
    // (the script ignores a play while its cue is heard).
    void play() override { norumitoSoundPlay(m_id); }
    bool isPlaying() const override { return norumitoSoundPlaying(m_id) != 0; }

private:
    int m_id;
};

class WebAudioOutput final : public AudioOutput
{
public:
    std::unique_ptr<AudioClip> open(const QString &path) override
    {
        requireWavFile(path);
        if (!norumitoSoundReady())
            raiseError(errtext::noSoundDevice);
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            raiseError(errtext::soundFileNotFound);
        const QByteArray bytes = file.readAll();
        const QByteArray name = QFileInfo(path).fileName().toUtf8();
        const int id = norumitoSoundOpen(name.constData(), bytes.constData(), static_cast<int>(bytes.size()));
        if (id < 0)
            raiseError(errtext::noSoundDevice);
        return std::make_unique<WebAudioClip>(id);
    }
    void beep() override { norumitoSoundBeep(); }
};

} // namespace

std::unique_ptr<AudioOutput> makeSystemAudioOutput()
{
    return std::make_unique<WebAudioOutput>();
}
