#pragma once

#include <QByteArray>
#include <QImage>
#include <QSizeF>

namespace plinder::rtf {

// The image of a kept {\pict} group: PNG and JPEG pictures show, others
// give a null image.
QImage PictureImage(const QByteArray &rtf);

// The size the picture shows at, in points: its goal size, scaled.
QSizeF PictureSize(const QByteArray &rtf, QSize pixels);

} // namespace plinder::rtf
