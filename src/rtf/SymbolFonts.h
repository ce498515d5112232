#pragma once

namespace plinder::rtf {

// Word's symbol fonts: their bytes are not characters of any code page.
enum class SymbolFont { None, Symbol, Wingdings, Other };

// Which symbol font a font table entry is: by name, or any font of the
// symbol character set (\fcharset2).
SymbolFont SymbolFontOf(const char16_t *name, int length, int charset);

// The character a byte of the font shows, or 0 when it has none in Unicode.
char16_t SymbolCharacter(SymbolFont font, unsigned char byte);

// The byte that shows `c` in the font, or -1.
int SymbolByte(SymbolFont font, char16_t c);

} // namespace plinder::rtf
