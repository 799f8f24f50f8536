#pragma once
#include <string>

#include "kest/DbObject.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IParameter;

// Decides whether a parameter's new value may be written.
class KEST_API IParameterValidator : public IDbObject {
public:
    ~IParameterValidator() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual OwnerPtr<IParameterValidator> Clone() const = 0;
    // True when the value may be written. `message` is the host's place for
    // the reason of a refusal; a validator may leave it as it is.
    virtual bool Validate(const IParameter* parameter, std::wstring* message) const = 0;
};

}  // namespace kest
