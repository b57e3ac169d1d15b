// Code page 932 through Windows' own conversion, so that Data.txt gets the
// same bytes on every Windows, whatever language it is set to.

#include "platform/codepage/codepage.h"

#include <windows.h>

namespace {

constexpr UINT japaneseCodePage = 932;

} // namespace

QByteArray codePage932Character(QStringView character)
{
    char bytes[8];
    BOOL usedDefault = FALSE;
    const int length = WideCharToMultiByte(
        japaneseCodePage, WC_NO_BEST_FIT_CHARS, reinterpret_cast<const wchar_t *>(character.utf16()),
        static_cast<int>(character.size()), bytes, sizeof bytes, nullptr, &usedDefault);
    if (length <= 0 || usedDefault)
        return {};
    return QByteArray(bytes, length);
}

QString codePage932Text(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return {};
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(japaneseCodePage, 0, bytes.constData(), size, nullptr, 0);
    QString text(length, Qt::Uninitialized);
    MultiByteToWideChar(japaneseCodePage, 0, bytes.constData(), size, reinterpret_cast<wchar_t *>(text.data()), length);
    return text;
}
