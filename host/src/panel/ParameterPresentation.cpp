/*
 * Turns parameter values into the text a user sees, and typed text back into values.
 * ParameterPresentations::Of picks the presentation, either one set for the definition or a
 * default from the parameter itself; Format and Parse then branch on its kind. Parsing is wider
 * than formatting: it also takes numbers, aliases or ids where a name is shown. A parser that
 * finds no match leaves the parameter unset and explains the permitted input in refusal. Where
 * formatting finds no name for a value, it falls back to the plain text.
 */
#include "kest/ParameterPresentation.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <limits>
#include <map>
#include <sstream>

#include "kest/ModelView.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"
#include "kest/ParameterPanel.h"

namespace kest {

namespace {

bool ParseWhole(const std::wstring& text, long long& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    value = std::wcstoll(text.c_str(), &end, 10);
    // The whole text must be a number: "12 m" stops at the space and is refused. A value beyond
    // long long sets errno, which has to be cleared beforehand because success does not reset it.
    return errno == 0 && end && *end == L'\0';
}

bool ParseNumber(const std::wstring& text, double& value) {
    if (text.empty()) return false;
    wchar_t* end = nullptr;
    errno = 0;
    value = std::wcstod(text.c_str(), &end);
    // wcstod also reads words such as "inf" and "nan", hence the test for a finite value. The
    // decimal sign follows the C locale.
    return errno == 0 && end && *end == L'\0' && std::isfinite(value);
}

std::wstring Joined(const std::vector<std::wstring>& names) {
    std::wstring out;
    for (const std::wstring& name : names) out += (out.empty() ? L"" : L", ") + name;
    return out;
}

// The text as its storage type reads it; false when it is none of its values.
bool SetPlain(IParameter& parameter, const std::wstring& text) {
    long long whole = 0;
    double number = 0;
    switch (parameter.GetStorageType()) {
        case ParameterStorageType::String: return parameter.SetValueAsString(text);
        case ParameterStorageType::Int:
            // Checked as long long before narrowing, so 3000000000 is refused instead of becoming
            // some other int.
            if (!ParseWhole(text, whole) || whole < std::numeric_limits<int>::min() ||
                whole > std::numeric_limits<int>::max())
                return false;
            return parameter.SetValueAsInt(static_cast<int>(whole));
        case ParameterStorageType::Bool:
            if (text == L"true" || text == L"1") return parameter.SetValueAsBool(true);
            if (text == L"false" || text == L"0") return parameter.SetValueAsBool(false);
            return false;
        case ParameterStorageType::ElementId:
            return ParseWhole(text, whole) && parameter.SetValueAsElementId(ElementId(whole));
        case ParameterStorageType::Double: return ParseNumber(text, number) && parameter.SetValueAsDouble(number);
        default: return false;
    }
}

std::wstring FormatPlain(const IParameter& parameter) {
    switch (parameter.GetStorageType()) {
        case ParameterStorageType::Double: return ParameterPanel::FormatDouble(parameter.GetValueAsDouble());
        case ParameterStorageType::Bool: return parameter.GetValueAsBool() ? L"true" : L"false";
        default: return parameter.GetValueAsString();
    }
}

bool SetSwitch(IParameter& parameter, bool on) {
    // A switch may sit on an integer parameter too, which then stores 1 or 0.
    if (parameter.GetStorageType() == ParameterStorageType::Bool) return parameter.SetValueAsBool(on);
    return parameter.SetValueAsInt(on ? 1 : 0);
}

// "a:b" (a full-width colon too) as a / b, or a decimal; false for anything else.
bool ReadScale(const std::wstring& text, double& scale) {
    // The ASCII colon is looked for first, and the full-width one only if there is none. Text
    // without either is read as a decimal.
    size_t colon = text.find(L':');
    if (colon == std::wstring::npos) colon = text.find(L'\uFF1A');
    if (colon == std::wstring::npos) return ParseNumber(text, scale);
    double paper = 0, model = 0;
    // "1:100" gives 1 / 100 = 0.01. A model side of zero or less is refused, which also rules out
    // dividing by zero; the paper side is not limited here, as ParseScale checks the range of the
    // result.
    if (!ParseNumber(text.substr(0, colon), paper) || !ParseNumber(text.substr(colon + 1), model) || model <= 0)
        return false;
    scale = paper / model;
    return std::isfinite(scale);
}

// One side of a ratio: whole when it is within rounding of a whole number.
std::wstring RatioSide(double value) {
    const double whole = std::round(value);
    // The tolerance grows with the value: near 100 it is 0.0001, so a reciprocal such as
    // 99.99999999 is still shown as 100. Below 1 it stays at 0.000001.
    if (std::fabs(value - whole) <= 1e-6 * std::max(1.0, value)) return ParameterPanel::FormatDouble(whole);
    std::wostringstream out;
    // Six digits are enough for an uneven ratio: 1 / 0.3 is shown as 3.33333.
    out.precision(6);
    out << value;
    return out.str();
}

}  // namespace

// The smaller side is written as 1: 0.01 becomes 1:100, 2 becomes 2:1, and exactly 1 becomes 1:1.
// Zero, negative and non-finite scales have no ratio and give an empty text, which Format takes as
// the sign to show the plain number.
std::wstring ParameterPresentation::FormatScale(double scale) {
    if (!std::isfinite(scale) || scale <= 0) return L"";
    if (scale > 1) return RatioSide(scale) + L":1";
    return L"1:" + RatioSide(1.0 / scale);
}

void ParameterPresentations::Set(const UniIdentity& definition, ParameterPresentation presentation) {
    // Keyed by Guid alone, so the name in the identity plays no part. Setting a presentation again
    // replaces the earlier one.
    m_byDefinition[definition.GetGuid()] = std::move(presentation);
}

ParameterPresentation ParameterPresentations::Of(const ParameterPresentations* presentations,
                                                 const UniIdentity& definition, const IParameter& parameter) {
    // A registered presentation wins over the defaults below, whatever the storage type. A null
    // table simply means that there are none.
    if (presentations)
        if (auto it = presentations->m_byDefinition.find(definition.GetGuid());
            it != presentations->m_byDefinition.end())
            return it->second;
    ParameterPresentation presentation;
    // The view scale is shown as a ratio only when it is stored as a double; with another storage
    // type it goes on to the next test.
    if (definition.GetGuid() == GetParamDef_ViewScaleBuiltInParameter()->GetUid().GetGuid() &&
        parameter.GetStorageType() == ParameterStorageType::Double)
        presentation.Shown = ParameterPresentation::Kind::Scale;
    else if (parameter.GetStorageType() == ParameterStorageType::Bool)
        presentation.Shown = ParameterPresentation::Kind::Switch;
    return presentation;
}

std::wstring ParameterPresentation::Format(const IParameter& parameter, IDocument* document) const {
    switch (Shown) {
        case Kind::Switch: return parameter.GetValueAsBool() ? L"是" : L"否";
        case Kind::Scale: {
            const std::wstring ratio = FormatScale(parameter.GetValueAsDouble());
            return ratio.empty() ? FormatPlain(parameter) : ratio;
        }
        case Kind::Choices:
            // With equal values the first choice names it. A number outside the list is shown
            // plainly, so the user still sees what is stored.
            for (const ParameterChoice& choice : Choices)
                if (choice.Value == parameter.GetValueAsInt()) return choice.Name;
            return FormatPlain(parameter);
        case Kind::Element:
            // The candidates are asked for anew on each call, so the names follow the document's
            // present state. An id that is not among them is shown plainly.
            if (Elements)
                for (const ParameterElementChoice& element : Elements(document))
                    if (element.Id == parameter.GetValueAsElementId()) return element.Name;
            return FormatPlain(parameter);
        case Kind::Plain: break;
    }
    return FormatPlain(parameter);
}

bool ParameterPresentation::Parse(const std::wstring& text, IParameter& parameter, IDocument* document,
                                  std::wstring& refusal) const {
    // Cleared first, so that a refusal from an earlier call cannot remain. It stays empty for
    // plain values, where a false result carries no explanation.
    refusal.clear();
    switch (Shown) {
        case Kind::Switch: return ParseSwitch(text, parameter, refusal);
        case Kind::Scale: return ParseScale(text, parameter, refusal);
        case Kind::Choices: return ParseChoice(text, parameter, refusal);
        case Kind::Element: return ParseElement(text, parameter, document, refusal);
        case Kind::Plain: break;
    }
    return SetPlain(parameter, text);
}

bool ParameterPresentation::ParseSwitch(const std::wstring& text, IParameter& parameter, std::wstring& refusal) {
    // Only these exact spellings count; case and surrounding spaces are not adjusted.
    if (text == L"是" || text == L"true" || text == L"1") return SetSwitch(parameter, true);
    if (text == L"否" || text == L"false" || text == L"0") return SetSwitch(parameter, false);
    refusal = L"allowed: 是, 否, true, false, 1, 0";
    return false;
}

bool ParameterPresentation::ParseScale(const std::wstring& text, IParameter& parameter, std::wstring& refusal) {
    // Both limits are allowed. When the text cannot be read, the range is not tested at all.
    if (double scale = 0; ReadScale(text, scale) && scale >= MinScale && scale <= MaxScale)
        return parameter.SetValueAsDouble(scale);
    // The larger limit is named first because the text runs from the largest scale to the
    // smallest.
    refusal = L"allowed: a scale from " + FormatScale(MaxScale) + L" to " + FormatScale(MinScale) +
              L", as a ratio such as 1:100 or a decimal such as 0.01";
    return false;
}

bool ParameterPresentation::ParseChoice(const std::wstring& text, IParameter& parameter, std::wstring& refusal) const {
    long long number = 0;
    const bool isNumber = ParseWhole(text, number);
    std::vector<std::wstring> names;
    for (const ParameterChoice& choice : Choices) {
        // Name, number and alias are tried on one choice before the next is looked at, so the
        // first choice that matches in any way wins. A number must equal a choice's value; it is
        // not a position in the list.
        const bool named = choice.Name == text || (isNumber && number == choice.Value) ||
                           std::find(choice.Aliases.begin(), choice.Aliases.end(), text) != choice.Aliases.end();
        if (named) return parameter.SetValueAsInt(choice.Value);
        // Collected along the way, so the list is complete once no choice has matched.
        names.push_back(choice.Name);
    }
    refusal = L"allowed: " + Joined(names);
    return false;
}

// A name first: an element's name may look like another's id.
bool ParameterPresentation::ParseElement(const std::wstring& text, IParameter& parameter, IDocument* document,
                                         std::wstring& refusal) const {
    const std::vector<ParameterElementChoice> elements =
        Elements ? Elements(document) : std::vector<ParameterElementChoice>{};
    // The whole list is searched by name before any id is considered: if one element is named "12"
    // and another has the id 12, the text "12" selects the named one.
    for (const ParameterElementChoice& element : elements)
        if (element.Name == text) return parameter.SetValueAsElementId(element.Id);
    long long number = 0;
    const bool isNumber = ParseWhole(text, number);
    std::vector<std::wstring> names;
    for (const ParameterElementChoice& element : elements) {
        // The id must belong to a listed candidate, so a number cannot select an element that the
        // presentation does not offer. Without a candidate source the list is empty and the text
        // is refused.
        if (isNumber && element.Id == ElementId(number)) return parameter.SetValueAsElementId(element.Id);
        names.push_back(element.Name);
    }
    refusal = L"no " + ElementKind + L" has that name or id; allowed: " + Joined(names);
    return false;
}

}  // namespace kest
