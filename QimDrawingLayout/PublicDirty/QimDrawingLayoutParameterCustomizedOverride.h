/*
 * Answers the host's questions about one parameter in pairs: a ShouldOverride method says whether
 * this class decides a matter, and its partner gives the value. The two have to be changed
 * together, since a value counts only when its ShouldOverride answer is true.
 */
#pragma once
#include <string>

#include "QimDrawingLayoutExport.h"
#include "QimPersistedClass.h"
#include "kest/ParameterOverride.h"

namespace qim {

#define QIM_DRAWING_LAYOUT_PARAMETER_OVERRIDE_PROPERTIES(P, C)                    \
    P(C, PLAIN, kest::UniIdentity, ParameterUid, "kest::UniIdentity", NONE, NONE, \
      STORE(kest::UniIdentity::InvalidUid))                                       \
    P(C, OWNER, kest::IElement*, pOwnerElement, "kest::IElement*", NONE, NONE, NONE)

// The override the host application gives the parameters of a sheet element:
// the parameter stays editable but is hidden; its name and validator stay the host's.
class QIM_DRAWING_LAYOUT_EXPORT DrawingLayoutParameterCustomizedOverride : public kest::NdbObjectSchematic,
                                                                           public kest::IParameterOverride {
    // Brings in the properties listed above, among them the ParameterUid that GetUniIdentity
    // returns.
    QIM_PERSISTED_CLASS(DrawingLayoutParameterCustomizedOverride, QIM_DRAWING_LAYOUT_PARAMETER_OVERRIDE_PROPERTIES)

public:
    DrawingLayoutParameterCustomizedOverride();
    DrawingLayoutParameterCustomizedOverride(const kest::UniIdentity& parameterUid, kest::IElement* owner);
    DrawingLayoutParameterCustomizedOverride(const DrawingLayoutParameterCustomizedOverride&) = default;
    DrawingLayoutParameterCustomizedOverride(DrawingLayoutParameterCustomizedOverride&&) = default;
    DrawingLayoutParameterCustomizedOverride& operator=(const DrawingLayoutParameterCustomizedOverride&) = default;
    DrawingLayoutParameterCustomizedOverride& operator=(DrawingLayoutParameterCustomizedOverride&&) = default;
    ~DrawingLayoutParameterCustomizedOverride() override;

    kest::UniIdentity GetUniIdentity() const override { return ParameterUid; }
    bool ShouldOverrideIsModifiable() const override { return true; }
    bool IsModifiable() const override { return true; }
    bool ShouldOverrideIsUserVisible() const override { return true; }
    // This is what hides the parameter, and it works only together with the true answer of
    // ShouldOverrideIsUserVisible.
    bool IsUserVisible() const override { return false; }
    bool ShouldOverrideGetName() const override { return false; }
    std::wstring GetName() const override { return std::wstring(); }
    bool ShouldOverrideGetValidator() const override { return false; }
    // Null fits here because ShouldOverrideGetValidator answers false; changing that to true calls
    // for a real validator, as in ViewPortValidatorCustomizedOverride.
    const kest::IParameterValidator* GetValidator() const override { return nullptr; }
};

}  // namespace qim
