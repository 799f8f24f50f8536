#pragma once
#include "kest/KestApi.h"
#include "kest/Math.h"

namespace kest {
class IGraphicsRichText;
}

namespace qim {

class TextStyle;

class KEST_API RichTextUtils {
public:
    // Lays the rich text along `direction` facing `normal` and, with a style,
    // gives it the style's font and width factor and the height the style's
    // character size takes in a view of `viewScale` (size / scale; the size
    // itself for a scale that is not positive and finite). False, with only
    // the directions set, without a style; false for a null text.
    static bool SetRichTextStyleData(kest::IGraphicsRichText* richText, const TextStyle* style,
                                     const kest::Vector3d& direction, const kest::Vector3d& normal, double viewScale);
    // The height of the box of a one-line text of that drawing height: in
    // this host a text is exactly as high as its drawing height.
    static double DrawingTextHeightToRealHeight(double drawingTextHeight);
};

}  // namespace qim
