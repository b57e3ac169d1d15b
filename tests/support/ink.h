#pragma once

// Reading what a control drew: where the ink of a text lies, to tell a text
// drawn whole from one cut at the edge of its box.

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QSize>
#include <QString>

namespace ink {

// The pixels darker than mid grey in `area` of `image`, as the rectangle
// round them; null when there are none.
inline QRect inkIn(const QImage &image, const QRect &area)
{
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(image.pixel(x, y)) < 128)
                found |= QRect(x, y, 1, 1);
    return found;
}

// The ink of `text` drawn whole, black on white, in `font`, on a canvas with
// room for it on every side: its width and height as the font draws it, in
// pixels of a device with `pixelRatio` pixels to the unit (a magnified screen).
inline QRect naturalInk(const QString &text, const QFont &font, qreal pixelRatio = 1)
{
    const QFontMetrics metrics(font);
    const QSize room(metrics.horizontalAdvance(text) + 4 * metrics.height(), 2 * metrics.height());
    QImage canvas(room * pixelRatio, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(pixelRatio);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPoint(2 * metrics.height(), metrics.ascent()), text);
    painter.end();
    return inkIn(canvas, canvas.rect());
}

} // namespace ink
