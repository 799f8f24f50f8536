#pragma once
#include <string>

#include "kest/DbObject.h"
#include "kest/KestApi.h"

namespace kest {

class IElement;
class IModelView;

// Decides which elements a view shows and lets edit. A module object kept by
// the view and stored with it; the view asks it only while it is enabled.
class KEST_API IElementVisibilityFilter : public IDbObject {
public:
    ~IElementVisibilityFilter() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual const std::wstring& GetUniqueName() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual bool IsElementVisible(const IModelView* modelView, const IElement* element) const = 0;
    virtual bool IsElementEditable(const IModelView* modelView, const IElement* element) const = 0;
    virtual void EnableFilter(bool enable) = 0;
    virtual bool IsFilterEnabled() const = 0;
};

}  // namespace kest
