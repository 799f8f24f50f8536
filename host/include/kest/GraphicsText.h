#pragma once
#include <string>

#include "kest/GraphicsNode.h"
#include "kest/KestApi.h"
#include "kest/Math.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IDocument;

// The host's text metric, the one measure of every text it draws. A text
// `height` high spans the ascent and descent of the font the host draws it
// with, and its characters advance as that font's file says, times the width
// factor. Font names are those of the document: an installed family draws
// with itself, any other name (黑体, SimHei, none) with WenQuanYi Zen Hei. Without
// any font file the fixed metric stands in: half the height for a narrow
// character, the full height for a wide one.
class KEST_API TextMetric {
public:
    static bool IsWideCharacter(wchar_t c);
    static double CharacterAdvance(wchar_t c, double height, double widthFactor, const std::wstring& font = {});
    static double TextWidth(const std::wstring& text, double height, double widthFactor, const std::wstring& font = {});

    // How a text of a font is drawn so that it fills its measured box.
    struct Drawing {
        std::string Family;            // the family measured; empty for the fixed metric
        std::string File;              // that family's font file; empty for the fixed metric
        double FontSizePerHeight = 1;  // the font size of a text 1 high
        double AscentPerHeight = 0.8;  // the baseline's depth below the box's top, per height
    };
    static Drawing DrawingOf(const std::wstring& font);
};

// Which point of a text's box its position is.
enum class AnchorAlignmentType : int32_t {
    LeftBottom = 0,
    LeftMiddle = 1,
    LeftTop = 2,
    Center = 3,
    CenterBottom = 4,
    CenterTop = 5,
    RightBottom = 6,
    RightMiddle = 7,
    RightTop = 8,
};

// A single-line text node with one font and height.
class KEST_API IGraphicsText : public IGraphicsNode {
public:
    ~IGraphicsText() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // The text runs along `direction` in the plane whose normal is `normal`;
    // its box is placed by `anchor` at `position`. `widthFactor` scales the advances.
    static OwnerPtr<IGraphicsText> Create(const std::wstring& font, const Vector3d& position, const Vector3d& direction,
                                          const Vector3d& normal, float height, const std::wstring& content,
                                          AnchorAlignmentType anchor, float widthFactor);

    virtual const std::wstring& GetContent() const = 0;
    virtual const std::wstring& GetFont() const = 0;
    virtual Vector3d GetPosition() const = 0;
    virtual float GetHeight() const = 0;
    virtual AnchorAlignmentType GetAnchor() const = 0;
    // Two drawing settings of the host (font flags and draw priority); 0 for a new text.
    virtual int GetFontFlags() const = 0;
    virtual void SetFontFlags(int flags) = 0;
    virtual int GetDrawPriority() const = 0;
    virtual void SetDrawPriority(int priority) = 0;
};

// A styled text node. Its position is the top-left corner of its box: the
// text runs along its direction from there and hangs its real height down,
// the font's ascent and descent filling that height.
// A new rich text is 2.5 high in the default font, along X, facing +Z.
class KEST_API IGraphicsRichText : public IGraphicsNode {
public:
    ~IGraphicsRichText() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // `widthRatio` scales the advances; `lineSpacing`, `isVertical` and
    // `isMirrored` are kept for drawing. Null without a document.
    static OwnerPtr<IGraphicsRichText> Create(IDocument* document, const std::wstring& text, const Vector3d& position,
                                              double widthRatio, double lineSpacing, bool isVertical, bool isMirrored);

    virtual const std::wstring& GetText() const = 0;
    virtual Vector3d GetPosition() const = 0;
    virtual void SetPosition(const Vector3d& position) = 0;
    // The drawing text height (see qim::RichTextUtils::DrawingTextHeightToRealHeight).
    virtual double GetTextHeight() const = 0;
    virtual void SetTextHeight(double height) = 0;
    virtual const std::wstring& GetFont() const = 0;
    virtual void SetFont(const std::wstring& font) = 0;
    virtual double GetWidthFactor() const = 0;
    virtual void SetWidthFactor(double factor) = 0;
    virtual Vector3d GetDirection() const = 0;
    virtual Vector3d GetNormal() const = 0;
    // Both unit vectors at right angles; the text's up is normal × direction.
    virtual void SetDirectionAndNormal(const Vector3d& direction, const Vector3d& normal) = 0;
};

}  // namespace kest
