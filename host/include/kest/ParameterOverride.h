#pragma once
#include <string>

#include "kest/DbObject.h"
#include "kest/Guid.h"
#include "kest/KestApi.h"

namespace kest {

class IElement;
class IParameterValidator;

// Changes how the panel treats one parameter of one element, identified by
// its definition's uid. Each answer replaces the host's only when the
// matching ShouldOverride... is true.
class KEST_API IParameterOverride : public IDbObject {
public:
    ~IParameterOverride() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual UniIdentity GetUniIdentity() const = 0;
    virtual bool ShouldOverrideIsModifiable() const = 0;
    virtual bool IsModifiable() const = 0;
    virtual bool ShouldOverrideIsUserVisible() const = 0;
    virtual bool IsUserVisible() const = 0;
    virtual bool ShouldOverrideGetName() const = 0;
    virtual std::wstring GetName() const = 0;
    virtual bool ShouldOverrideGetValidator() const = 0;
    // Not owned by the caller; null under ShouldOverrideGetValidator means none.
    virtual const IParameterValidator* GetValidator() const = 0;
    virtual IElement* GetOwnerElement() = 0;
    virtual const IElement* GetOwnerElement() const = 0;
    // The host calls this when the element takes the override.
    virtual bool SetOwnerElement(IElement* owner) = 0;
};

}  // namespace kest
