#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "kest/Document.h"
#include "kest/ExternalObject.h"
#include "kest/Regeneration.h"

namespace qim {

#pragma pack(push, 1)
// A text colour as stored: 0xRRGGBB, two reserved bytes and a by-layer flag.
struct KEST_API TextStyleColor {
    uint32_t Rgb = 0;
    uint8_t Reserved[2] = {0, 0};
    uint8_t ByLayer = 0;
    bool operator==(const TextStyleColor&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(TextStyleColor) == 7, "a text colour is seven bytes");

// What a new text style is made of, field by field.
struct KEST_API TextStyleInput {
    std::wstring Name;
    std::wstring Font;
    double CharSize = 0.0;
    TextStyleColor Color;
    double WidthFactor = 1.0;
    double CharacterSpacing = 1.0;
    double LineSpacing = 1.0;
    bool UseTrueType = true;
    std::wstring BigFont;
    std::wstring ShapeFont;
    bool IsVertical = false;
};

// A text style: the external object of a generic element of the category
// BICU_TEXT_STYLE. Every edit marks its style-change data.
class KEST_API TextStyle final : public kest::IExternalObject {
public:
    explicit TextStyle(const TextStyleInput& input);
    ~TextStyle() override;
    static const char* ClassType();  // "qim::TextStyle"
    const char* ObjectKind() const override;
    void* QueryObject(const char* kind) const override;

    // The style whose element has that id, or null.
    static const TextStyle* Get(kest::IDocument* document, const kest::ElementId& id);

    kest::ElementId GetOwnerElementId() const;
    kest::RegenDataId GetStyleChangeRdId() const;

    const std::wstring& GetName() const { return m_data.Name; }
    const std::wstring& GetFont() const { return m_data.Font; }
    double GetCharSize() const { return m_data.CharSize; }
    const TextStyleColor& GetColor() const { return m_data.Color; }
    double GetWidthFactor() const { return m_data.WidthFactor; }
    double GetCharacterSpacing() const { return m_data.CharacterSpacing; }
    double GetLineSpacing() const { return m_data.LineSpacing; }
    bool IsUseTrueType() const { return m_data.UseTrueType; }
    const std::wstring& GetBigFont() const { return m_data.BigFont; }
    const std::wstring& GetShapeFont() const { return m_data.ShapeFont; }
    bool IsVertical() const { return m_data.IsVertical; }
    const TextStyleInput& GetData() const { return m_data; }

    void SetFont(const std::wstring& font);
    void SetCharSize(double size);
    void SetWidthFactor(double factor);
    // All fields but the name at once.
    void SetData(const TextStyleInput& data);

    // External-object face.
    kest::Guid GetClassGuid() const override;
    const kest::ISerializationBehavior* GetSerializationBehavior() const override;
    const kest::ICloneBehavior* GetCloneBehavior() const override;
    bool SetOwnerElement(kest::IElement* owner) override;
    kest::IElement* GetOwnerElement() override { return m_owner; }
    const kest::IElement* GetOwnerElement() const override { return m_owner; }
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>& deletedElementIds) override;
    void ReportParents(kest::IElementParentReporter& reporter) const override;
    bool FinishEditing() override { return true; }

private:
    void Changed();
    TextStyleInput m_data;
    kest::IElement* m_owner = nullptr;
};

class KEST_API ITextStyleManager {
public:
    virtual ~ITextStyleManager();
    // The document's manager, or null.
    static ITextStyleManager* Get(kest::IDocument* document);

    // The ids of the document's text styles, in creation order.
    virtual std::vector<kest::ElementId> GetTextStyleIds() const = 0;
    virtual TextStyle* GetTextStyle(const kest::ElementId& id) const = 0;
    virtual TextStyle* GetTextStyle(const std::wstring& name) const = 0;
    virtual bool IsExist(const kest::ElementId& id) const = 0;
    // A new style element; null if the name is taken or empty.
    virtual const TextStyle* AddTextStyle(const TextStyleInput& input) = 0;
};

// The text styles of one document, kept as its elements.
class KEST_API TextStyleManager final : public ITextStyleManager, public kest::IDocumentService {
public:
    explicit TextStyleManager(kest::IDocument* document) : m_document(document) {}
    static TextStyleManager* Get(kest::IDocument* document);

    std::vector<kest::ElementId> GetTextStyleIds() const override;
    TextStyle* GetTextStyle(const kest::ElementId& id) const override;
    TextStyle* GetTextStyle(const std::wstring& name) const override;
    bool IsExist(const kest::ElementId& id) const override;
    const TextStyle* AddTextStyle(const TextStyleInput& input) override;

private:
    kest::IDocument* m_document;
};

}  // namespace qim
