#include "platform/sound/wavfile.h"

#include "platform/error.h"
#include "platform/errortexts.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

bool checkWavFile(const QString &path, QString *failureText)
{
    auto fail = [failureText](const QString &text) {
        if (failureText)
            *failureText = text;
        return false;
    };
    // Only a regular file (or a link to one) is opened. Anything else by that
    // name is no sound file, as a folder is not: a named pipe would hold the
    // open until some other program wrote into it, and a device may never
    // end. The name is looked at without opening it.
    const QFileInfo info(path);
    if (!info.isFile())
        return fail(errtext::soundFileNotFound);
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(errtext::soundFileUnplayable);
    const QByteArray head = file.read(12);
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return fail(errtext::soundFileUnplayable);
    bool haveFormat = false;
    for (;;) {
        const QByteArray chunk = file.read(8);
        if (chunk.size() < 8)
            return fail(errtext::soundFileUnplayable);
        const quint32 size = qFromLittleEndian<quint32>(chunk.constData() + 4);
        const QByteArray id = chunk.left(4);
        if (id == "fmt ") {
            if (size < 16)
                return fail(errtext::soundFileUnplayable);
            const QByteArray fmt = file.read(size);
            if (fmt.size() < 16)
                return fail(errtext::soundFileUnplayable);
            const quint16 channels = qFromLittleEndian<quint16>(fmt.constData() + 2);
            const quint32 rate = qFromLittleEndian<quint32>(fmt.constData() + 4);
            const quint16 bits = qFromLittleEndian<quint16>(fmt.constData() + 14);
            if (channels == 0 || rate == 0 || bits == 0)
                return fail(errtext::soundFileUnplayable);
            haveFormat = true;
            if (size % 2 == 1)
                file.read(1);
        } else if (id == "data") {
            return haveFormat ? true : fail(errtext::soundFileUnplayable);
        } else if (!file.seek(file.pos() + size + (size % 2))) {
            return fail(errtext::soundFileUnplayable);
        }
    }
}

void requireWavFile(const QString &path)
{
    QString failure;
    if (!checkWavFile(path, &failure))
        raiseError(failure);
}
