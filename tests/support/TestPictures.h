#pragma once

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace plinder::test {

// A valid progressive grey JPEG of width x height pixels, all one grey, sent
// in 1 + 63 * acBits scans: the DC coefficients in one, then each AC
// coefficient on its own, bit by bit (acBits from 1 to 14). Each scan is a
// few bytes, yet a decoder walks every block of the picture for each.
QByteArray ManyScanJpeg(int width, int height, int acBits);

// A picture as an RTF {\pict} group, its bytes in hex; `words` go after
// the blip kind (goal size, scale).
QByteArray PictGroup(const char *blip, const QByteArray &bytes, const QByteArray &words = {});

// A picture of width x height pixels of one colour, as PNG bytes; `format`
// is the QImage::Format its pixels are made in (one bit a pixel is cheap).
QByteArray PngOf(int width, int height, int format);

// "WxH px, wxh pt" for each picture that shows (its decoded pixels, its drawn
// size), "not shown WxH, wxh pt" for one past the picture bounds, "kept" for
// any other object character; joined by "; ".
QString describePictures(const QTextDocument &document);

} // namespace plinder::test
