// The title's regeneration component with its four calculators, and its
// view-specific shape component.
#include "QimDrawingLayoutComponent.h"

#include "QimDebugWarn.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "qim/CalculatorBase.h"
#include "qim/TextStyle.h"

namespace qim {

// ---- calculators ----------------------------------------------------------------

namespace {

kest::IGenericElement* TargetGenericElement(const kest::ICalculator& calculator) {
    kest::IDocument* document = calculator.GetDocument();
    kest::IElement* element =
        document ? document->GetElement(kest::ElementId(calculator.GetRegenDataId().ObjectId)) : nullptr;
    return kest::ObjectCast<kest::IGenericElement>(element);
}

// The title the calculator's output belongs to, straight through the cast.
ViewportTitle* FindTitle(const kest::ICalculator& calculator) {
    kest::IGenericElement* element = TargetGenericElement(calculator);
    QIM_CHECK_RETURN(element, L"pGenericElement为空", nullptr);
    auto* title = kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空", nullptr);
    return title;
}

// The same, telling a missing external object apart from one of another kind.
ViewportTitle* FindTitleOfExternalObject(const kest::ICalculator& calculator) {
    kest::IGenericElement* element = TargetGenericElement(calculator);
    QIM_CHECK_RETURN(element, L"pGenericElement为空", nullptr);
    kest::IExternalObject* external = element->GetExternalObject();
    QIM_CHECK_RETURN(external, L"pExternalObject为空", nullptr);
    auto* title = kest::ObjectCast<ViewportTitle>(external);
    QIM_CHECK_RETURN(title, L"pTitle为空", nullptr);
    return title;
}

// The sheet view's scale and direction data.
bool ReportSheetView(const ViewportTitle& title, std::vector<kest::RegenDataId>& ids) {
    kest::IDrawingLayout* layout = title.GetDrawingLayout();
    QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", false);
    kest::IModelView* view = layout->GetModelView();
    QIM_CHECK_RETURN(view, L"pModelView为空", false);
    ids.push_back(view->GetViewScaleRdId());
    ids.push_back(view->GetViewDirectionRdId());
    return true;
}

class TitleCalculator : public QimCalculatorBase {
public:
    using QimCalculatorBase::QimCalculatorBase;
    kest::IElement* GetTargetElement() const override {
        kest::IDocument* document = GetDocument();
        return document ? document->GetElement(kest::ElementId(GetRegenDataId().ObjectId)) : nullptr;
    }
};

}  // namespace

// Rebuilds the title's graphics as the element's model shape.
class ViewportTitleGrepCalculator final : public TitleCalculator {
public:
    using TitleCalculator::TitleCalculator;
    std::wstring GetCalculatorName() const override { return L"ViewportTitleGrepCalculator"; }

    void ReportInputDataIds(std::vector<kest::RegenDataId>& ids) const override {
        const ViewportTitle* title = FindTitle(*this);
        if (!title) return;
        kest::IDrawingLayout* layout = title->GetDrawingLayout();
        QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", );
        QIM_CHECK_RETURN(layout->GetModelView(), L"pModelView为空", );
        ids.push_back(title->GetBoundingBoxRdId());
        ReportSheetView(*title, ids);
    }

    void Execute() override {
        ViewportTitle* title = FindTitle(*this);
        if (!title) return;
        kest::OwnerPtr<kest::IGraphicsElementShape> graphics = title->CreateTitleGrep();
        kest::IElementModelShape* modelShape = title->GetOwnerElement()->GetElementModelShape();
        QIM_CHECK_RETURN(modelShape, L"pGenericElementModelShape为空", );
        modelShape->SetGraphicsElementShape(std::move(graphics));
    }
};

// Recomputes the title's box from its viewport and its stored offset.
class ViewportPositionChangedCalculator final : public TitleCalculator {
public:
    using TitleCalculator::TitleCalculator;
    std::wstring GetCalculatorName() const override { return L"ViewportPositionChangedCalculator"; }

    void ReportInputDataIds(std::vector<kest::RegenDataId>& ids) const override {
        const ViewportTitle* title = FindTitle(*this);
        if (!title) return;
        kest::IDrawingViewport* viewport = title->GetViewport();
        QIM_CHECK_RETURN(viewport, L"pViewport为空", );
        kest::IDrawingLayout* layout = title->GetDrawingLayout();
        QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", );
        QIM_CHECK_RETURN(layout->GetModelView(), L"pModelView为空", );
        if (!ReportSheetView(*title, ids)) return;
        ids.push_back(viewport->GetPositionRdId());
        if (const auto* type = kest::ObjectCast<ViewportTitleType>(title->GetTitleType())) {
            ids.push_back(type->GetStyleTypeRdId());
            ids.push_back(type->GetIndexCharSizeRdId());
            ids.push_back(type->GetDistanceBetweenNameLineRdId());
            ids.push_back(type->GetDistanceBetweenLineLineRdId());
            ids.push_back(type->GetDistanceBetweenNameRatioRdId());
        }
        ids.push_back(title->GetNameTextStyleIdRdId());
        ids.push_back(title->GetRatioTextStyleIdRdId());
    }

    void Execute() override {
        ViewportTitle* title = FindTitle(*this);
        if (!title) return;
        kest::IDrawingViewport* viewport = title->GetViewport();
        QIM_CHECK_RETURN(viewport, L"pViewport为空", );
        kest::Vector3d topLeft = viewport->GetLeftDownPoint() - title->GetOffsetFromViewportLeftDownPoint();
        topLeft.SetY(topLeft.Y() + title->GetDefaultBoundingBoxHeight());
        title->SetBoundingBox(DrawingLayoutUtils::CalculateBoundingBox(
            topLeft, title->GetName(), title->GetAssociatedViewRatio(), title->GetStyleType(), title));
    }
};

// Forwards an edit of the name text style to the title's own text-style data.
class ViewportTitleNameTextStyleChangedCalculator final : public TitleCalculator {
public:
    using TitleCalculator::TitleCalculator;
    std::wstring GetCalculatorName() const override { return L"ViewportTitleNameTextStyleChangedCalculator"; }

    void ReportInputDataIds(std::vector<kest::RegenDataId>& ids) const override {
        const ViewportTitle* title = FindTitleOfExternalObject(*this);
        if (!title) return;
        const kest::ElementId styleId = title->GetNameTextStyleId();
        if (styleId == kest::ElementId::InvalidID) return;
        const TextStyle* style = TextStyle::Get(title->GetDocument(), styleId);
        QIM_CHECK_RETURN(style, L"pStyle为空", );
        ids.push_back(style->GetStyleChangeRdId());
    }

    void Execute() override {
        ViewportTitle* title = FindTitleOfExternalObject(*this);
        if (title) title->MarkNameTextStyleIdRdId();
    }
};

// The same for the ratio text style.
class ViewportTitleRatioTextStyleChangedCalculator final : public TitleCalculator {
public:
    using TitleCalculator::TitleCalculator;
    std::wstring GetCalculatorName() const override { return L"ViewportTitleRatioTextStyleChangedCalculator"; }

    void ReportInputDataIds(std::vector<kest::RegenDataId>& ids) const override {
        const ViewportTitle* title = FindTitleOfExternalObject(*this);
        if (!title) return;
        const kest::ElementId styleId = title->GetRatioTextStyleId();
        if (styleId == kest::ElementId::InvalidID) return;
        const TextStyle* style = TextStyle::Get(title->GetDocument(), styleId);
        QIM_CHECK_RETURN(style, L"pStyle为空", );
        ids.push_back(style->GetStyleChangeRdId());
    }

    void Execute() override {
        ViewportTitle* title = FindTitleOfExternalObject(*this);
        if (title) title->MarkRatioTextStyleIdRdId();
    }
};

// ---- regeneration component -------------------------------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, ViewportTitleRegenerationComponent, "D8C91C79 - 9D06 - 49AA - A9EE - ED0EFD6728A6",
                           QIM_TITLE_COMPONENT_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementRegenerationComponent, kest::IElementComponent,
                                    kest::INoElementIdDbObject, kest::IDbObject))

ViewportTitleRegenerationComponent::ViewportTitleRegenerationComponent() { InitializeObject(); }
ViewportTitleRegenerationComponent::ViewportTitleRegenerationComponent(kest::IElement* owner) {
    InitializeObject();
    SetOwnerElement(owner);
}
ViewportTitleRegenerationComponent::~ViewportTitleRegenerationComponent() = default;

bool ViewportTitleRegenerationComponent::AreCalculatorsEnabled() const { return true; }
bool ViewportTitleRegenerationComponent::IsCopiedWithElement() const { return true; }

void ViewportTitleRegenerationComponent::GetCalculators(kest::ICalculatorCollection* calculators) const {
    auto* element = kest::ObjectCast<kest::IGenericElement>(GetOwnerElement());
    QIM_CHECK_RETURN(element, L"pGenericElement为空", );
    kest::IDocument* document = element->GetDocument();
    QIM_CHECK_RETURN(document, L"pDoc为空", );
    auto* title = kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空", );
    if (!calculators) return;
    const kest::IElementModelShape* modelShape = element->GetElementModelShape();
    const kest::RegenDataId graphicsId = modelShape ? modelShape->GetGraphicsElementShapeRdId() : kest::RegenDataId();
    calculators->AddCalculator(kest::OwnerPtr<kest::ICalculator>(new ViewportTitleGrepCalculator(document, graphicsId)),
                               false);
    calculators->AddCalculator(
        kest::OwnerPtr<kest::ICalculator>(new ViewportPositionChangedCalculator(document, title->GetBoundingBoxRdId())),
        false);
    calculators->AddCalculator(kest::OwnerPtr<kest::ICalculator>(new ViewportTitleNameTextStyleChangedCalculator(
                                   document, title->GetNameTextStyleIdRdId())),
                               false);
    calculators->AddCalculator(kest::OwnerPtr<kest::ICalculator>(new ViewportTitleRatioTextStyleChangedCalculator(
                                   document, title->GetRatioTextStyleIdRdId())),
                               false);
}

// ---- view-specific shape component --------------------------------------------------

QIM_PERSISTED_CLASS_DEFINE(qim, ViewportTitleViewSpecificShapeComponent, "39C8A1E8 - 8114 - 458A - 9796 - 255F82C761C8",
                           QIM_TITLE_COMPONENT_PROPERTIES, QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IElementViewSpecificShapeComponent, kest::IElementComponent,
                                    kest::INoElementIdDbObject, kest::IDbObject))

ViewportTitleViewSpecificShapeComponent::ViewportTitleViewSpecificShapeComponent() { InitializeObject(); }
ViewportTitleViewSpecificShapeComponent::~ViewportTitleViewSpecificShapeComponent() = default;

namespace {

ViewportTitle* OwnerTitle(kest::IElement* owner) {
    QIM_CHECK_RETURN(owner, L"pOwnerElement为空", nullptr);
    auto* element = kest::ObjectCast<kest::IGenericElement>(owner);
    QIM_CHECK_RETURN(element, L"pGenericElement为空", nullptr);
    auto* title = kest::ObjectCast<ViewportTitle>(element->GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空", nullptr);
    return title;
}

// The title's sheet view; a title whose viewport or sheet is gone has none.
kest::IModelView* SheetViewOf(const ViewportTitle& title) {
    kest::IDrawingLayout* layout = title.GetDrawingLayout();
    QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", nullptr);
    QIM_CHECK_RETURN(layout->GetModelView(), L"invalid ModelView", nullptr);
    return layout->GetModelView();
}

}  // namespace

bool ViewportTitleViewSpecificShapeComponent::IsVisibleInModelView(const kest::IModelView* modelView) const {
    QIM_CHECK_RETURN(modelView, L"pModelView为空", false);
    const ViewportTitle* title = OwnerTitle(m_owner.Get());
    if (!title) return false;
    const kest::IModelView* sheetView = SheetViewOf(*title);
    if (!sheetView) return false;
    return modelView->GetElementId() == sheetView->GetElementId();
}

kest::OwnerPtr<kest::IGraphicsElementShape> ViewportTitleViewSpecificShapeComponent::CreateViewSpecificElementShape(
    const kest::IModelView* modelView) const {
    QIM_CHECK_RETURN(modelView, L"pModelView为空", nullptr);
    ViewportTitle* title = OwnerTitle(m_owner.Get());
    if (!title) return nullptr;
    kest::IDrawingLayout* layout = title->GetDrawingLayout();
    QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", nullptr);
    const kest::IModelView* sheetView = layout->GetModelView();
    QIM_CHECK_RETURN(sheetView, L"invalid ModelView", nullptr);
    if (modelView->GetViewType() != sheetView->GetViewType()) return nullptr;
    return title->CreateTitleGrep();
}

bool ViewportTitleViewSpecificShapeComponent::IsPickedByViewSpecificShape() const { return false; }
void ViewportTitleViewSpecificShapeComponent::OnViewSpecificShapeInvalidated() {}

}  // namespace qim
