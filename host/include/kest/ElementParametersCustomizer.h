#pragma once
#include <string>
#include <vector>

#include "kest/ElementComponent.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"

namespace kest {

class IParameter;

// Supplies parameters of an element in place of the host: the element's
// parameter behaviour asks it first for the ids it reports. Held in the
// element's component slot of its kind, so that a persisted customizer is
// stored with the element.
class KEST_API IElementParametersCustomizer : public IElementComponent {
public:
    ~IElementParametersCustomizer() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    // A new parameter of the id with its current value; null for ids it does not supply.
    virtual OwnerPtr<IParameter> GetNativeParameter(int parameterId) const = 0;
    // Writes the parameter's value; `message` may take the reason of a refusal.
    virtual bool SetNativeParameter(const IParameter* parameter, std::wstring* message) = 0;
    // Appends the ids it supplies, in the order the panel shows them.
    virtual void ReportParameterDefinitions(std::vector<int>* parameterIds) const = 0;
    virtual bool IsParameterModifiable(int parameterId) const = 0;
    // The host asks the customizer only while this answers true.
    virtual bool IsEnabled() const = 0;
    // Told after the panel wrote one of its parameters.
    virtual void OnParameterEdited(int parameterId) = 0;
};

}  // namespace kest
