// A model view's drawing: a generic element whose model shape holds it, seen
// only in its own view, standing on that view.
#include "kest/ViewContent.h"

#include "documents/ElementComponents.h"
#include "files/HostObjects.h"
#include "foundation/HostClassType.h"
#include "kest/Document.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParentReporter.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "sheets/ViewportMarks.h"

namespace kest {

// Keeps a model view's drawing in a generic element: the element's model shape holds the graphics,
// while its external object holds the id of the view they belong to. Attaching that object to the
// element also gives the element a component that answers visibility from the stored id.
// SetGraphics and Translate change the model shape first and then mark the viewports showing the
// view, so that what they draw can follow. OfView finds a view's contents again among the elements
// that depend on it, by comparing stored ids.
KEST_DEFINE_INTERFACE(IViewContent, "kest::IViewContent", IExternalObject)

namespace {

const UniIdentity& ContentCategory() {
    static const UniIdentity s_uid =
        UniIdentity::Create(GuidUtils::FromString("{3E8A0B52-71C4-4D9F-8B26-5F0C9A1D7E43}"), "BICU_VIEW_CONTENT");
    return s_uid;
}

// An element of another kind, or a generic element with some other external object, gives null,
// and the callers below test for it.
const IViewContent* ContentOf(const IElement* element) {
    const auto* generic = ObjectCast<IGenericElement>(element);
    return generic ? ObjectCast<IViewContent>(generic->GetExternalObject()) : nullptr;
}

// Shows the element's model shape in its content's view and nowhere else.
class ContentViewShape final : public HostComponent<IElementViewSpecificShapeComponent> {
public:
    // Compares element ids, not pointers. A null view, or an owner that carries no content, is
    // answered with false.
    bool IsVisibleInModelView(const IModelView* modelView) const override {
        const IViewContent* content = ContentOf(m_owner);
        return modelView && content && modelView->GetElementId() == content->GetModelViewId();
    }
    OwnerPtr<IGraphicsElementShape> CreateViewSpecificElementShape(const IModelView* modelView) const override {
        const IElementModelShape* model = m_owner ? m_owner->GetElementModelShape() : nullptr;
        const IGraphicsElementShape* shape = model ? model->GetGraphicsElementShape() : nullptr;
        if (!shape || !IsVisibleInModelView(modelView)) return nullptr;
        // The caller owns what it gets, while the model shape keeps its own graphics, hence the
        // clone.
        return shape->Clone();
    }
    bool IsPickedByViewSpecificShape() const override { return false; }
    void OnViewSpecificShapeInvalidated() override {}
    // InvalidID is the answer for an owner that carries no content.
    ElementId GetOnlyModelViewId() const override {
        const IViewContent* content = ContentOf(m_owner);
        return content ? content->GetModelViewId() : ElementId::InvalidID;
    }
};

class ViewContent final : public IViewContent {
public:
    explicit ViewContent(const ElementId& modelViewId) : m_modelViewId(modelViewId) {}

    const char* ObjectKind() const override { return IViewContent::ClassType(); }
    Guid GetClassGuid() const override { return GuidUtils::GetInvalid(); }
    const ISerializationBehavior* GetSerializationBehavior() const override { return nullptr; }
    const ICloneBehavior* GetCloneBehavior() const override { return nullptr; }
    // The element, new or read from a file, is seen through the content's view only.
    bool SetOwnerElement(IElement* owner) override {
        m_owner = owner;
        // A component of this interface that is already on the element stays, whatever its class,
        // so attaching does not replace it.
        if (owner && !owner->GetComponent<IElementViewSpecificShapeComponent>())
            owner->SetComponent(OwnerPtr<IElementViewSpecificShapeComponent>(new ContentViewShape()));
        return true;
    }
    IElement* GetOwnerElement() override { return m_owner; }
    const IElement* GetOwnerElement() const override { return m_owner; }
    void UpdateForWeakParentDeletion(const std::set<ElementId>&) override {}
    // The view is the one parent reported, and as a strong one, which is why
    // UpdateForWeakParentDeletion has nothing to drop.
    void ReportParents(IElementParentReporter& reporter) const override { reporter.ReportStrong(m_modelViewId); }
    bool FinishEditing() override { return true; }

    ElementId GetModelViewId() const override { return m_modelViewId; }
    // Merges the boxes of the shape's direct children. Without a shape or children the box is
    // returned as default-constructed, and ShownExtent merges it with those of the view's other
    // contents.
    Box3d GetExtent() const override {
        Box3d extent;
        const IGraphicsElementShape* shape = Shape();
        if (!shape) return extent;
        for (const IGraphicsNode* child : shape->GetChildren()) extent.MergeBox(child->GetBox());
        return extent;
    }
    // Works through the owner, so the content must be attached to an element first. Without an
    // owner or a model shape the graphics are dropped and no viewport is marked.
    void SetGraphics(OwnerPtr<IGraphicsElementShape> graphics) override {
        IElementModelShape* model = m_owner ? m_owner->GetElementModelShape() : nullptr;
        if (!model) return;
        model->SetGraphicsElementShape(std::move(graphics));
        Redraw();
    }
    void Translate(const Vector3d& offset) override {
        IElementModelShape* model = m_owner ? m_owner->GetElementModelShape() : nullptr;
        // An empty handout stands in for a missing owner or model shape, so the one test below
        // covers these cases too.
        ElementShapeHandout shape = model ? model->EditGraphicsElementShape() : ElementShapeHandout();
        if (!shape) return;
        shape->Translate(offset);
        // The edit handout is let go before the viewports are marked, so that marking comes after
        // the edit has ended.
        shape.Release();
        Redraw();
    }

    static const HostSchema<ViewContent>& Schema() {
        // The view id is the one member described here; the owner pointer is not stored but set
        // through SetOwnerElement.
        static const HostSchema<ViewContent> s_schema =
            HostSchema<ViewContent>(IViewContent::ClassType()).Member("ModelViewId", &ViewContent::m_modelViewId);
        return s_schema;
    }
    // Starts with an invalid view id, which the schema's ModelViewId member can then replace.
    static OwnerPtr<ViewContent> Fresh() { return OwnerPtr<ViewContent>(new ViewContent(ElementId::InvalidID)); }

private:
    const IGraphicsElementShape* Shape() const {
        const IElementModelShape* model = m_owner ? m_owner->GetElementModelShape() : nullptr;
        return model ? model->GetGraphicsElementShape() : nullptr;
    }
    // What a viewport draws of its view follows the view's contents, as it follows its extent.
    void Redraw() const {
        if (m_owner) MarkViewportsShowing(m_owner->GetDocument(), m_modelViewId);
    }

    IElement* m_owner = nullptr;
    ElementId m_modelViewId;
};

const HostObjectRegistration<IExternalObject> s_contentKind(ViewContent::Schema(), &ViewContent::Fresh);

}  // namespace

IViewContent* IViewContent::Create(IDocument* document, const ElementId& modelViewId,
                                   OwnerPtr<IGraphicsElementShape> graphics) {
    // Tested before the element is created, so a null argument or an id that names no model view
    // leaves the document without a stray element.
    if (!document || !graphics || !ObjectCast<IModelView>(document->GetElement(modelViewId))) return nullptr;
    IGenericElement* element = IGenericElement::Create(document, L"视图内容", ContentCategory());
    if (!element) return nullptr;
    auto content = OwnerPtr<ViewContent>(new ViewContent(modelViewId));
    // Taken before ownership moves to the element; the pointer returned to the caller is therefore
    // not an owning one.
    ViewContent* raw = content.get();
    element->SetExternalObject(TransferOwnership<IExternalObject>(std::move(content)));
    // Has to follow SetExternalObject: SetGraphics reaches the model shape through the owner and
    // would return early while there is none.
    raw->SetGraphics(std::move(graphics));
    return raw;
}

std::vector<IViewContent*> IViewContent::OfView(IDocument* document, const ElementId& modelViewId) {
    std::vector<IViewContent*> contents;
    if (!document) return contents;
    for (IElement* element : document->GetElementsDependingOn(modelViewId)) {
        auto* content = const_cast<IViewContent*>(ContentOf(element));
        // Other elements can depend on the view as well, so being content is not enough: the
        // stored id must be this view's.
        if (content && content->GetModelViewId() == modelViewId) contents.push_back(content);
    }
    return contents;
}

}  // namespace kest
