/*
 * Lists the parameters of one element as rows of text and takes edited text back. GetEntries
 * gathers names, value text and flags from the parameter, its definition, the customizer and the
 * individual override, in that order of increasing weight for the flags. Edit builds the list
 * again, so it judges by the element's present state and not by rows read earlier. The text then
 * passes through the presentation's parser and the validator before the element gets the value. A
 * refusal comes back as a message for the user.
 */
#include "kest/ParameterPanel.h"

#include <algorithm>
#include <sstream>

#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/ElementParameters.h"
#include "kest/FamilyParameters.h"
#include "kest/ModelView.h"
#include "kest/ParameterDefinition.h"
#include "kest/ParameterPresentation.h"
#include "kest/ParameterValidator.h"

namespace kest {

namespace {

// Looks in the document's library first, then among the family parameters, and last tries the view
// scale definition. That one is compared by Guid alone, so a differing name in the identity does
// not matter. Null means that none of them knows the parameter.
const IParameterDefinition* FindDefinition(IParameterDefinitionLibrary* library, const UniIdentity& uid) {
    const IParameterDefinition* definition = library ? library->GetParameterDefinitionByUid(uid) : nullptr;
    if (definition) return definition;
    if (const IParameterDefinition* field = FamilyParameters::Find(uid)) return field;
    const IParameterDefinition* viewScale = GetParamDef_ViewScaleBuiltInParameter();
    return viewScale->GetUid().GetGuid() == uid.GetGuid() ? viewScale : nullptr;
}

ParameterEditResult Refused(std::wstring message) { return {false, std::move(message)}; }

}  // namespace

std::wstring ParameterPanel::FormatDouble(double value) {
    std::wostringstream out;
    // Fifteen digits keep short decimals short: 0.1 is shown as 0.1, where seventeen digits would
    // give 0.10000000000000001. The last bits of a double may be lost in the text.
    out.precision(15);
    out << value;
    return out.str();
}

std::vector<ParameterPanelEntry> ParameterPanel::GetEntries() const {
    std::vector<ParameterPanelEntry> entries;
    const IElementParameters* parameters = m_element ? m_element->GetElementParameters() : nullptr;
    if (!parameters) return entries;
    IParameterDefinitionLibrary* library = IParameterDefinitionLibrary::Get(m_element->GetDocument());
    // Ids reported by an enabled customizer; they are shown even if their own attributes say they
    // are not visible.
    std::vector<int> supplied;
    const IElementParametersCustomizer* customizer = parameters->GetElementParametersCustomizer();
    if (customizer && customizer->IsEnabled()) customizer->ReportParameterDefinitions(&supplied);
    for (int id : parameters->ReportParameterDefinitions()) {
        OwnerPtr<IParameter> parameter = parameters->GetParameterById(id);
        // An id without a valid parameter gets no row, so Edit refuses it as unknown.
        if (!IParameter::IsValidParameter(parameter)) continue;
        ParameterPanelEntry entry;
        entry.ParameterId = id;
        entry.DefinitionUid = parameter->GetParameterDefinitionUid();
        if (const IParameterDefinition* definition = FindDefinition(library, entry.DefinitionUid)) {
            entry.DefinitionName = definition->GetName();
            entry.GroupName = definition->GetGroupName();
        }
        // Falls back to the name inside the identity when no definition was found or its name is
        // empty.
        if (entry.DefinitionName.empty()) entry.DefinitionName = FromUtf8(entry.DefinitionUid.GetName());
        entry.ShownName = entry.DefinitionName;
        entry.ValueText = ParameterPresentations::Of(m_presentations, entry.DefinitionUid, *parameter)
                              .Format(*parameter, m_element->GetDocument());
        const bool fromCustomizer = std::find(supplied.begin(), supplied.end(), id) != supplied.end();
        entry.IsVisible = fromCustomizer || parameter->GetAttributes().IsUserVisible;
        entry.IsModifiable = parameters->IsParameterModifiable(id);
        // The override comes last and so has the final word, also over the customizer's
        // visibility. Each aspect is replaced only if the override claims it; the rest keeps the
        // value worked out above.
        if (const IParameterOverride* o = parameters->GetIndividualParameterOverride(entry.DefinitionUid)) {
            if (o->ShouldOverrideIsUserVisible()) entry.IsVisible = o->IsUserVisible();
            if (o->ShouldOverrideIsModifiable()) entry.IsModifiable = o->IsModifiable();
            // Only the shown name changes. DefinitionName stays as it was, so FindEntry still
            // accepts it.
            if (o->ShouldOverrideGetName()) entry.ShownName = o->GetName();
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

bool ParameterPanel::FindEntry(const std::wstring& name, ParameterPanelEntry& found) const {
    for (const ParameterPanelEntry& entry : GetEntries()) {
        const std::string& uidName = entry.DefinitionUid.GetName();
        // Any of three names will do: the shown one, the definition's, or the one in the identity.
        // With equal names the first row wins, and found is left untouched when nothing matches.
        if (entry.ShownName != name && entry.DefinitionName != name && FromUtf8(uidName) != name) continue;
        found = entry;
        return true;
    }
    return false;
}

ParameterEditResult ParameterPanel::Edit(int parameterId, const std::wstring& valueText) {
    IElementParameters* parameters = m_element ? m_element->GetElementParameters() : nullptr;
    if (!parameters) return Refused(L"the element has no parameters");
    ParameterPanelEntry entry;
    bool listed = false;
    for (const ParameterPanelEntry& e : GetEntries())
        if (e.ParameterId == parameterId) {
            entry = e;
            listed = true;
            break;
        }
    if (!listed) return Refused(L"the element has no such parameter");
    // Modifiability is taken from the row, so an override counts here as well. Visibility is not
    // asked for: a hidden parameter can be edited by its id.
    if (!entry.IsModifiable) return Refused(L"the parameter " + entry.ShownName + L" cannot be modified");
    OwnerPtr<IParameter> parameter = parameters->GetParameterById(parameterId);
    if (!IParameter::IsValidParameter(parameter)) return Refused(L"the element has no such parameter");
    std::wstring refusal;
    // Parsing puts the value into the parameter object, which the validator and the element then
    // receive. The same presentation formatted the row, so both directions follow the same rules.
    if (!ParameterPresentations::Of(m_presentations, entry.DefinitionUid, *parameter)
             .Parse(valueText, *parameter, m_element->GetDocument(), refusal))
        return Refused(L"\"" + valueText + L"\" is not a value of the parameter " + entry.ShownName +
                       (refusal.empty() ? L"" : L"; " + refusal));
    std::wstring message;
    const IParameterOverride* o = parameters->GetIndividualParameterOverride(entry.DefinitionUid);
    // A validator is used only if the override claims that aspect and supplies one; otherwise the
    // value goes straight to the element.
    const IParameterValidator* validator = o && o->ShouldOverrideGetValidator() ? o->GetValidator() : nullptr;
    if (validator && !validator->Validate(parameter.get(), &message))
        return Refused(message.empty() ? L"the value of " + entry.ShownName + L" was refused by its validator"
                                       : message);
    // The validator runs before this step, so a value it refuses is not handed to the element.
    if (!parameters->SetParameterWithMessage(parameter.get(), &message))
        return Refused(message.empty() ? L"the element did not take the value of " + entry.ShownName : message);
    if (IElementParametersCustomizer* customizer = parameters->GetElementParametersCustomizer()) {
        std::vector<int> supplied;
        if (customizer->IsEnabled()) customizer->ReportParameterDefinitions(&supplied);
        // The customizer hears only of parameters it supplies while enabled, and only after the
        // element has accepted the value.
        if (std::find(supplied.begin(), supplied.end(), parameterId) != supplied.end())
            customizer->OnParameterEdited(parameterId);
    }
    return {true, {}};
}

}  // namespace kest
