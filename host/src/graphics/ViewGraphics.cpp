// The drawing of a view: which elements a view shows and with which graphics.
#include "kest/ViewGraphics.h"

#include "documents/DocumentImpl.h"
#include "foundation/HostClassType.h"
#include "kest/Document.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"

namespace kest {

KEST_DEFINE_INTERFACE(IElementViewSpecificShapeComponent, "kest::IElementViewSpecificShapeComponent", IElementComponent)

ElementId IElementViewSpecificShapeComponent::GetOnlyModelViewId() const { return ElementId::InvalidID; }

namespace {

// Hands the element's graphics in the view to `visit`, if it has any.
void VisitElement(const IElement& element, const IModelView& view, const ViewGraphicsVisitor& visit) {
    if (const auto* specific = element.GetComponent<IElementViewSpecificShapeComponent>()) {
        const OwnerPtr<IGraphicsElementShape> shape = specific->CreateViewSpecificElementShape(&view);
        if (shape) visit(element, *shape, true);
        return;
    }
    const IElementModelShape* modelShape = element.GetElementModelShape();
    const IGraphicsElementShape* shape = modelShape ? modelShape->GetGraphicsElementShape() : nullptr;
    if (shape) visit(element, *shape, false);
}

}  // namespace

void VisitViewGraphics(const IModelView* modelView, const ViewGraphicsVisitor& visit) {
    IDocument* document = modelView ? modelView->GetDocument() : nullptr;
    if (!document) return;
    // The host's document knows what each view may draw; any other is asked element by element.
    const Document* host = AsHostDocument(document);
    const std::vector<IElement*> candidates =
        host ? host->GetDrawCandidates(modelView->GetElementId()) : document->GetAllElements();
    for (const IElement* element : candidates) {
        if (modelView->IsElementVisible(element, true)) VisitElement(*element, *modelView, visit);
    }
}

std::vector<ViewElementGraphics> CollectViewGraphics(const IModelView* modelView) {
    std::vector<ViewElementGraphics> shown;
    VisitViewGraphics(modelView, [&shown](const IElement& element, const IGraphicsElementShape& shape, bool specific) {
        shown.push_back({element.GetElementId(), shape.Clone(), specific});
    });
    return shown;
}

}  // namespace kest
