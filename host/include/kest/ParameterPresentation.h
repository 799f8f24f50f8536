#pragma once
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "kest/ElementId.h"
#include "kest/Guid.h"
#include "kest/KestApi.h"

namespace kest {

class IDocument;
class IParameter;

// A number the panel offers under a name; the aliases are accepted as well.
struct KEST_API ParameterChoice {
    int Value = 0;
    std::wstring Name;
    std::vector<std::wstring> Aliases;
};

// An element the panel offers by its name.
struct KEST_API ParameterElementChoice {
    ElementId Id;
    std::wstring Name;
};

// How the property panel shows the values of one parameter definition and
// reads what the user types. The stored value is the parameter's own: only
// its text changes.
//   Plain    the value as its storage type writes it.
//   Switch   是/否; accepts 是, 否, true, false, 1, 0.
//   Choices  an integer by the name of its choice; accepts a choice's name,
//            an alias or its number, and refuses any other value, naming the choices.
//   Scale    a view scale as a ratio, "1:100" (or "5:1"); accepts a ratio or a
//            decimal between MinScale and MaxScale and refuses any other.
//   Element  an element id by the name of the element; accepts the name or
//            the id of one of Elements(document), which ElementKind names in
//            the refusal.
struct KEST_API ParameterPresentation {
    enum class Kind { Plain, Switch, Choices, Scale, Element };
    Kind Shown = Kind::Plain;
    std::vector<ParameterChoice> Choices;
    std::function<std::vector<ParameterElementChoice>(IDocument*)> Elements;
    std::wstring ElementKind;

    // A drawing's scale from 10:1 (an enlarged detail) to 1:100000 (a
    // regional plan): outside these a view on a sheet is either larger than
    // any paper or smaller than a pen's line.
    static constexpr double MinScale = 1e-5;
    static constexpr double MaxScale = 10.0;

    // The parameter's value as the panel shows it.
    std::wstring Format(const IParameter& parameter, IDocument* document) const;
    // Sets the parameter from the text; false, with the reason in `refusal`
    // (empty when the text is no value of the storage type at all), and the
    // parameter unchanged otherwise.
    bool Parse(const std::wstring& text, IParameter& parameter, IDocument* document, std::wstring& refusal) const;

    // A scale as a ratio: 0.01 as "1:100", 2 as "2:1"; empty for no positive finite scale.
    static std::wstring FormatScale(double scale);

private:
    static bool ParseSwitch(const std::wstring& text, IParameter& parameter, std::wstring& refusal);
    static bool ParseScale(const std::wstring& text, IParameter& parameter, std::wstring& refusal);
    bool ParseChoice(const std::wstring& text, IParameter& parameter, std::wstring& refusal) const;
    bool ParseElement(const std::wstring& text, IParameter& parameter, IDocument* document,
                      std::wstring& refusal) const;
};

// The presentations a panel uses, by definition GUID.
class KEST_API ParameterPresentations {
public:
    void Set(const UniIdentity& definition, ParameterPresentation presentation);
    // What Set gave the definition, else Scale for the host's view scale,
    // Switch for a boolean, Plain otherwise; `presentations` may be null.
    static ParameterPresentation Of(const ParameterPresentations* presentations, const UniIdentity& definition,
                                    const IParameter& parameter);

private:
    std::map<Guid, ParameterPresentation> m_byDefinition;
};

}  // namespace kest
