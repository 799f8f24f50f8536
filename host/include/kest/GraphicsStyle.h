#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "kest/Element.h"

namespace kest {

// How nodes are drawn: an element of the category BICU_GRAPHICS_STYLE, named
// by its basic information, that may serve one category as its style.
class KEST_API IGraphicsStyle : public IElement {
public:
    ~IGraphicsStyle() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual const std::wstring& GetName() const = 0;
    // The category whose elements are drawn with this style, or the invalid uid.
    virtual const UniIdentity& GetStyledCategoryUid() const = 0;
    virtual uint32_t GetColor() const = 0;  // 0xRRGGBB
    virtual void SetColor(uint32_t color) = 0;
    virtual double GetLineWidth() const = 0;
    virtual void SetLineWidth(double width) = 0;
};

// The graphics styles of a document. A new document holds the standard set:
// "qimDefault", "qimViewportTitle" (for BICU_VIEWPORT_TITLE),
// "qimViewportTitleUpLine", "qimViewportTitleDownLine" and
// "qimDrawingViewport" (for BICU_DRAWING_VIEWPORT) and
// "qimViewSymbolAuxiliaryBorder" (for BICU_VIEW_SYMBOL_AUXILIARY_BORDER, grip outlines).
class KEST_API IGraphicsStyleManager {
public:
    virtual ~IGraphicsStyleManager();
    static IGraphicsStyleManager* Get(IDocument* document);

    // Null if the name is taken or empty.
    virtual IGraphicsStyle* CreateGraphicsStyle(const std::wstring& name, const UniIdentity& styledCategoryUid) = 0;
    // The first style serving the category, or the invalid id.
    virtual ElementId GetGraphicsStyleIdByCategoryUid(const UniIdentity& categoryUid) const = 0;
    virtual ElementId GetGraphicsStyleIdByName(const std::wstring& name) const = 0;
    // In creation order.
    virtual std::vector<ElementId> GetAllGraphicsStyleIds() const = 0;
};

}  // namespace kest
