#include "qim/TextStyle.h"

#include "documents/DocumentServices.h"
#include "files/HostObjects.h"
#include "files/HostValues.h"
#include "foundation/HostClassType.h"
#include "kest/GenericElement.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qim {

KEST_DEFINE_CLASS_TYPE(TextStyle, "qim::TextStyle")

TextStyle::TextStyle(const TextStyleInput& input) : m_data(input) {}
TextStyle::~TextStyle() = default;

const char* TextStyle::ObjectKind() const { return ClassType(); }
void* TextStyle::QueryObject(const char* kind) const {
    return KEST_QUERY_SELF_THEN(TextStyle, kest::IExternalObject, kind);
}

const TextStyle* TextStyle::Get(kest::IDocument* document, const kest::ElementId& id) {
    const auto* element = document ? kest::ObjectCast<kest::IGenericElement>(document->GetElement(id)) : nullptr;
    return element ? kest::ObjectCast<TextStyle>(element->GetExternalObject()) : nullptr;
}

kest::ElementId TextStyle::GetOwnerElementId() const {
    return m_owner ? m_owner->GetElementId() : kest::ElementId::InvalidID;
}

kest::RegenDataId TextStyle::GetStyleChangeRdId() const {
    static const int s_index = kest::IRegeneratorDataIdCreator::CreateRegenDataId("StyleChange", "TextStyle");
    return {GetOwnerElementId().AsInt64(), s_index, -1};
}

void TextStyle::SetFont(const std::wstring& font) {
    m_data.Font = font;
    Changed();
}

void TextStyle::SetCharSize(double size) {
    m_data.CharSize = size;
    Changed();
}

void TextStyle::SetWidthFactor(double factor) {
    m_data.WidthFactor = factor;
    Changed();
}

void TextStyle::SetData(const TextStyleInput& data) {
    const std::wstring name = m_data.Name;
    m_data = data;
    m_data.Name = name;
    Changed();
}

// The edit is recorded against the style's element and marks its style data.
void TextStyle::Changed() {
    kest::IDocument* document = m_owner ? m_owner->GetDocument() : nullptr;
    if (!document) return;
    document->RecordElementChange(GetOwnerElementId());
    document->GetRegenerator()->MarkRegenDataId(GetStyleChangeRdId());
}

kest::Guid TextStyle::GetClassGuid() const { return kest::GuidUtils::GetInvalid(); }
const kest::ISerializationBehavior* TextStyle::GetSerializationBehavior() const { return nullptr; }
const kest::ICloneBehavior* TextStyle::GetCloneBehavior() const { return nullptr; }

bool TextStyle::SetOwnerElement(kest::IElement* owner) {
    m_owner = owner;
    return true;
}

void TextStyle::UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) {}
void TextStyle::ReportParents(kest::IElementParentReporter&) const {}

namespace {

// A text style is stored as a host object of the kind "qim::TextStyle", its fields as values.
void SaveTextStyle(const kest::IExternalObject& object, kest::HostValues& values) {
    const TextStyleInput& d = static_cast<const TextStyle&>(object).GetData();
    kest::PutHostValue(values, "Name", "std::wstring", d.Name);
    kest::PutHostValue(values, "Font", "std::wstring", d.Font);
    kest::PutHostValue(values, "CharSize", "double", d.CharSize);
    kest::PutHostWhole(values, "ColorRgb", d.Color.Rgb);
    kest::PutHostWhole(values, "ColorReserved", static_cast<uint16_t>(d.Color.Reserved[0] | d.Color.Reserved[1] << 8));
    kest::PutHostWhole(values, "ColorByLayer", d.Color.ByLayer);
    kest::PutHostValue(values, "WidthFactor", "double", d.WidthFactor);
    kest::PutHostValue(values, "CharacterSpacing", "double", d.CharacterSpacing);
    kest::PutHostValue(values, "LineSpacing", "double", d.LineSpacing);
    kest::PutHostValue(values, "UseTrueType", "Bool", d.UseTrueType);
    kest::PutHostValue(values, "BigFont", "std::wstring", d.BigFont);
    kest::PutHostValue(values, "ShapeFont", "std::wstring", d.ShapeFont);
    kest::PutHostValue(values, "IsVertical", "Bool", d.IsVertical);
}

kest::OwnerPtr<kest::IExternalObject> MakeTextStyle(const kest::HostValues& values) {
    using kest::HostValueOr;
    TextStyleInput d;
    d.Name = HostValueOr(values, "Name", d.Name);
    d.Font = HostValueOr(values, "Font", d.Font);
    d.CharSize = HostValueOr(values, "CharSize", d.CharSize);
    d.Color.Rgb = static_cast<uint32_t>(HostValueOr(values, "ColorRgb", 0.0));
    const auto reserved = static_cast<uint32_t>(HostValueOr(values, "ColorReserved", 0.0));
    d.Color.Reserved[0] = static_cast<uint8_t>(reserved);
    d.Color.Reserved[1] = static_cast<uint8_t>(reserved >> 8);
    d.Color.ByLayer = static_cast<uint8_t>(HostValueOr(values, "ColorByLayer", 0.0));
    d.WidthFactor = HostValueOr(values, "WidthFactor", d.WidthFactor);
    d.CharacterSpacing = HostValueOr(values, "CharacterSpacing", d.CharacterSpacing);
    d.LineSpacing = HostValueOr(values, "LineSpacing", d.LineSpacing);
    d.UseTrueType = HostValueOr(values, "UseTrueType", d.UseTrueType);
    d.BigFont = HostValueOr(values, "BigFont", d.BigFont);
    d.ShapeFont = HostValueOr(values, "ShapeFont", d.ShapeFont);
    d.IsVertical = HostValueOr(values, "IsVertical", d.IsVertical);
    return kest::OwnerPtr<kest::IExternalObject>(new TextStyle(d));
}

const kest::HostObjectRegistration<kest::IExternalObject> s_textStyleKind(TextStyle::ClassType(), &SaveTextStyle,
                                                                          &MakeTextStyle);

}  // namespace

ITextStyleManager::~ITextStyleManager() = default;

ITextStyleManager* ITextStyleManager::Get(kest::IDocument* document) { return TextStyleManager::Get(document); }

TextStyleManager* TextStyleManager::Get(kest::IDocument* document) {
    return kest::GetOrCreateService<TextStyleManager>(document, "qim::TextStyleManager");
}

std::vector<kest::ElementId> TextStyleManager::GetTextStyleIds() const {
    std::vector<kest::ElementId> ids;
    for (kest::IElement* element : m_document->GetElementsByCategory(BuiltInCategoryUniIdentities::BICU_TEXT_STYLE))
        if (TextStyle::Get(m_document, element->GetElementId())) ids.push_back(element->GetElementId());
    return ids;
}

TextStyle* TextStyleManager::GetTextStyle(const kest::ElementId& id) const {
    return const_cast<TextStyle*>(TextStyle::Get(m_document, id));
}

TextStyle* TextStyleManager::GetTextStyle(const std::wstring& name) const {
    for (const kest::ElementId& id : GetTextStyleIds())
        if (TextStyle* style = GetTextStyle(id); style->GetName() == name) return style;
    return nullptr;
}

bool TextStyleManager::IsExist(const kest::ElementId& id) const { return GetTextStyle(id) != nullptr; }

const TextStyle* TextStyleManager::AddTextStyle(const TextStyleInput& input) {
    if (input.Name.empty() || GetTextStyle(input.Name)) return nullptr;
    kest::IGenericElement* element =
        kest::IGenericElement::Create(m_document, input.Name, BuiltInCategoryUniIdentities::BICU_TEXT_STYLE);
    auto style = kest::OwnerPtr<TextStyle>(new TextStyle(input));
    const TextStyle* result = style.get();
    element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(style)));
    return result;
}

}  // namespace qim
