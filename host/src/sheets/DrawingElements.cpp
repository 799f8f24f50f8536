// Annotation on views and sheets: annotation texts, drawn lines, pure
// graphics elements and the sheet's annotation text object.
#include "kest/DrawingElements.h"

#include "documents/ElementImpl.h"
#include "files/ElementKinds.h"
#include "files/HostObjects.h"
#include "foundation/HostClassType.h"
#include "kest/Curve3d.h"
#include "kest/ElementModelShape.h"
#include "kest/GraphicsNode.h"

namespace kest {

KEST_DEFINE_INTERFACE(IAnnotationText, "kest::IAnnotationText", IElement)
KEST_DEFINE_INTERFACE(IDrawingLine, "kest::IDrawingLine", IElement)
KEST_DEFINE_INTERFACE(IPureGraphicsElement, "kest::IPureGraphicsElement", IElement)
KEST_DEFINE_INTERFACE(IDrawingAnnotationText, "kest::IDrawingAnnotationText", IExternalObject)

namespace {

// Gives the element an id from the document, hands it over and returns a borrowed pointer of the
// concrete type. Callers can then fill in fields that the public interface has no setter for. A
// null document gives null, and callers must also expect null from the document.
template <class Element>
Element* AddNew(IDocument* document) {
    if (!document) return nullptr;
    auto element = OwnerPtr<Element>(new Element(document, document->AllocateElementId()));
    // The document takes ownership here, so the pointer is rewrapped as one to IElement. The cast
    // back is unchecked: it relies on AddElement answering with the very element it was given, or
    // null.
    return static_cast<Element*>(static_cast<IElement*>(document->AddElement(OwnerPtr<IElement>(element.release()))));
}

class AnnotationText final : public ElementImpl<IAnnotationText> {
public:
    using ElementImpl::ElementImpl;
    static const HostSchema<AnnotationText>& Schema() {
        using A = AnnotationText;
        // Built on the first call and then shared by saving, loading and the registration below.
        // The quoted names label the stored values, so they must stay the same for existing files
        // to be read.
        static const HostSchema<A> s_schema = HostSchema<A>(IAnnotationText::ClassType())
                                                  .Include(BasicElementData())
                                                  .Member("Text", &A::m_text)
                                                  .Member("Position", &A::m_position);
        return s_schema;
    }
    void SaveHostData(NdbObjectMemoryModelGroupNode& values) const override { Schema().Save(*this, values); }
    void LoadHostData(const NdbObjectMemoryModelGroupNode& values) override { Schema().Load(*this, values); }

    const std::wstring& GetText() const override { return m_text; }
    // Records the change, unlike Place, which Create calls just after the element has been added.
    void SetText(const std::wstring& text) override {
        m_text = text;
        RecordChange();
    }
    Vector3d GetPosition() const override { return m_position; }
    void Place(const std::wstring& text, const Vector3d& position) {
        m_text = text;
        m_position = position;
    }

private:
    std::wstring m_text;
    Vector3d m_position;
};

class DrawingLine final : public ElementImpl<IDrawingLine> {
public:
    using ElementImpl::ElementImpl;
    static const HostSchema<DrawingLine>& Schema() {
        using L = DrawingLine;
        // Adds the two end points to the basic element data. The shape that Draw builds is not a
        // member here, and loading through this schema does not call Draw.
        static const HostSchema<L> s_schema = HostSchema<L>(IDrawingLine::ClassType())
                                                  .Include(BasicElementData())
                                                  .Member("StartPoint", &L::m_start)
                                                  .Member("EndPoint", &L::m_end);
        return s_schema;
    }
    void SaveHostData(NdbObjectMemoryModelGroupNode& values) const override { Schema().Save(*this, values); }
    void LoadHostData(const NdbObjectMemoryModelGroupNode& values) override { Schema().Load(*this, values); }

    Vector3d GetStartPoint() const override { return m_start; }
    Vector3d GetEndPoint() const override { return m_end; }
    // The points, and the line as the model shape.
    void Draw(const Vector3d& start, const Vector3d& end) {
        m_start = start;
        m_end = end;
        // The curve node is made from a borrowed pointer while this local keeps the line, so the
        // line's box can still be read further down.
        OwnerPtr<ILine3d> line = ILine3d::Create(start, end);
        OwnerPtr<IGraphicsElementShape> shape = IGraphicsElementShape::Create(0);
        shape->AddChild(TransferOwnership<IGraphicsNode>(IGraphicsCurve3d::Create(line.get())));
        // The line is the shape's single child, so its box is the whole shape's box. A second
        // child would need a wider one.
        shape->SetBox(line->GetBox());
        // Comes last because the move leaves the local shape empty.
        GetElementModelShape()->SetGraphicsElementShape(std::move(shape));
    }

private:
    Vector3d m_start;
    Vector3d m_end;
};

// Has no fields of its own, so there is no schema and no data registration for it below. What it
// shows is the shape that Create puts into its element model shape.
class PureGraphicsElement final : public ElementImpl<IPureGraphicsElement> {
public:
    using ElementImpl::ElementImpl;
};

// An external object rather than an element: it has no id and is reached through the element that
// owns it. Text and position have no setters, so they come from the constructor or are filled in
// through the schema.
class DrawingAnnotationText final : public IDrawingAnnotationText {
public:
    DrawingAnnotationText(std::wstring text, const Vector3d& position)
        : m_text(std::move(text)), m_position(position) {}

    const char* ObjectKind() const override { return IDrawingAnnotationText::ClassType(); }
    // The invalid class id and the null behaviors below go together: this object is stored through
    // its host schema, not through a serialization class.
    Guid GetClassGuid() const override { return GuidUtils::GetInvalid(); }
    const ISerializationBehavior* GetSerializationBehavior() const override { return nullptr; }
    const ICloneBehavior* GetCloneBehavior() const override { return nullptr; }
    bool SetOwnerElement(IElement* owner) override {
        m_owner = owner;
        return true;
    }
    IElement* GetOwnerElement() override { return m_owner; }
    const IElement* GetOwnerElement() const override { return m_owner; }
    void UpdateForWeakParentDeletion(const std::set<ElementId>&) override {}
    // The text refers to no other element, so there is no parent to report and no deletion to
    // react to.
    void ReportParents(IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }

    const std::wstring& GetText() const override { return m_text; }
    Vector3d GetPosition() const override { return m_position; }

    static const HostSchema<DrawingAnnotationText>& Schema() {
        using D = DrawingAnnotationText;
        static const HostSchema<D> s_schema = HostSchema<D>(IDrawingAnnotationText::ClassType())
                                                  .Member("Text", &D::m_text)
                                                  .Member("Position", &D::m_position);
        return s_schema;
    }
    // The factory given to the registration below: an empty object whose fields the schema can
    // then fill.
    static OwnerPtr<DrawingAnnotationText> Fresh() {
        return OwnerPtr<DrawingAnnotationText>(new DrawingAnnotationText(std::wstring(), Vector3d()));
    }

private:
    IElement* m_owner = nullptr;
    std::wstring m_text;
    Vector3d m_position;
};

// These constants register the kinds while the program starts. Each Schema call builds its table
// on first use, so the registrations do not depend on the order in which static objects are set
// up.
const ElementKindRegistration<AnnotationText> s_annotationTextKind(IAnnotationText::ClassType());
const ElementDataRegistration s_annotationTextData(AnnotationText::Schema());
const ElementKindRegistration<DrawingLine> s_drawingLineKind(IDrawingLine::ClassType());
const ElementDataRegistration s_drawingLineData(DrawingLine::Schema());
const ElementKindRegistration<PureGraphicsElement> s_pureGraphicsKind(IPureGraphicsElement::ClassType());
const HostObjectRegistration<IExternalObject> s_annotationObjectKind(DrawingAnnotationText::Schema(),
                                                                     &DrawingAnnotationText::Fresh);

}  // namespace

IAnnotationText* IAnnotationText::Create(IDocument* document, const std::wstring& text, const Vector3d& position) {
    AnnotationText* element = AddNew<AnnotationText>(document);
    if (element) element->Place(text, position);
    return element;
}

IDrawingLine* IDrawingLine::Create(IDocument* document, const Vector3d& start, const Vector3d& end) {
    DrawingLine* element = AddNew<DrawingLine>(document);
    if (element) element->Draw(start, end);
    return element;
}

// Takes over the shape. With a null shape the element is still created and simply gets none; if no
// element could be made, the shape is freed on return.
IPureGraphicsElement* IPureGraphicsElement::Create(IDocument* document, OwnerPtr<IGraphicsElementShape> shape) {
    PureGraphicsElement* element = AddNew<PureGraphicsElement>(document);
    if (element && shape) element->GetElementModelShape()->SetGraphicsElementShape(std::move(shape));
    return element;
}

// Needs no document: the caller owns the result, and its owner element stays null until
// SetOwnerElement is called.
OwnerPtr<IDrawingAnnotationText> IDrawingAnnotationText::Create(const std::wstring& text, const Vector3d& position) {
    return OwnerPtr<IDrawingAnnotationText>(new DrawingAnnotationText(text, position));
}

}  // namespace kest
