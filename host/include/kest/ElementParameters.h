#pragma once
#include <vector>

#include "kest/ElementComponent.h"
#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"
#include "kest/Parameter.h"

namespace kest {

// Parameters whose values another element supplies: one entry per binding.
class KEST_API IElementParameterBindings {
public:
    struct Entry {
        int ParameterId = -1;
        ElementId SourceElementId;
    };
    virtual ~IElementParameterBindings();
    // In the order they were added.
    virtual const std::vector<Entry>& GetEntries() const = 0;
    virtual void AddEntry(const Entry& entry) = 0;
};

// The element's parameter behaviour: the parameters it stores, and those the
// element itself supplies (native parameters, such as a view's scale).
class KEST_API IElementParameters : public IElementComponent {
public:
    ~IElementParameters() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // Stored parameters, in the order they were added.
    virtual std::vector<const IParameter*> GetStoredParameters() const = 0;
    // Takes ownership; replaces a stored parameter of the same definition id.
    virtual bool AddParameter(OwnerPtr<IParameter> parameter) = 0;
    // A copy of the native or stored parameter with that id, or null.
    virtual OwnerPtr<IParameter> GetParameterById(int parameterId) const = 0;
    virtual OwnerPtr<IParameter> GetParameterByUid(const UniIdentity& uid) const = 0;
    // Sets the value of a native or stored parameter with the parameter's id;
    // with addIfMissing an unknown one is stored as a new parameter.
    virtual bool SetParameter(const IParameter* parameter, bool addIfMissing) = 0;

    // The sub-component of bindings; null when the element has none.
    virtual IElementParameterBindings* GetParameterBindings() = 0;
    virtual const IElementParameterBindings* GetParameterBindings() const = 0;
};

}  // namespace kest
