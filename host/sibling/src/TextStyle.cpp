/*
 * Holds text styles as external objects of generic elements and manages them per document. A style
 * is reached from an element id through its generic element to the object inside, and the manager
 * builds its lists and name lookups on that path, keeping no list of its own. Edits go through
 * setters that end in one common step, which records the element as changed and marks the style's
 * regeneration data. The schema lists the fields for the host's storage and has to follow the
 * input structure.
 */
#include "qim/TextStyle.h"

#include "documents/DocumentServices.h"
#include "files/HostObjects.h"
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

// Null at any stage gives null: no document, an element that is not generic, or an external object
// of another kind.
const TextStyle* TextStyle::Get(kest::IDocument* document, const kest::ElementId& id) {
    const auto* element = document ? kest::ObjectCast<kest::IGenericElement>(document->GetElement(id)) : nullptr;
    return element ? kest::ObjectCast<TextStyle>(element->GetExternalObject()) : nullptr;
}

kest::ElementId TextStyle::GetOwnerElementId() const {
    return m_owner ? m_owner->GetElementId() : kest::ElementId::InvalidID;
}

// The index is created once per process and shared by all styles; the element id tells them apart.
// The style in element 42 yields {42, s_index, -1}.
kest::RegenDataId TextStyle::GetStyleChangeRdId() const {
    static const int s_index = kest::IRegeneratorDataIdCreator::CreateRegenDataId("StyleChange", "TextStyle");
    return {GetOwnerElementId().AsInt64(), s_index, -1};
}

// The setters do not compare with the old value, so setting the same font again still counts as a
// change.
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

// Replaces everything except the name. Styles are looked up by name and only AddTextStyle checks
// that it is unique, so a name coming in here could create a duplicate.
void TextStyle::SetData(const TextStyleInput& data) {
    // Saved first, because the assignment overwrites the name along with the rest.
    const std::wstring name = m_data.Name;
    m_data = data;
    m_data.Name = name;
    Changed();
}

// The edit is recorded against the style's element and marks its style data.
void TextStyle::Changed() {
    // A style that is not yet in an element takes the new value without any record, as there is no
    // document to tell.
    kest::IDocument* document = m_owner ? m_owner->GetDocument() : nullptr;
    if (!document) return;
    document->RecordElementChange(GetOwnerElementId());
    document->GetRegenerator()->MarkRegenDataId(GetStyleChangeRdId());
}

kest::Guid TextStyle::GetClassGuid() const { return kest::GuidUtils::GetInvalid(); }
const kest::ISerializationBehavior* TextStyle::GetSerializationBehavior() const { return nullptr; }
const kest::ICloneBehavior* TextStyle::GetCloneBehavior() const { return nullptr; }

// Keeps a plain back pointer; from here on Changed can reach the document and the id of the
// element.
bool TextStyle::SetOwnerElement(kest::IElement* owner) {
    m_owner = owner;
    return true;
}

void TextStyle::UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) {}
void TextStyle::ReportParents(kest::IElementParentReporter&) const {}

namespace {

// A text style is stored as a host object of the kind "qim::TextStyle", the
// fields of what it is made of as values; the colour's reserved bytes as one
// 16-bit number, the first byte low.
const kest::HostSchema<TextStyleInput>& TextStyleSchema() {
    using D = TextStyleInput;
    static const kest::HostSchema<D> s_schema =
        kest::HostSchema<D>(TextStyle::ClassType())
            .Member("Name", &D::Name)
            .Member("Font", &D::Font)
            .Member("CharSize", &D::CharSize)
            .Access<uint32_t>(
                "ColorRgb", [](const D& d) { return d.Color.Rgb; }, [](D& d, uint32_t rgb) { d.Color.Rgb = rgb; })
            .Access<uint16_t>(
                "ColorReserved", [](const D& d) { return d.Color.Reserved[0] | d.Color.Reserved[1] << 8; },
                [](D& d, uint16_t reserved) {
                    // Reverses the packing: reserved bytes 0x34 and 0x12 are stored as 0x1234, and
                    // the cast keeps the low byte 0x34.
                    d.Color.Reserved[0] = static_cast<uint8_t>(reserved);
                    // The shift brings down the high byte, 0x12 in that example.
                    d.Color.Reserved[1] = static_cast<uint8_t>(reserved >> 8);
                })
            .Access<uint8_t>(
                "ColorByLayer", [](const D& d) { return d.Color.ByLayer; },
                [](D& d, uint8_t byLayer) { d.Color.ByLayer = byLayer; })
            .Member("WidthFactor", &D::WidthFactor)
            .Member("CharacterSpacing", &D::CharacterSpacing)
            .Member("LineSpacing", &D::LineSpacing)
            .Member("UseTrueType", &D::UseTrueType)
            .Member("BigFont", &D::BigFont)
            .Member("ShapeFont", &D::ShapeFont)
            .Member("IsVertical", &D::IsVertical);
    return s_schema;
}

// Unchecked cast; it relies on the registration tying this function to the TextStyle class type.
TextStyleInput TextStyleData(const kest::IExternalObject& object) {
    return static_cast<const TextStyle&>(object).GetData();
}

kest::OwnerPtr<kest::IExternalObject> MakeTextStyle(const TextStyleInput& data) {
    return kest::OwnerPtr<kest::IExternalObject>(new TextStyle(data));
}

const kest::HostObjectRegistration<kest::IExternalObject> s_textStyleKind(TextStyleSchema(), &TextStyleData,
                                                                          &MakeTextStyle);

}  // namespace

ITextStyleManager::~ITextStyleManager() = default;

ITextStyleManager* ITextStyleManager::Get(kest::IDocument* document) { return TextStyleManager::Get(document); }

TextStyleManager* TextStyleManager::Get(kest::IDocument* document) {
    return kest::GetOrCreateService<TextStyleManager>(document, "qim::TextStyleManager");
}

// Elements of the category that hold no TextStyle are left out, so each id returned here resolves
// to a style.
std::vector<kest::ElementId> TextStyleManager::GetTextStyleIds() const {
    std::vector<kest::ElementId> ids;
    for (kest::IElement* element : m_document->GetElementsByCategory(BuiltInCategoryUniIdentities::BICU_TEXT_STYLE))
        if (TextStyle::Get(m_document, element->GetElementId())) ids.push_back(element->GetElementId());
    return ids;
}

// Hands out a style for editing. Dropping const is well defined because the style objects are
// created as non-const.
TextStyle* TextStyleManager::GetTextStyle(const kest::ElementId& id) const {
    return const_cast<TextStyle*>(TextStyle::Get(m_document, id));
}

TextStyle* TextStyleManager::GetTextStyle(const std::wstring& name) const {
    // The comparison is exact, including case. The style needs no null check since GetTextStyleIds
    // has already filtered the ids.
    for (const kest::ElementId& id : GetTextStyleIds())
        if (TextStyle* style = GetTextStyle(id); style->GetName() == name) return style;
    return nullptr;
}

bool TextStyleManager::IsExist(const kest::ElementId& id) const { return GetTextStyle(id) != nullptr; }

const TextStyle* TextStyleManager::AddTextStyle(const TextStyleInput& input) {
    // A name that is taken gives null, not the existing style, so a caller who wants that one has
    // to ask for it by name.
    if (input.Name.empty() || GetTextStyle(input.Name)) return nullptr;
    kest::IGenericElement* element =
        kest::IGenericElement::Create(m_document, input.Name, BuiltInCategoryUniIdentities::BICU_TEXT_STYLE);
    if (!element) return nullptr;
    auto style = kest::OwnerPtr<TextStyle>(new TextStyle(input));
    // Taken before the move below, which leaves `style` empty; the element owns the object
    // afterwards.
    const TextStyle* result = style.get();
    element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(style)));
    return result;
}

}  // namespace qim
