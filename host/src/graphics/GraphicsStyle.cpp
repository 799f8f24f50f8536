/*
 * Keeps a document's graphics styles: named elements with a colour, a line width and the category
 * they style, and a manager that creates and finds them. The manager holds no list of its own;
 * each lookup asks the document for the elements of the graphics style category and filters them.
 * CreateStandardGraphicsStyles goes through the same manager, so its styles obey the same naming
 * rule as others. Saving and loading share one schema, which static registrations announce
 * together with the element kind.
 */
#include "kest/GraphicsStyle.h"

#include "documents/DocumentServices.h"
#include "documents/ElementImpl.h"
#include "files/ElementKinds.h"
#include "files/HostObjects.h"
#include "foundation/HostClassType.h"
#include "graphics/GraphicsStyleSetup.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace kest {

KEST_DEFINE_INTERFACE(IGraphicsStyle, "kest::IGraphicsStyle", IElement)

IGraphicsStyleManager::~IGraphicsStyleManager() = default;

namespace {

using Categories = qim::BuiltInCategoryUniIdentities;

class GraphicsStyle final : public ElementImpl<IGraphicsStyle> {
public:
    // Leaves the styled category at its default; a stored one comes in through LoadHostData.
    GraphicsStyle(IDocument* document, ElementId id) : ElementImpl(document, id) {}
    GraphicsStyle(IDocument* document, ElementId id, const UniIdentity& styledCategory)
        : ElementImpl(document, id), m_styledCategory(styledCategory) {}

    void SaveHostData(NdbObjectMemoryModelGroupNode& values) const override { Schema().Save(*this, values); }
    void LoadHostData(const NdbObjectMemoryModelGroupNode& values) override { Schema().Load(*this, values); }
    // The element's basic data, then the style's own.
    static const HostSchema<GraphicsStyle>& Schema() {
        using S = GraphicsStyle;
        static const HostSchema<S> s_schema = HostSchema<S>(IGraphicsStyle::ClassType())
                                                  .Include(BasicElementData())
                                                  .Member("StyledCategoryUid", &S::m_styledCategory)
                                                  .Member("Color", &S::m_color)
                                                  .Member("LineWidth", &S::m_lineWidth);
        return s_schema;
    }

    // The name belongs to the element's basic information, not to the style's own fields, so the
    // style has no name until CreateGraphicsStyle sets one or stored data brings it.
    const std::wstring& GetName() const override { return GetBasicInformation()->GetName(); }
    const UniIdentity& GetStyledCategoryUid() const override { return m_styledCategory; }
    uint32_t GetColor() const override { return m_color; }
    void SetColor(uint32_t color) override {
        // The value is in place before the change is recorded. Setting the value it already has
        // records a change too.
        m_color = color;
        RecordChange();
    }
    double GetLineWidth() const override { return m_lineWidth; }
    void SetLineWidth(double width) override {
        m_lineWidth = width;
        RecordChange();
    }

private:
    UniIdentity m_styledCategory;
    uint32_t m_color = 0x000000;
    double m_lineWidth = 0.25;
};

class GraphicsStyleManager final : public IGraphicsStyleManager, public IDocumentService {
public:
    explicit GraphicsStyleManager(IDocument* document) : m_document(document) {}

    IGraphicsStyle* CreateGraphicsStyle(const std::wstring& name, const UniIdentity& styledCategoryUid) override {
        // An empty or taken name is refused before an element id is allocated, so a refused call
        // uses up none.
        if (name.empty() || GetGraphicsStyleIdByName(name).IsValid()) return nullptr;
        auto style =
            OwnerPtr<IElement>(new GraphicsStyle(m_document, m_document->AllocateElementId(), styledCategoryUid));
        // The document takes the style over, so work goes on with the pointer it returns, not with
        // the one moved away.
        auto* added = ObjectCast<IGraphicsStyle>(m_document->AddElement(std::move(style)));
        if (!added) return nullptr;
        added->GetBasicInformation()->SetName(name);
        // Styles searches by this category: without it the lookups, and the test for a taken name,
        // would miss the new style.
        added->GetBasicInformation()->SetCategoryUid(Categories::BICU_GRAPHICS_STYLE);
        return added;
    }

    ElementId GetGraphicsStyleIdByCategoryUid(const UniIdentity& categoryUid) const override {
        // Names are kept unique but styled categories are not, so several styles may match; the
        // first in the document's order wins.
        for (const IGraphicsStyle* style : Styles())
            if (style->GetStyledCategoryUid().HasSameGUID(categoryUid)) return style->GetElementId();
        return ElementId::InvalidID;
    }

    ElementId GetGraphicsStyleIdByName(const std::wstring& name) const override {
        for (const IGraphicsStyle* style : Styles())
            if (style->GetName() == name) return style->GetElementId();
        return ElementId::InvalidID;
    }

    std::vector<ElementId> GetAllGraphicsStyleIds() const override {
        std::vector<ElementId> ids;
        for (const IGraphicsStyle* style : Styles()) ids.push_back(style->GetElementId());
        return ids;
    }

private:
    std::vector<const IGraphicsStyle*> Styles() const {
        std::vector<const IGraphicsStyle*> styles;
        // Built anew on each call, so there is no cache to keep in step when elements come or go.
        // Elements of the category that are not graphics styles are skipped.
        for (IElement* element : m_document->GetElementsByCategory(Categories::BICU_GRAPHICS_STYLE))
            if (auto* style = ObjectCast<IGraphicsStyle>(element)) styles.push_back(style);
        return styles;
    }

    IDocument* m_document;
};

const ElementKindRegistration<GraphicsStyle> s_graphicsStyleKind(IGraphicsStyle::ClassType());
// Schema is a function with a local static, so the schema is ready here whatever the order in
// which files initialise their globals.
const ElementDataRegistration s_graphicsStyleData(GraphicsStyle::Schema());

GraphicsStyleManager* ManagerOf(IDocument* document) {
    return GetOrCreateService<GraphicsStyleManager>(document, "kest::GraphicsStyleManager");
}

}  // namespace

IGraphicsStyleManager* IGraphicsStyleManager::Get(IDocument* document) { return ManagerOf(document); }

// Running this again on the same document adds no doubles: the names are taken,
// CreateGraphicsStyle returns null, and the line widths of the existing styles stay as they are.
void CreateStandardGraphicsStyles(IDocument* document) {
    GraphicsStyleManager* manager = ManagerOf(document);
    if (!manager) return;
    manager->CreateGraphicsStyle(L"qimDefault", UniIdentity::InvalidUid);
    manager->CreateGraphicsStyle(L"qimViewportTitle", Categories::BICU_VIEWPORT_TITLE);
    if (IGraphicsStyle* up = manager->CreateGraphicsStyle(L"qimViewportTitleUpLine", UniIdentity::InvalidUid))
        up->SetLineWidth(0.5);
    // The same width as the default of m_lineWidth, stated here so that this style does not depend
    // on that default.
    if (IGraphicsStyle* down = manager->CreateGraphicsStyle(L"qimViewportTitleDownLine", UniIdentity::InvalidUid))
        down->SetLineWidth(0.25);
    manager->CreateGraphicsStyle(L"qimDrawingViewport", Categories::BICU_DRAWING_VIEWPORT);
    manager->CreateGraphicsStyle(L"qimViewSymbolAuxiliaryBorder", Categories::BICU_VIEW_SYMBOL_AUXILIARY_BORDER);
}

}  // namespace kest
