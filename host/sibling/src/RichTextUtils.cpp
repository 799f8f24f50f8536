/*
 * Applies a text style's font, width factor and scaled height to a rich text, along with its
 * direction and normal.
 */
#include "qim/RichTextUtils.h"

#include <cmath>

#include "kest/GraphicsText.h"
#include "qim/TextStyle.h"

namespace qim {

bool RichTextUtils::SetRichTextStyleData(kest::IGraphicsRichText* richText, const TextStyle* style,
                                         const kest::Vector3d& direction, const kest::Vector3d& normal,
                                         double viewScale) {
    if (!richText) return false;
    richText->SetDirectionAndNormal(direction, normal);
    // Direction and normal are already set when a missing style gives false.
    if (!style) return false;
    const bool usableScale = std::isfinite(viewScale) && viewScale > 0.0;
    richText->SetFont(style->GetFont());
    richText->SetWidthFactor(style->GetWidthFactor());
    // Size 3 at scale 0.5 gives height 6; an unusable scale leaves 3.
    richText->SetTextHeight(usableScale ? style->GetCharSize() / viewScale : style->GetCharSize());
    return true;
}

double RichTextUtils::DrawingTextHeightToRealHeight(double drawingTextHeight) { return drawingTextHeight; }

}  // namespace qim
