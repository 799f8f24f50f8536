#pragma once
#include <string>

#include "QimDrawingLayoutExport.h"
#include "QimViewportTitleType.h"
#include "kest/ElementId.h"
#include "kest/Math.h"
#include "kest/OwnerPtr.h"

namespace kest {
class IDocument;
class IDrawingViewport;
class IGraphicsElementShape;
class IModelView;
}  // namespace kest

namespace qim {

class TextStyle;
class ViewportTitle;
struct ViewportTitleInput;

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

    // Places the model view on the sheet whose view is `sheetView`, at
    // `position`, with a new code and the viewport's parameters customizer.
    // Sized automatically unless the debug mode "CloseViewPortAutoSize" is on.
    // Null on failure; `errorText` receives the host's reason.
    static kest::IDrawingViewport* CreateViewPort(kest::IModelView* sheetView, kest::ElementId modelViewId,
                                                  const kest::Vector3d& position, std::wstring* errorText);
    // A code no viewport of the sheet uses: "1", else the next free value of
    // the module's viewport-code counter.
    static std::wstring GenViewPortCode(kest::IDocument* document, kest::ElementId sheetViewId);
    // The code that follows the code of the sheet's viewport before its last.
    static std::wstring GetCurDrawingLayoutViewPortCode(const kest::IModelView* sheetView);
    // "A1", "A2", … from the module's sheet-code counter; the arguments are not used.
    static std::wstring GenLayoutCode(kest::IDocument* document, kest::ElementId id);
    // The first of "门窗大样图", "门窗大样图1", … that no detail view is named.
    static std::wstring GenDoorWindowDetailViewName(kest::IDocument* document);

    // The text styles "黑体_6.0_黑" and "黑体_3.0_黑", created on first need.
    static const TextStyle* GetNameDefaultTextStyle(kest::IDocument* document);
    static const TextStyle* GetRatioDefaultTextStyle(kest::IDocument* document);
    // Fills the input's text styles from the title presets, else keeps a valid
    // id already there, else takes the default style.
    static void GetPresetParameters(kest::IDocument* document, ViewportTitleInput& input);
    // Stores the title's text styles as the title presets.
    static void UpdatePresetParameters(kest::IDocument* document, const ViewportTitle* title);
    // The document's first title type, or InvalidID.
    static kest::ElementId GetViewportTitleTypeId(const kest::IDocument* document);
    // The title of the viewport element, or null.
    static ViewportTitle* GetViewportAssociatedTitle(const kest::IDocument* document,
                                                     const kest::ElementId& viewportId);
};

}  // namespace qim
