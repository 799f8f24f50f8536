#pragma once
#include <string>

#include "QimPersistedClass.h"
#include "kest/ParameterOverride.h"

namespace qim {

#define QIM_VIEWPORT_VIEW_PARAMETER_OVERRIDE_PROPERTIES(P, C) \
    P(C, PLAIN, kest::UniIdentity, ParameterUid, "kest::UniIdentity", NONE, NONE, STORE(kest::UniIdentity::InvalidUid))

// A retired override of viewport view parameters, kept so that documents
// holding it load: the parameter is editable and has no validator; its
// visibility and name stay the host's. Nothing creates it any more.
class ViewPortViewParameterCustomizedOverride : public kest::NdbObjectSchematic, public kest::IParameterOverride {
    QIM_PERSISTED_CLASS(ViewPortViewParameterCustomizedOverride, QIM_VIEWPORT_VIEW_PARAMETER_OVERRIDE_PROPERTIES)

public:
    ViewPortViewParameterCustomizedOverride();
    explicit ViewPortViewParameterCustomizedOverride(const kest::UniIdentity& parameterUid);
    ~ViewPortViewParameterCustomizedOverride() override;

    kest::UniIdentity GetUniIdentity() const override { return ParameterUid; }
    bool ShouldOverrideIsModifiable() const override { return true; }
    bool IsModifiable() const override { return true; }
    bool ShouldOverrideIsUserVisible() const override { return false; }
    bool IsUserVisible() const override { return true; }
    bool ShouldOverrideGetName() const override { return false; }
    std::wstring GetName() const override { return std::wstring(); }
    bool ShouldOverrideGetValidator() const override { return true; }
    const kest::IParameterValidator* GetValidator() const override { return nullptr; }
    kest::IElement* GetOwnerElement() override { return nullptr; }
    const kest::IElement* GetOwnerElement() const override { return nullptr; }
    // Keeps no owner.
    bool SetOwnerElement(kest::IElement*) override { return true; }
};

}  // namespace qim
