#pragma once

#include "rtf/CharLooks.h"

namespace plinder::rtf {

class Emitter;

// The words that take a run from looking as `from` to looking as `to`.
void WriteCharLooks(Emitter &out, const CharLooks &from, const CharLooks &to);

} // namespace plinder::rtf
