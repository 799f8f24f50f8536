#pragma once
#include <string>
#include <vector>

#include "kest/ExternalObject.h"
#include "kest/Math.h"
#include "kest/Regeneration.h"

namespace kest {

class IDocument;
class IModelView;

// A model view placed on a sheet: the external object of a generic element of
// the category BICU_DRAWING_VIEWPORT. Its lower-left point is where it was
// placed. With automatic sizing its size follows the shown view: the view's
// model extent times its scale; otherwise it keeps the size it was given (at
// creation the same measure).
class KEST_API IDrawingViewport : public IExternalObject {
public:
    ~IDrawingViewport() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual Vector3d GetLeftDownPoint() const = 0;
    virtual void GetWidthAndHeight(double& width, double& height) const = 0;
    virtual ElementId GetModelViewId() const = 0;
    virtual ElementId GetDrawingLayoutId() const = 0;
    virtual const std::wstring& GetCode() const = 0;
    virtual bool IsAutoSize() const = 0;
    // A fixed size; automatic sizing ends.
    virtual void SetWidthAndHeight(double width, double height) = 0;
    // Moves the viewport and marks its position data.
    virtual void MoveTo(const Vector3d& leftDownPoint) = 0;
    virtual RegenDataId GetPositionRdId() const = 0;
    // After placing: an automatically sized viewport measures its view again
    // and keeps that size, marking its position data when the size changed.
    // A fixed size stays as it is.
    virtual void UpdateSize();
};

// A sheet: the external object of a generic element of the category
// BICU_DRAWING_LAYOUT, named as its own model view.
class KEST_API IDrawingLayout : public IExternalObject {
public:
    ~IDrawingLayout() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual const std::wstring& GetName() const = 0;
    // Renames the sheet and its own view together. Refused, with the reason in
    // errorText (when given), for an empty name, a name another sheet has, or
    // a sheet in no document; the same name again is no change and succeeds.
    virtual bool SetName(const std::wstring& name, std::wstring* errorText) = 0;
    // The element id of the sheet's own view.
    virtual ElementId GetModelViewId() const = 0;
    // The sheet's own view (view type "DrawingLayoutViewType"), or null.
    virtual IModelView* GetModelView() const = 0;
    // In creation order.
    virtual std::vector<IDrawingViewport*> GetViewports() const = 0;
    // The paper the sheet is drawn on, in millimetres, its lower-left corner
    // at the sheet's origin; 0 × 0 (as every sheet of older files) draws it on
    // paper that fits what it holds. A sheet of another implementation fits.
    virtual void GetPaperSize(double& width, double& height) const;
    // A size that is not positive in both directions, or longer than 100 m
    // (so also one that is not a number), goes back to fitting.
    virtual void SetPaperSize(double width, double height);
    // Places the model view on the sheet at `leftDownPoint`. Null, with a
    // reason in errorText (when given), if the id names no model view.
    virtual IDrawingViewport* CreateViewport(const ElementId& modelViewId, const std::wstring& code,
                                             Vector3d leftDownPoint, std::wstring* errorText, bool autoSize) = 0;
};

// The sheets of a document.
class KEST_API IDrawingLayoutManager {
public:
    virtual ~IDrawingLayoutManager();
    // The document's manager, or null (errorText, when given, says why).
    static IDrawingLayoutManager* Get(IDocument* document, std::wstring* errorText);

    // In creation order.
    virtual std::vector<IDrawingLayout*> GetAllDrawingLayouts() const = 0;
    virtual IDrawingLayout* GetDrawingLayout(const std::wstring& name) const = 0;
    // A new sheet with its own view; null if the name is taken or empty.
    virtual IDrawingLayout* CreateDrawingLayout(const std::wstring& name, std::wstring* errorText) = 0;
};

}  // namespace kest
