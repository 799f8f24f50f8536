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

// The graphics of an element the view shows; a null shape when it has none.
ViewElementGraphics GraphicsOf(const IElement& element, const IModelView& view) {
    ViewElementGraphics graphics{element.GetElementId(), nullptr, false};
    if (const auto* specific = element.GetComponent<IElementViewSpecificShapeComponent>()) {
        graphics.Shape = specific->CreateViewSpecificElementShape(&view);
        graphics.IsViewSpecific = true;
        return graphics;
    }
    const IElementModelShape* modelShape = element.GetElementModelShape();
    const IGraphicsElementShape* shape = modelShape ? modelShape->GetGraphicsElementShape() : nullptr;
    if (shape) graphics.Shape = shape->Clone();
    return graphics;
}

}  // namespace

std::vector<ViewElementGraphics> CollectViewGraphics(const IModelView* modelView) {
    std::vector<ViewElementGraphics> shown;
    IDocument* document = modelView ? modelView->GetDocument() : nullptr;
    if (!document) return shown;
    // The host's document knows what each view may draw; any other is asked element by element.
    const Document* host = AsHostDocument(document);
    const std::vector<IElement*> candidates =
        host ? host->GetDrawCandidates(modelView->GetElementId()) : document->GetAllElements();
    for (const IElement* element : candidates) {
        if (!modelView->IsElementVisible(element, true)) continue;
        ViewElementGraphics graphics = GraphicsOf(*element, *modelView);
        if (graphics.Shape) shown.push_back(std::move(graphics));
    }
    return shown;
}

}  // namespace kest
