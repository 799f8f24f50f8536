#pragma once
#include <string>

#include "kest/Element.h"
#include "kest/Math.h"
#include "kest/ParameterDefinition.h"
#include "kest/Regeneration.h"

namespace kest {

class IElementVisibilityFilter;

// A view of the model: an element with a name (its basic information's), a
// view type, a scale and a viewing direction. A sheet's own view has the view
// type "DrawingLayoutViewType".
class KEST_API IModelView : public IElement {
public:
    ~IModelView() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // A view looking down (view direction -Z, right direction +X) of the
    // category BICU_MODEL_VIEW; null without a document.
    static IModelView* Create(IDocument* document, const std::wstring& name, const std::wstring& viewType,
                              double scale);

    virtual const std::wstring& GetName() const = 0;
    virtual void SetName(const std::wstring& name) = 0;
    virtual const std::wstring& GetViewType() const = 0;
    // Drawing length per model length: 0.01 for 1:100.
    virtual double GetViewScale() const = 0;
    virtual void SetViewScale(double scale) = 0;
    virtual Vector3d GetRightDirection() const = 0;
    virtual Vector3d GetViewDirection() const = 0;
    virtual void SetDirections(const Vector3d& rightDirection, const Vector3d& viewDirection) = 0;
    // The model extent the view shows (empty for a new view).
    virtual Box3d GetModelExtent() const = 0;
    virtual void SetModelExtent(const Box3d& extent) = 0;

    // Regeneration data marked when the scale, or the directions, change.
    virtual RegenDataId GetViewScaleRdId() const = 0;
    virtual RegenDataId GetViewDirectionRdId() const = 0;

    // The filter of the elements the view shows; null for none.
    virtual IElementVisibilityFilter* GetElementVisibilityFilter() = 0;
    virtual const IElementVisibilityFilter* GetElementVisibilityFilter() const = 0;
    // Takes ownership and replaces the filter (null removes it); the filter
    // is stored with the view.
    virtual void SetElementVisibilityFilter(OwnerPtr<IElementVisibilityFilter> filter) = 0;
    // Whether the view shows the element: it is not hidden by its status, the
    // view's filter (while enabled) lets it through and, when
    // `byViewSpecificShape`, its view-specific shape component (if it has
    // one) shows it in this view. False for a null element.
    virtual bool IsElementVisible(const IElement* element, bool byViewSpecificShape) const = 0;
};

// The host's definition of a view's scale, served by every model view's
// parameter behaviour as a double parameter.
KEST_API const IParameterDefinition* GetParamDef_ViewScaleBuiltInParameter();

}  // namespace kest
