#pragma once
#include <string>

namespace kest {

// A font file as the host measures and draws texts with it. Lengths are in
// text heights: a text's height spans the font's ascent and descent, so the
// whole glyph box of a line lies inside the text's box.
class FontFace {
public:
    // The face the host draws a document's font name with: the installed
    // family of that name, else the default CJK family. Null when neither has
    // a file; faces live as long as the process.
    static const FontFace* For(const std::wstring& font);

    virtual ~FontFace() = default;
    // The family name a viewer finds the same file by.
    virtual const std::string& Family() const = 0;
    // The font file, for drawings that embed it.
    virtual const std::string& File() const = 0;
    // Font size and depth of the baseline below the box's top, per text height.
    virtual double FontSizePerHeight() const = 0;
    virtual double AscentPerHeight() const = 0;
    // The sum of the characters' advances; a character the font lacks
    // advances `fallback(c)`. Thread-safe; advances are cached.
    virtual double Advance(const std::wstring& text, double (*fallback)(wchar_t)) const = 0;
};

}  // namespace kest
