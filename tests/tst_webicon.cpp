// The page's title bars show the program's icon from pixels made when the
// program is built (tools/web/icon_pixels.py, which reads the icon's pictures
// itself): each size must be its picture as Qt reads it, or a pupil's title
// bar shows a smear or a wrong colour.

#include "shell/start/pageicon.h"

#include <QImage>
#include <QSet>
#include <QtTest>

#include <cstdlib>

class TestWebIcon : public QObject
{
    Q_OBJECT

private slots:
    void sizes();
    void pixels_data();
    void pixels();
};

// The small sizes the title bars draw, each once.
void TestWebIcon::sizes()
{
    QSet<int> sizes;
    for (const PageIconPixels &icon : pageIconPixels)
        sizes.insert(icon.size);
    QCOMPARE(sizes, (QSet<int>{16, 24, 32}));
    QCOMPARE(std::size(pageIconPixels), std::size_t(3));
}

void TestWebIcon::pixels_data()
{
    QTest::addColumn<int>("index");
    for (std::size_t i = 0; i < std::size(pageIconPixels); ++i)
        QTest::addRow("%dx%d", pageIconPixels[i].size, pageIconPixels[i].size) << int(i);
}

// Every pixel as Qt decodes the picture and premultiplies it: the same to
// within one step of a channel (Qt's own conversions round either way).
void TestWebIcon::pixels()
{
    QFETCH(int, index);
    const PageIconPixels &icon = pageIconPixels[index];
    const QString file = QStringLiteral(NORUMITO_ICON_DIR "/%1x%1/org.norumito.Norumito.png").arg(icon.size);
    const QImage picture = QImage(file).convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QVERIFY2(!picture.isNull(), qPrintable(file));
    QCOMPARE(picture.size(), QSize(icon.size, icon.size));
    int seen = 0;
    for (int y = 0; y < icon.size; ++y) {
        for (int x = 0; x < icon.size; ++x) {
            const QRgb want = picture.pixel(x, y);
            const QRgb got = icon.argb[y * icon.size + x];
            const int apart = std::max({std::abs(qAlpha(want) - qAlpha(got)), std::abs(qRed(want) - qRed(got)),
                                        std::abs(qGreen(want) - qGreen(got)), std::abs(qBlue(want) - qBlue(got))});
            if (apart > 1)
                QFAIL(qPrintable(QStringLiteral("pixel (%1, %2): %3, the picture has %4")
                                     .arg(x)
                                     .arg(y)
                                     .arg(got, 8, 16, QLatin1Char('0'))
                                     .arg(want, 8, 16, QLatin1Char('0'))));
            if (qAlpha(want) != 0)
                ++seen;
        }
    }
    // The icon is drawn, not empty.
    QVERIFY(seen > icon.size * icon.size / 4);
}

QTEST_GUILESS_MAIN(TestWebIcon)
#include "tst_webicon.moc"
