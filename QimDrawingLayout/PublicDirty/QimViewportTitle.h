#pragma once
#include <set>
#include <string>

#include "QimDrawingLayoutExport.h"
#include "QimPersistedClass.h"
#include "kest/ExternalObject.h"
#include "kest/GenericElement.h"
#include "kest/Math.h"

namespace kest {
class IDocument;
class IDrawingLayout;
class IDrawingViewport;
class IGraphicsElementShape;
class IModelView;
}  // namespace kest

namespace qim {

class IViewportTitleType;
class TextStyle;
enum class ViewportTitleStyle : int32_t;

// Horizontal alignment of a title under its viewport.
enum class ViewportTitlePositionType : int32_t {
    Left = 0,
    Center = 1,
    Right = 2,
};

}  // namespace qim

QIM_ENUM_RANGE(qim::ViewportTitlePositionType, Left, Right);

namespace qim {

// What a new title is made from.
struct QIM_DRAWING_LAYOUT_EXPORT ViewportTitleInput {
    ViewportTitleInput();
    ~ViewportTitleInput();  // NOLINT(performance-trivially-destructible): defined in the library

    kest::IDocument* Document;
    kest::ElementCreationOptions CreationOptions;
    kest::ElementId ViewportId;
    void* Reserved;               // not read
    kest::IModelView* ModelView;  // the sheet's own view; the caller sets it
    kest::ElementId NameTextStyleId;
    kest::ElementId RatioTextStyleId;
};

#define QIM_VIEWPORT_TITLE_PROPERTIES(P, C)                                                                        \
    P(C, OWNER, kest::IElement*, pOwnerElement, "kest::IElement*", NONE, NONE, STORE(nullptr))                     \
    P(C, PLAIN, kest::ElementId, ModelViewId, "ElementId", VAL, SET_BOOL, CTOR(kest::ElementId::InvalidID))        \
    P(C, PLAIN, kest::ElementId, ViewportElementId, "ElementId", VAL, SET_BOOL, CTOR(kest::ElementId::InvalidID))  \
    P(C, PLAIN, kest::Vector3d, OffsetFromViewportLeftDownPoint, "kest::Vector3d", REF, SET, NONE)                 \
    P(C, RD, kest::Box3d, BoundingBox, "kest::Box3d", REF, NONE, NONE)                                             \
    P(C, PLAIN, kest::Vector3d, InsertPoint, "kest::Vector3d", REF, NONE, NONE)                                    \
    P(C, PLAIN, std::wstring, Name, "std::wstring", VAL, SET, NONE)                                                \
    P(C, PLAIN, double, TopOffset, "double", VAL, SET, INIT(1.0))                                                  \
    P(C, PLAIN, double, LeftOffset, "double", VAL, SET, INIT(0.0))                                                 \
    P(C, PLAIN, ViewportTitlePositionType, PositionType, "ViewportTitlePositionType", VAL_MUT, SET, NONE)          \
    P(C, PLAIN, kest::ElementId, StyleUpLineElementId, "ElementId", REF, NONE, CTOR(kest::ElementId::InvalidID))   \
    P(C, PLAIN, kest::ElementId, StyleDownLineElementId, "ElementId", REF, NONE, CTOR(kest::ElementId::InvalidID)) \
    P(C, RD, kest::ElementId, NameTextStyleId, "ElementId", REF, SET, CTOR(kest::ElementId::InvalidID))            \
    P(C, RD, kest::ElementId, RatioTextStyleId, "ElementId", REF, SET, CTOR(kest::ElementId::InvalidID))

// The label under a viewport: the shown view's name and its scale as a
// ratio over two rule lines. The external object of a generic element of the
// category BICU_VIEWPORT_TITLE.
class QIM_DRAWING_LAYOUT_EXPORT ViewportTitle : public kest::NdbObjectSchematic, public kest::IExternalObject {
    QIM_PERSISTED_CLASS(ViewportTitle, QIM_VIEWPORT_TITLE_PROPERTIES)

public:
    ViewportTitle();
    ~ViewportTitle() override;

    // Creates a title element under the input's viewport, with its
    // components, placed centred under the viewport; the element owns the
    // result. Null on failure, after a warning.
    static ViewportTitle* Create(ViewportTitleInput& input);

    static kest::UniIdentity GetImplementationUid();

    // Sets the box, marks it and keeps InsertPoint at its minimum point.
    void SetBoundingBox(const kest::Box3d& box);

    // From the title type.
    const IViewportTitleType* GetTitleType() const;
    ViewportTitleStyle GetStyleType();
    double GetIndexCharSize() const;
    double GetDistanceBetweenNameLine() const;
    double GetDistanceBetweenLineLine() const;
    double GetDistanceBetweenNameRatio() const;

    // From the text styles.
    const TextStyle* GetNameTextStyle() const;
    const TextStyle* GetRatioTextStyle() const;
    double GetNameCharSize() const;
    double GetRatioCharSize() const;

    // From the viewport and its sheet.
    kest::IDrawingViewport* GetViewport() const;
    kest::IModelView* GetViewportModelView() const;
    kest::IDrawingLayout* GetDrawingLayout() const;
    kest::IModelView* GetDrawingLayoutModelView() const;
    std::wstring GetAssociatedViewName() const;
    std::wstring GetAssociatedViewRatio() const;

    // Layout.
    double GetDefaultBoundingBoxHeight() const;
    double GetStyle1DefaultBoundingBoxHeight() const;
    double GetStyle3DefaultBoundingBoxHeight() const;
    kest::Vector3d GetGripPointPosition();
    kest::Vector3d GetSnapStartPoint();
    kest::Vector3d GetSnapEndPoint();
    void SetDefaultBoundingBox();
    void UpdateBoundingBoxTopRightPoint();
    // Stores the offset from the viewport's lower-left point from which the
    // box recomputation gives back the current box, whatever TopOffset is.
    void KeepBoxAtItsOffset(const kest::Vector3d& viewportLeftDownPoint);
    kest::OwnerPtr<kest::IGraphicsElementShape> CreateTitleGrep();

    // Persisted-object face.
    kest::NdbObject* GetTopOwnerObject() const override;

    // External-object face.
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>& deletedElementIds) override;
    void ReportParents(kest::IElementParentReporter& reporter) const override;
    bool FinishEditing() override;

private:
    // The new title's values and its place centred under its viewport; false without viewport.
    bool PlaceNewTitle(kest::IDocument* document);
    ViewportTitleStyle ReadStyleType() const;
    kest::IElement* FindElement(const kest::ElementId& id) const;
    const TextStyle* FindTextStyle(const kest::ElementId& id) const;
    // False when reporting must stop.
    bool ReportParameterParents(kest::IElementParentReporter& reporter) const;
};

}  // namespace qim
