#pragma once
#include <string>

#include "QimDrawingLayoutExport.h"
#include "QimViewportTitleType.h"
#include "kest/Math.h"
#include "kest/OwnerPtr.h"

namespace kest {
class IDocument;
class IGraphicsElementShape;
}  // namespace kest

namespace qim {

class ViewportTitle;

// Static services of drawing sheets.
class QIM_DRAWING_LAYOUT_EXPORT DrawingLayoutUtils {
public:
    // The length of a title's box along the sheet's X axis, from its texts as
    // the host measures them; 0.0 without a sheet.
    static double CalculateBoundingBoxLength(std::wstring name, std::wstring ratio, ViewportTitleStyle style,
                                             const ViewportTitle* title);
    // The box of a title hung 1.0 below `insertPoint`, starting at its X.
    static kest::Box3d CalculateBoundingBox(const kest::Vector3d& insertPoint, std::wstring name, std::wstring ratio,
                                            ViewportTitleStyle style, const ViewportTitle* title);

    // The graphics of a title in style 1 and style 3, laid out from the box's minimum point.
    static kest::OwnerPtr<kest::IGraphicsElementShape> CreateTitleGrepStyle1(const kest::IDocument* document,
                                                                             const kest::Box3d& box, std::wstring name,
                                                                             const std::wstring& ratio,
                                                                             const ViewportTitle* title);
    static kest::OwnerPtr<kest::IGraphicsElementShape> CreateTitleGrepStyle3(const kest::IDocument* document,
                                                                             const kest::Box3d& box, std::wstring name,
                                                                             const std::wstring& ratio,
                                                                             const ViewportTitle* title);
};

}  // namespace qim
