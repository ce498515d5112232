#pragma once

#include <QTextFormat>

namespace plinder::rtf {

// bool on a character format: double-byte text (\dbch) whose font families
// are its East Asian font, the one it shows in, then its own Latin font.
// Readers take a font chosen after \dbch for the East Asian one only, so the
// writer gives both (\loch\f \dbch\f) where a run has both.
constexpr int DoubleByteRun = QTextFormat::UserProperty + 0x5B80;

} // namespace plinder::rtf
