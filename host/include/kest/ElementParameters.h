#pragma once
#include <string>
#include <vector>

#include "kest/ElementComponent.h"
#include "kest/ElementId.h"
#include "kest/ElementParametersCustomizer.h"
#include "kest/Guid.h"
#include "kest/KestApi.h"
#include "kest/OwnerPtr.h"
#include "kest/Parameter.h"
#include "kest/ParameterOverride.h"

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

// The element's parameter behaviour: the parameters it stores, those the
// element itself supplies (native parameters, such as a view's scale), and
// those a customizer or the element's external data supply. Look-ups by id
// or uid and SetParameter ask, in this order, the customizer (for the ids it
// reports), the external data (likewise, by key), then the host's own.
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

    // Every id the element has, without repeats: the customizer's, the
    // external data's, the native ones, its family's fields (FamilyParameters),
    // then the stored ones.
    virtual std::vector<int> ReportParameterDefinitions() const = 0;
    // The answer of whoever supplies the id; a host parameter by its attributes.
    virtual bool IsParameterModifiable(int parameterId) const = 0;
    // As SetParameter, with the supplier's reason for a refusal in `message` (when given).
    virtual bool SetParameterWithMessage(const IParameter* parameter, std::wstring* message) = 0;

    // Installs the element's customizer (null removes it) in the element's
    // component slot, binds it, and answers the one it replaces.
    virtual OwnerPtr<IElementParametersCustomizer> SetElementParametersCustomizer(
        OwnerPtr<IElementParametersCustomizer> customizer) = 0;
    virtual IElementParametersCustomizer* GetElementParametersCustomizer() = 0;
    virtual const IElementParametersCustomizer* GetElementParametersCustomizer() const = 0;

    // Takes ownership and binds the override to the element; false (and the
    // override is destroyed) for a null one or a second of the same definition.
    virtual bool AddIndividualParameterOverride(OwnerPtr<IParameterOverride> parameterOverride) = 0;
    // The override of the definition (uids compared by GUID), or null.
    virtual IParameterOverride* GetIndividualParameterOverride(const UniIdentity& uid) = 0;
    virtual const IParameterOverride* GetIndividualParameterOverride(const UniIdentity& uid) const = 0;
    // In the order they were added.
    virtual std::vector<const IParameterOverride*> GetIndividualParameterOverrides() const = 0;

    // The sub-component of bindings; null when the element has none.
    virtual IElementParameterBindings* GetParameterBindings() = 0;
    virtual const IElementParameterBindings* GetParameterBindings() const = 0;
};

}  // namespace kest
