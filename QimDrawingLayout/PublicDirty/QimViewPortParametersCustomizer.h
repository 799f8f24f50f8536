#pragma once
#include <string>
#include <vector>

#include "QimDrawingLayoutExport.h"
#include "QimPersistedClass.h"
#include "kest/ElementParametersCustomizer.h"
#include "kest/Object.h"
#include "kest/Parameter.h"

namespace qim {

#define QIM_VIEWPORT_PARAMETERS_CUSTOMIZER_PROPERTIES(P, C)                      \
    P(C, WEAK_OWNER, kest::IElement*, m_pOwnerElement, "", NONE, NONE, NONE)     \
    P(C, PLAIN, std::wstring, ViewPortCode, "std::wstring", REF, SET_BOOL, NONE) \
    P(C, PLAIN, kest::Bool, TitleVisible, "Bool", VAL, SET_BOOL, NONE)

// The parameters of a viewport placed on a sheet: its code and title
// visibility (kept here), the shown view's name and scale (the view's own).
class ViewPortParametersCustomizer : public kest::NdbObjectSchematic, public kest::IElementParametersCustomizer {
    QIM_PERSISTED_CLASS(ViewPortParametersCustomizer, QIM_VIEWPORT_PARAMETERS_CUSTOMIZER_PROPERTIES)

public:
    kest::OwnerPtr<kest::IParameter> GetNativeParameter(int parameterId) const override;
    // The message is not used.
    bool SetNativeParameter(const kest::IParameter* parameter, std::wstring* message) override;
    // Code, view name, view scale, title visibility; nothing without owner (so without document) or list.
    void ReportParameterDefinitions(std::vector<int>* parameterIds) const override;
    // Every id but the view name's, which no edit changes.
    bool IsParameterModifiable(int parameterId) const override;
    bool IsEnabled() const override { return true; }
    void OnParameterEdited(int) override {}

private:
    // Shows or hides the titles of the owner viewport; false when one has no status.
    bool UpdateTitleVisibility(kest::IElement& owner) const;
};

}  // namespace qim
