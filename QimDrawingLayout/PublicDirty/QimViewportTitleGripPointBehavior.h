/*
 * Declares the behaviour object behind a title's shape handle: a persisted class that keeps just a
 * document pointer and the id of the handle it serves. The handle interface asks it for its model
 * view, its parents, its calculators and its graphics, and tells it when to update its position. A
 * private lookup gives the handle itself for these answers, so document and handle id both have to
 * be set before they can mean anything.
 */
#pragma once
#include "QimDrawingLayoutExport.h"
#include "QimPersistedClass.h"
#include "kest/ElementShapeHandle.h"

namespace qim {

// A default-built behaviour starts with a null document and an invalid handle id. The class
// declares the accessors of both by hand.
#define QIM_VIEWPORT_TITLE_GRIP_POINT_BEHAVIOR_PROPERTIES(P, C)                            \
    P(C, PLAIN, kest::IDocument*, Document, "kest::IDocument*", NONE, NONE, INIT(nullptr)) \
    P(C, PLAIN, kest::ElementId, ElementShapeHandleId, "ElementId", NONE, NONE, INIT(kest::ElementId::InvalidID))

// The grip handle of a title in its sheet view: draws the title's outline and
// moves nothing itself.
class QIM_DRAWING_LAYOUT_EXPORT ViewportTitleGripPointBehavior : public kest::NdbObjectSchematic,
                                                                 public kest::IElementShapeHandleBehavior {
    QIM_PERSISTED_CLASS(ViewportTitleGripPointBehavior, QIM_VIEWPORT_TITLE_GRIP_POINT_BEHAVIOR_PROPERTIES)

public:
    explicit ViewportTitleGripPointBehavior(kest::IDocument* document);
    ViewportTitleGripPointBehavior();
    // Copies come from this constructor alone; assignment is deleted, so an existing behaviour
    // cannot be overwritten with another's document and handle id.
    ViewportTitleGripPointBehavior(const ViewportTitleGripPointBehavior& other);
    ViewportTitleGripPointBehavior& operator=(const ViewportTitleGripPointBehavior&) = delete;
    ~ViewportTitleGripPointBehavior() override;

    void SetDocument(kest::IDocument* document);
    kest::IDocument* GetDocument() const override;
    kest::ElementId GetElementShapeHandleId() const override;
    bool SetElementShapeHandleId(const kest::ElementId& id) override;
    kest::ElementId GetModelViewId() const override;
    bool Translate(const kest::IElementMoveContext& context) override;
    void GetCalculators(kest::ICalculatorCollection* calculators) const override;
    void ReportParents(kest::IElementParentReporter& reporter) const override;
    void UpdatePosition() override;
    void UpdatePositionIndexInMasterElement() override;
    void GetNearestPoint(kest::Vector3d& point) const override;
    kest::OwnerPtr<kest::IGraphicsElementShape> CreateGrahicsElementShapeInModelView(
        const kest::IModelView* modelView) override;
    bool FinishEditing() override;
    bool GetHandleCommandString(const kest::IObject* pickedObject, std::wstring& command,
                                kest::CommandParameters& parameters) const override;

private:
    kest::IElementShapeHandle* GetElementShapeHandle() const;
};

}  // namespace qim
