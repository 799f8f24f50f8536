/*
 * Provides the text parameters of a drawing frame's title block and tells which elements carry
 * them. A fixed table is turned once into definitions that live until the program ends, and the
 * lookups by field, category, element or uid hand out pointers into that one set, so callers never
 * own them. Anything that is not a drawing frame instance gets a shared empty list. CheckText
 * stands apart from the definitions and judges a text value.
 */
#include "kest/FamilyParameters.h"

#include <array>

#include "kest/Element.h"
#include "kest/GenericElement.h"
#include "kest/ParameterDefinition.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace kest {

namespace {

constexpr const wchar_t* kTitleBlockGroup = L"图签";

struct FieldText {
    // The field's identity: Find compares GUIDs and ignores uidName, so a changed GUID would no
    // longer match uids already stored.
    const char* guid;
    const char* uidName;
    const wchar_t* name;
    const wchar_t* description;
};

// In TitleBlockField's order.
constexpr std::array<FieldText, 8> kTitleBlockFields = {{
    {"{3A6E1F52-8C07-4B9D-A1E4-6F2C9D0B7E11}", "PD - TitleBlockProject", L"项目名称", L"图纸所属项目的名称"},
    {"{3A6E1F52-8C07-4B9D-A1E4-6F2C9D0B7E12}", "PD - TitleBlockStage", L"设计阶段", L"方案、初设或施工图等"},
    {"{3A6E1F52-8C07-4B9D-A1E4-6F2C9D0B7E13}", "PD - TitleBlockDesignedBy", L"设计", L"设计人"},
    {"{3A6E1F52-8C07-4B9D-A1E4-6F2C9D0B7E14}", "PD - TitleBlockDrawnBy", L"制图", L"制图人"},
    {"{3A6E1F52-8C07-4B9D-A1E4-6F2C9D0B7E15}", "PD - TitleBlockCheckedBy", L"校对", L"校对人"},
    {"{3A6E1F52-8C07-4B9D-A1E4-6F2C9D0B7E16}", "PD - TitleBlockApprovedBy", L"审定", L"审定人"},
    {"{3A6E1F52-8C07-4B9D-A1E4-6F2C9D0B7E17}", "PD - TitleBlockDate", L"日期", L"出图日期"},
    {"{3A6E1F52-8C07-4B9D-A1E4-6F2C9D0B7E18}", "PD - TitleBlockRevision", L"版本", L"图纸的版本或修改号"},
}};

std::vector<OwnerPtr<IParameterDefinition>> MakeTitleBlockFields() {
    std::vector<OwnerPtr<IParameterDefinition>> made;
    made.reserve(kTitleBlockFields.size());
    for (const FieldText& field : kTitleBlockFields)
        made.push_back(IParameterDefinition::CreateByHost(
            UniIdentity::Create(GuidUtils::FromString(field.guid), field.uidName), field.name, kTitleBlockGroup,
            field.description, ParameterStorageType::String, ParameterUnitType::NoUnit, ParameterDisplayType::TextBox));
    return made;
}

const std::vector<OwnerPtr<IParameterDefinition>>& TitleBlockFields() {
    // Built on first use and not changed afterwards, so pointers to the definitions stay valid.
    static const std::vector<OwnerPtr<IParameterDefinition>> s_fields = MakeTitleBlockFields();
    return s_fields;
}

const std::vector<const IParameterDefinition*>& FrameFields() {
    // Borrows from TitleBlockFields, whose static is finished first and is therefore destroyed
    // after this list.
    static const std::vector<const IParameterDefinition*> s_list = [] {
        std::vector<const IParameterDefinition*> list;
        list.reserve(TitleBlockFields().size());
        for (const auto& field : TitleBlockFields()) list.push_back(field.get());
        return list;
    }();
    return s_list;
}

const std::vector<const IParameterDefinition*>& NoFields() {
    // Callers receive a reference, so the empty list has to outlive the call.
    static const std::vector<const IParameterDefinition*> s_none;
    return s_none;
}

// Tab (0x09) and line feed (0x0A) fall in the first range, so a text of several lines is refused
// too.
bool IsControl(wchar_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); }

// What no decoding of valid UTF-8 gives: a lone surrogate, a value past
// Unicode, or the replacement character a decoder puts for a bad byte.
bool IsBadCharacter(wchar_t c) {
    const auto code = static_cast<unsigned long>(c);
    return (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF || code == 0xFFFD;
}

}  // namespace

const IParameterDefinition* GetParamDef_TitleBlockField(TitleBlockField field) {
    const auto index = static_cast<size_t>(field);
    // One comparison covers both ends, as a negative value would become a huge index: 7 gives the
    // last field, 8 gives null.
    return index < TitleBlockFields().size() ? TitleBlockFields()[index].get() : nullptr;
}

const std::vector<const IParameterDefinition*>& FamilyParameters::Of(const UniIdentity& categoryUid) {
    if (categoryUid.GetGuid() == qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME.GetGuid())
        return FrameFields();
    return NoFields();
}

const std::vector<const IParameterDefinition*>& FamilyParameters::OfElement(const IElement* element) {
    // The category alone is not enough: an element that is no instance gets the empty list even if
    // its category is the drawing frame.
    if (!ObjectCast<IInstance>(element)) return NoFields();
    const IElementBasicInformation* info = element->GetBasicInformation();
    return info ? Of(info->GetCategoryUid()) : NoFields();
}

// Searches the title block fields without regard to category; null means the uid is none of them.
const IParameterDefinition* FamilyParameters::Find(const UniIdentity& uid) {
    for (const IParameterDefinition* field : FrameFields())
        if (field->GetUid().GetGuid() == uid.GetGuid()) return field;
    return nullptr;
}

// An empty result means the text is accepted, and an empty text is. A length of exactly
// kMaxTextLength still passes; after that the first offending character decides the message.
std::wstring FamilyParameters::CheckText(const std::wstring& text) {
    if (text.size() > kMaxTextLength)
        return L"the text is longer than " + std::to_wstring(kMaxTextLength) + L" characters";
    for (const wchar_t c : text) {
        if (IsControl(c)) return L"the text holds a control character";
        if (IsBadCharacter(c)) return L"the text is not valid UTF-8";
    }
    return {};
}

}  // namespace kest
