#include "platform/sound/audio.h"

#include "platform/error.h"
#include "platform/sound/wavfile.h"

#include <QApplication>
#include <QDir>

#include <windows.h>

#include <mmsystem.h>

#include <array>

// Sound on Windows through the Media Control Interface (winmm): each cue is
// one MCI device opened on its file, the device chosen by the file's
// extension (waveaudio for .wav), played without waiting and closed when the
// cue is. Wine implements the same calls over the desktop's sound server.

namespace {

// The player's own text for an MCI error number.
QString mciErrorText(MCIERROR error)
{
    std::array<wchar_t, 256> text{};
    if (!mciGetErrorStringW(error, text.data(), static_cast<UINT>(text.size())) || text[0] == 0)
        return QStringLiteral("MCI error %1").arg(error);
    return QString::fromWCharArray(text.data());
}

// Sends one command string; gives its answer, or raises the player's text.
QString mci(const QString &command)
{
    std::array<wchar_t, 128> answer{};
    const std::wstring wide = command.toStdWString();
    const MCIERROR error = mciSendStringW(wide.c_str(), answer.data(), static_cast<UINT>(answer.size()), nullptr);
    if (error != 0)
        raiseError(mciErrorText(error));
    return QString::fromWCharArray(answer.data());
}

class MciAudioClip final : public AudioClip
{
public:
    explicit MciAudioClip(const QString &path) : m_alias(QStringLiteral("norumito_cue%1").arg(++s_opened))
    {
        mci(QStringLiteral("open \"%1\" alias %2").arg(QDir::toNativeSeparators(path), m_alias));
        try {
            mci(QStringLiteral("set %1 time format milliseconds").arg(m_alias));
        } catch (...) {
            close();
            throw;
        }
    }
    ~MciAudioClip() override { close(); }
    MciAudioClip(const MciAudioClip &) = delete;
    MciAudioClip &operator=(const MciAudioClip &) = delete;

    void play() override
    {
        // A cue still playing goes on from where it is; one that played to
        // its end starts again from the beginning.
        if (isPlaying())
            return;
        if (mci(QStringLiteral("status %1 position").arg(m_alias)).toLongLong()
            >= mci(QStringLiteral("status %1 length").arg(m_alias)).toLongLong())
            mci(QStringLiteral("seek %1 to start").arg(m_alias));
        mci(QStringLiteral("play %1").arg(m_alias));
    }

    bool isPlaying() const override
    {
        std::array<wchar_t, 32> mode{};
        const std::wstring command = QStringLiteral("status %1 mode").arg(m_alias).toStdWString();
        return mciSendStringW(command.c_str(), mode.data(), static_cast<UINT>(mode.size()), nullptr) == 0
            && QString::fromWCharArray(mode.data()) == QLatin1String("playing");
    }

private:
    void close()
    {
        const std::wstring command = QStringLiteral("close %1").arg(m_alias).toStdWString();
        mciSendStringW(command.c_str(), nullptr, 0, nullptr);
    }

    static inline int s_opened = 0;
    QString m_alias;
};

class MciAudioOutput final : public AudioOutput
{
public:
    std::unique_ptr<AudioClip> open(const QString &path) override
    {
        requireWavFile(path);
        if (waveOutGetNumDevs() == 0)
            raiseError(errtext::noSoundDevice);
        return std::make_unique<MciAudioClip>(path);
    }
    void beep() override { QApplication::beep(); }
};

} // namespace

std::unique_ptr<AudioOutput> makeSystemAudioOutput()
{
    return std::make_unique<MciAudioOutput>();
}
