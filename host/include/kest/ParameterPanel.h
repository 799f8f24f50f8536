#pragma once
#include <string>
#include <vector>

#include "kest/Guid.h"
#include "kest/KestApi.h"

namespace kest {

class IElement;
class ParameterPresentations;

// One row of the property panel.
struct KEST_API ParameterPanelEntry {
    int ParameterId = -1;
    UniIdentity DefinitionUid;
    // The definition's display name and group ("标题名称", "标题内容").
    std::wstring DefinitionName;
    std::wstring GroupName;
    // What the panel shows as the name: an override's name, else the definition's.
    std::wstring ShownName;
    std::wstring ValueText;
    bool IsVisible = false;
    bool IsModifiable = false;
};

struct KEST_API ParameterEditResult {
    bool Succeeded = false;
    // Why the edit was refused; empty on success.
    std::wstring Message;
};

// The property panel of one element: its parameters in the order the element
// reports them, and their edits. The element must outlive the panel.
//
// Visible: a parameter a customizer supplies is shown, any other by its
// user-visible attribute; an override that overrides visibility decides.
// Modifiable: the element's answer (IElementParameters::IsParameterModifiable),
// then the override's. Values are shown and read as the definition's
// ParameterPresentation says: the panel's presentations, else the defaults. An edit parses the text, runs the validator
// (the override's when it overrides the validator, none otherwise) and only then writes; a refusal writes nothing.
class KEST_API ParameterPanel {
public:
    // `presentations`, when given, must outlive the panel.
    explicit ParameterPanel(IElement* element, const ParameterPresentations* presentations = nullptr)
        : m_element(element), m_presentations(presentations) {}

    std::vector<ParameterPanelEntry> GetEntries() const;
    // The entry whose shown name, definition name or definition uid name is `name`; false when none.
    bool FindEntry(const std::wstring& name, ParameterPanelEntry& entry) const;
    ParameterEditResult Edit(int parameterId, const std::wstring& valueText);

    // A value as the panel shows it; the inverse parse of Edit.
    static std::wstring FormatDouble(double value);

private:
    IElement* m_element;
    const ParameterPresentations* m_presentations;
};

}  // namespace kest
