/*
 * Keeps sheets and the viewports that place model views on them, each as an external object inside
 * a generic element of its own category. The manager creates sheets and finds them by name, while
 * a sheet creates its viewports and finds them again among the elements depending on it. A
 * viewport holds the ids of its view and sheet and reports both as parents. Moving or resizing it
 * records a change and marks its position for the regenerator. These objects reach the document
 * through their owner element, so they must be attached before they can measure, record or look
 * anything up.
 */
#include "kest/DrawingLayout.h"

#include "documents/DocumentImpl.h"
#include "documents/DocumentServices.h"
#include "documents/ElementComponents.h"
#include "files/HostObjects.h"
#include "foundation/HostClassType.h"
#include "kest/Document.h"
#include "kest/ElementParentReporter.h"
#include "kest/ElementTransformation.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/ViewportPlacement.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "sheets/ViewportMarks.h"

namespace kest {

KEST_DEFINE_INTERFACE(IDrawingViewport, "kest::IDrawingViewport", IExternalObject)

void IDrawingViewport::UpdateSize() {}

KEST_DEFINE_INTERFACE(IDrawingLayout, "kest::IDrawingLayout", IExternalObject)

void IDrawingLayout::GetPaperSize(double& width, double& height) const { width = height = 0.0; }

// The base ignores the size, in step with the base GetPaperSize, which answers 0 by 0. A layout
// that keeps paper has to override both.
void IDrawingLayout::SetPaperSize(double /*width*/, double /*height*/) {}

IDrawingLayoutManager::~IDrawingLayoutManager() = default;

namespace {

using Categories = qim::BuiltInCategoryUniIdentities;

// The host's own external objects are not stored through class schemas but as host objects.
template <class Interface>
class HostExternalObject : public Interface {
public:
    const char* ObjectKind() const override { return Interface::ClassType(); }
    Guid GetClassGuid() const override { return GuidUtils::GetInvalid(); }
    const ISerializationBehavior* GetSerializationBehavior() const override { return nullptr; }
    const ICloneBehavior* GetCloneBehavior() const override { return nullptr; }
    // Keeps a borrowed pointer back to the element. Until this is called, Document() is null and
    // OwnerId() is invalid.
    bool SetOwnerElement(IElement* owner) override {
        m_owner = owner;
        return true;
    }
    IElement* GetOwnerElement() override { return m_owner; }
    const IElement* GetOwnerElement() const override { return m_owner; }
    void UpdateForWeakParentDeletion(const std::set<ElementId>&) override {}
    bool FinishEditing() override { return true; }

protected:
    IDocument* Document() const { return m_owner ? m_owner->GetDocument() : nullptr; }
    ElementId OwnerId() const { return m_owner ? m_owner->GetElementId() : ElementId::InvalidID; }
    // The change is recorded against the owner element, since the external object has no id of its
    // own. Without a document there is nothing to record, so setters also work on an object not
    // yet attached.
    void RecordChange() const {
        if (Document()) Document()->RecordElementChange(OwnerId());
    }

private:
    IElement* m_owner = nullptr;
};

// Gives null for an id that names some other kind of element, so callers need one test for both a
// missing view and a wrong one.
IModelView* ModelViewOf(IDocument* document, const ElementId& id) {
    return document ? ObjectCast<IModelView>(document->GetElement(id)) : nullptr;
}

// The viewport of an element filed under the viewport category, or null.
IDrawingViewport* ViewportOf(IElement* element) {
    // The category is checked first, so elements of other kinds are turned away before their
    // external object is looked at. The element itself must not be null.
    const IElementBasicInformation* info = element->GetBasicInformation();
    if (!info || info->GetCategoryUid().GetGuid() != Categories::BICU_DRAWING_VIEWPORT.GetGuid()) return nullptr;
    auto* generic = ObjectCast<IGenericElement>(element);
    return generic ? ObjectCast<IDrawingViewport>(generic->GetExternalObject()) : nullptr;
}

// A viewport stands on its sheet and its view: those are among what depends on either.
std::vector<IDrawingViewport*> ViewportsDependingOn(IDocument* document, const ElementId& id,
                                                    ElementId (IDrawingViewport::*link)() const) {
    std::vector<IDrawingViewport*> result;
    for (IElement* element : document->GetElementsDependingOn(id)) {
        IDrawingViewport* viewport = ViewportOf(element);
        // Depending on the id is not enough: the element may be something other than a viewport,
        // or may hold the id through its other link. With id 7 and the sheet link, a viewport of
        // view 5 on sheet 7 is kept, while one of view 7 on sheet 9 is left out.
        if (viewport && (viewport->*link)() == id) result.push_back(viewport);
    }
    return result;
}

// Moves a viewport element's viewport by the move's displacement.
class ViewportTransformation final : public HostComponent<IElementTransformationComponent> {
public:
    // Answers false when the owner is not a generic element holding a viewport, and changes
    // nothing then.
    bool Translate(const IElementMoveContext& context) override {
        auto* element = ObjectCast<IGenericElement>(m_owner);
        auto* viewport = element ? ObjectCast<IDrawingViewport>(element->GetExternalObject()) : nullptr;
        if (!viewport) return false;
        // MoveTo also records the change and marks the position. A corner at (10, 20, 0) moved by
        // (5, -3, 0) ends at (15, 17, 0).
        viewport->MoveTo(viewport->GetLeftDownPoint() + context.GetDisplacement());
        return true;
    }
    // A viewport stores a corner and a size but no angle, so a rotation or a mirroring would have
    // nowhere to be kept.
    bool CanBeRotated() const override { return false; }
    bool CanBeMirrored() const override { return false; }
    bool CanBeCopied() const override { return true; }
    bool IsMovedByTranslate() const override { return true; }
    bool MovesDependentElements() const override { return false; }
    bool CanBeScaled() const override { return false; }
};

class DrawingViewport final : public HostExternalObject<IDrawingViewport> {
public:
    // A viewport element, new or read from a file, moves through the host's
    // transformation component unless it was given another.
    bool SetOwnerElement(IElement* owner) override {
        HostExternalObject::SetOwnerElement(owner);
        // Setting the owner again keeps the component that is already there, and a null owner
        // merely detaches the viewport.
        if (owner && !owner->GetComponent<IElementTransformationComponent>())
            owner->SetComponent(OwnerPtr<IElementTransformationComponent>(new ViewportTransformation()));
        return true;
    }

    // Width and height stay zero here because measuring needs the document, which is reached
    // through the owner. CreateViewport measures once the viewport is attached.
    DrawingViewport(const ElementId& modelViewId, const ElementId& layoutId, std::wstring code,
                    const Vector3d& leftDown, bool autoSize)
        : m_modelViewId(modelViewId),
          m_layoutId(layoutId),
          m_code(std::move(code)),
          m_leftDown(leftDown),
          m_autoSize(autoSize) {}

    Vector3d GetLeftDownPoint() const override { return m_leftDown; }
    void GetWidthAndHeight(double& width, double& height) const override {
        // A fixed viewport answers its stored size. An automatic one measures its view anew on
        // each call, so the answer is current even if UpdateSize has not run since the view
        // changed.
        if (!m_autoSize) {
            width = m_width;
            height = m_height;
            return;
        }
        MeasureView(width, height);
    }
    ElementId GetModelViewId() const override { return m_modelViewId; }
    ElementId GetDrawingLayoutId() const override { return m_layoutId; }
    const std::wstring& GetCode() const override { return m_code; }
    bool IsAutoSize() const override { return m_autoSize; }
    void SetWidthAndHeight(double width, double height) override {
        m_width = width;
        m_height = height;
        // An explicit size ends automatic sizing. From then on UpdateSize returns at once and
        // changes of the view leave the size alone.
        m_autoSize = false;
        RecordChange();
        MarkPosition();
    }
    void MoveTo(const Vector3d& leftDown) override {
        m_leftDown = leftDown;
        RecordChange();
        MarkPosition();
    }
    RegenDataId GetPositionRdId() const override {
        static const int s_index = IRegeneratorDataIdCreator::CreateRegenDataId("Position", "DrawingViewport");
        // The index is made once and shared by all viewports, and the owner's id tells them apart.
        // An unattached viewport would give the invalid id here, which is why MarkPosition checks
        // for a document first.
        return {OwnerId().AsInt64(), s_index, -1};
    }
    // Without its view or its sheet the viewport cannot stand.
    void ReportParents(IElementParentReporter& reporter) const override {
        reporter.ReportStrong(m_modelViewId);
        reporter.ReportStrong(m_layoutId);
    }

    // Brings the stored size of an automatic viewport up to date with its view. If a 2000 by 1000
    // extent goes from scale 0.01 to 0.02, the stored 20 by 10 becomes 40 by 20, and the change is
    // recorded and marked.
    void UpdateSize() override {
        if (!m_autoSize) return;
        double width = 0.0;
        double height = 0.0;
        MeasureView(width, height);
        // Stops when nothing changed, so that no needless change is recorded and no regeneration
        // asked for. Exact comparison serves because both sides come from the same calculation.
        if (width == m_width && height == m_height) return;
        m_width = width;
        m_height = height;
        RecordChange();
        MarkPosition();
    }

    // The fixed size starts as the view's measure.
    void FixSizeFromView() { MeasureView(m_width, m_height); }

    static const HostSchema<DrawingViewport>& Schema() {
        using V = DrawingViewport;
        // Width and height are stored for automatic viewports too, where they hold the last
        // measure taken.
        static const HostSchema<V> s_schema = HostSchema<V>(IDrawingViewport::ClassType())
                                                  .Member("ModelViewId", &V::m_modelViewId)
                                                  .Member("DrawingLayoutId", &V::m_layoutId)
                                                  .Member("Code", &V::m_code)
                                                  .Member("LeftDownPoint", &V::m_leftDown)
                                                  .Member("IsAutoSize", &V::m_autoSize)
                                                  .Member("Width", &V::m_width)
                                                  .Member("Height", &V::m_height);
        return s_schema;
    }
    // The ids stay invalid until the schema fills them in.
    static OwnerPtr<DrawingViewport> Fresh() {
        return OwnerPtr<DrawingViewport>(
            new DrawingViewport(ElementId::InvalidID, ElementId::InvalidID, std::wstring(), Vector3d(), true));
    }

private:
    void MarkPosition() const {
        if (Document()) Document()->GetRegenerator()->MarkRegenDataId(GetPositionRdId());
    }
    // What the view shows (its extent, else its contents') times its scale;
    // zero for a view that shows nothing or a missing view.
    void MeasureView(double& width, double& height) const {
        // Set first, so that both early returns below leave a defined size of 0 by 0.
        width = height = 0.0;
        const IModelView* view = ModelViewOf(Document(), m_modelViewId);
        if (!view) return;
        const Box3d shown = ShownExtent(*view);
        if (shown.IsEmpty()) return;
        const Vector3d size = shown.GetSize();
        // Only the X and Y sides count; the depth is dropped. An extent of 6000 by 3000 by 500 at
        // scale 0.01 measures 60 by 30.
        width = size.X() * view->GetViewScale();
        height = size.Y() * view->GetViewScale();
    }

    ElementId m_modelViewId;
    ElementId m_layoutId;
    std::wstring m_code;
    Vector3d m_leftDown;
    bool m_autoSize;
    // For a fixed viewport this is its size; for an automatic one it is the last measure, against
    // which UpdateSize looks for a change.
    double m_width = 0.0;
    double m_height = 0.0;
};

// The longest paper a sheet may have, in millimetres: well past any plotter's roll.
constexpr double kLongestPaper = 100000.0;

// Zero, negative, infinite and not-a-number lengths all fail, the last because its comparisons are
// false. So 841 and 100000 pass, while 0 and 100000.5 do not.
bool IsPaperSide(double length) { return length > 0 && length <= kLongestPaper; }

class DrawingLayout final : public HostExternalObject<IDrawingLayout> {
public:
    explicit DrawingLayout(const ElementId& modelViewId) : m_modelViewId(modelViewId) {}

    // The name belongs to the owner element and is not kept here. The empty text is static because
    // a reference is returned and must outlive the call.
    const std::wstring& GetName() const override {
        static const std::wstring s_empty;
        const IElement* owner = GetOwnerElement();
        return owner ? owner->GetBasicInformation()->GetName() : s_empty;
    }
    bool SetName(const std::wstring& name, std::wstring* errorText) override;
    ElementId GetModelViewId() const override { return m_modelViewId; }
    IModelView* GetModelView() const override { return ModelViewOf(Document(), m_modelViewId); }

    // The sheet keeps no list of its viewports: each call asks the document, so there is nothing
    // to update when one is deleted. The pointers stay owned by the viewports' elements.
    std::vector<IDrawingViewport*> GetViewports() const override {
        if (!Document()) return {};
        return ViewportsDependingOn(Document(), OwnerId(), &IDrawingViewport::GetDrawingLayoutId);
    }

    IDrawingViewport* CreateViewport(const ElementId& modelViewId, const std::wstring& code, Vector3d leftDown,
                                     std::wstring* errorText, bool autoSize) override {
        // Tested before anything is created, so a refusal leaves the document as it was. It also
        // stops a sheet without a document, for which the lookup gives null, and so guards the
        // creation below.
        if (!ModelViewOf(Document(), modelViewId)) {
            if (errorText) *errorText = L"视图不存在";
            return nullptr;
        }
        IGenericElement* element = IGenericElement::Create(Document(), code, Categories::BICU_DRAWING_VIEWPORT);
        if (!element) {
            if (errorText) *errorText = L"无法创建视口元素";
            return nullptr;
        }
        auto viewport =
            OwnerPtr<DrawingViewport>(new DrawingViewport(modelViewId, OwnerId(), code, leftDown, autoSize));
        // Taken before ownership moves to the element, as the local pointer is empty afterwards.
        DrawingViewport* raw = viewport.get();
        element->SetExternalObject(TransferOwnership<IExternalObject>(std::move(viewport)));
        // Must follow SetExternalObject, because measuring reaches the document through the owner.
        // A fixed viewport gets its starting size here, and an automatic one gets the measure that
        // UpdateSize compares with.
        raw->FixSizeFromView();
        return raw;
    }

    // A file's values are checked as a caller's are: no paper of no or endless size.
    void GetPaperSize(double& width, double& height) const override {
        // One unusable side voids both, so a caller sees either a full size or 0 by 0, which means
        // no paper size. A stored 841 by 0 is answered as 0 by 0.
        const bool usable = IsPaperSide(m_paperWidth) && IsPaperSide(m_paperHeight);
        width = usable ? m_paperWidth : 0.0;
        height = usable ? m_paperHeight : 0.0;
    }
    void SetPaperSize(double width, double height) override {
        // An unusable size clears the paper instead of keeping the old one: after 841 by 594,
        // setting 841 by -1 stores 0 by 0. Clearing is recorded as a change as well.
        const bool usable = IsPaperSide(width) && IsPaperSide(height);
        m_paperWidth = usable ? width : 0.0;
        m_paperHeight = usable ? height : 0.0;
        RecordChange();
    }

    // The sheet's own view is its parent. The views shown in its viewports are parents of those
    // viewports, not of the sheet.
    void ReportParents(IElementParentReporter& reporter) const override { reporter.ReportStrong(m_modelViewId); }

    // Files written before sheets had paper hold no paper size: those sheets fit their content.
    static const HostSchema<DrawingLayout>& Schema() {
        using L = DrawingLayout;
        static const HostSchema<L> s_schema = HostSchema<L>(IDrawingLayout::ClassType())
                                                  .Member("ModelViewId", &L::m_modelViewId)
                                                  .Member("PaperWidth", &L::m_paperWidth)
                                                  .Member("PaperHeight", &L::m_paperHeight);
        return s_schema;
    }
    static OwnerPtr<DrawingLayout> Fresh() { return OwnerPtr<DrawingLayout>(new DrawingLayout(ElementId::InvalidID)); }

private:
    // The view made together with the sheet by CreateDrawingLayout, not one shown in a viewport.
    ElementId m_modelViewId;
    double m_paperWidth = 0.0;
    double m_paperHeight = 0.0;
};

// Sheets and viewports are stored as host objects: every external object
// answering these kinds is one of this host's.
const HostObjectRegistration<IExternalObject> s_viewportKind(DrawingViewport::Schema(), &DrawingViewport::Fresh);
const HostObjectRegistration<IExternalObject> s_layoutKind(DrawingLayout::Schema(), &DrawingLayout::Fresh);

// Checks only the type of the external object, since callers pass elements already picked by sheet
// category or sheet name.
IDrawingLayout* LayoutOf(IElement* element) {
    auto* generic = ObjectCast<IGenericElement>(element);
    return generic ? ObjectCast<IDrawingLayout>(generic->GetExternalObject()) : nullptr;
}

// Names are compared exactly, so "A1" and "a1" are different sheets. If several match, the first
// in the list is returned.
IDrawingLayout* FindByName(const std::vector<IDrawingLayout*>& layouts, const std::wstring& name) {
    for (IDrawingLayout* layout : layouts)
        if (layout->GetName() == name) return layout;
    return nullptr;
}

// Holds no list of sheets but asks the document on each call, so sheets that are loaded, renamed
// or deleted need no notice here. The document is borrowed.
class DrawingLayoutManager final : public IDrawingLayoutManager, public IDocumentService {
public:
    explicit DrawingLayoutManager(IDocument* document) : m_document(document) {}

    std::vector<IDrawingLayout*> GetAllDrawingLayouts() const override {
        std::vector<IDrawingLayout*> result;
        for (IElement* element : m_document->GetElementsByCategory(Categories::BICU_DRAWING_LAYOUT))
            if (IDrawingLayout* layout = LayoutOf(element)) result.push_back(layout);
        return result;
    }

    IDrawingLayout* GetDrawingLayout(const std::wstring& name) const override {
        // The host's own document can look up sheet elements by name, which spares a pass over all
        // sheets. Any other document is searched in full.
        const Document* host = AsHostDocument(m_document);
        if (!host) return FindByName(GetAllDrawingLayouts(), name);
        std::vector<IDrawingLayout*> named;
        for (IElement* element : host->GetSheetElementsNamed(name))
            if (IDrawingLayout* layout = LayoutOf(element)) named.push_back(layout);
        // Candidates from the lookup are compared once more by the layout's own name, so both
        // paths apply the same test.
        return FindByName(named, name);
    }

    IDrawingLayout* CreateDrawingLayout(const std::wstring& name, std::wstring* errorText) override {
        // Sheet names must be filled in and unique within the document; SetName keeps the same
        // rule.
        if (name.empty() || GetDrawingLayout(name)) {
            if (errorText) *errorText = name.empty() ? L"图纸名称为空" : L"图纸名称已存在";
            return nullptr;
        }
        // The view comes first because the layout is built with its id.
        IModelView* sheetView = IModelView::Create(m_document, name, L"DrawingLayoutViewType", 1.0);
        IGenericElement* element =
            sheetView ? IGenericElement::Create(m_document, name, Categories::BICU_DRAWING_LAYOUT) : nullptr;
        if (!element) {
            // When the element could not be made, the view just created is deleted again, so a
            // failed call leaves no view without a sheet.
            if (sheetView) m_document->DeleteElement(sheetView->GetElementId());
            if (errorText) *errorText = L"无法创建图纸元素";
            return nullptr;
        }
        auto layout = OwnerPtr<DrawingLayout>(new DrawingLayout(sheetView->GetElementId()));
        DrawingLayout* raw = layout.get();
        element->SetExternalObject(TransferOwnership<IExternalObject>(std::move(layout)));
        return raw;
    }

private:
    IDocument* m_document;
};

// Refuses a sheet outside a document, an empty name and a name already taken, and changes nothing
// in those cases. On success the owner element and the sheet's view are both renamed.
bool DrawingLayout::SetName(const std::wstring& name, std::wstring* errorText) {
    auto refuse = [errorText](const wchar_t* reason) {
        if (errorText) *errorText = reason;
        return false;
    };
    IElement* owner = GetOwnerElement();
    if (!owner || !Document()) return refuse(L"图纸不在文档中");
    if (name.empty()) return refuse(L"图纸名称为空");
    // Must come before the lookup, which would find this very sheet under its own name and refuse.
    if (name == GetName()) return true;
    IDrawingLayoutManager* manager = IDrawingLayoutManager::Get(Document(), nullptr);
    if (manager && manager->GetDrawingLayout(name)) return refuse(L"图纸名称已存在");
    owner->GetBasicInformation()->SetName(name);
    // The view got the sheet's name when it was created, and this keeps the two alike.
    if (IModelView* view = GetModelView()) view->SetName(name);
    return true;
}

}  // namespace

// Called by a model view when its scale or extent changes, since both enter the size of its
// automatic viewports. It marks their positions for the regenerator but does not update the stored
// sizes itself.
void MarkViewportsShowing(IDocument* document, const ElementId& modelViewId) {
    if (!document) return;
    for (IDrawingViewport* viewport : ViewportsDependingOn(document, modelViewId, &IDrawingViewport::GetModelViewId))
        document->GetRegenerator()->MarkRegenDataId(viewport->GetPositionRdId());
}

IDrawingLayoutManager* IDrawingLayoutManager::Get(IDocument* document, std::wstring* errorText) {
    // Uses the manager already held by the document or makes one. The error text is written only
    // when neither works, so a caller's text is untouched on success.
    IDrawingLayoutManager* manager = GetOrCreateService<DrawingLayoutManager>(document, "kest::DrawingLayoutManager");
    if (!manager && errorText) *errorText = L"没有图纸管理器";
    return manager;
}

}  // namespace kest
