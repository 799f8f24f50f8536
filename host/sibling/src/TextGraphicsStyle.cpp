/*
 * Gives each text style a matching graphics style, tied to it by nothing but a name derived from
 * the text style's name. One method creates the graphics style when it is missing, the const one
 * only looks it up. Both resolve the text style and the style manager anew on each call.
 */
#include "qim/TextGraphicsStyle.h"

#include "documents/DocumentServices.h"
#include "kest/GraphicsStyle.h"
#include "qim/TextStyle.h"

namespace qim {

namespace {

// "Notes" becomes "qimText_Notes". Creation and lookup must share this function, or a style that
// was made would not be found again.
std::wstring StyleName(const TextStyle& style) { return L"qimText_" + style.GetName(); }

// Kept as the document's elements: the service itself holds nothing.
class TextGraphicsStyleManager final : public ITextGraphicsStyleManager, public kest::IDocumentService {
public:
    explicit TextGraphicsStyleManager(kest::IDocument* document) : m_document(document) {}

    kest::ElementId GetGraphicsStyleId(const kest::ElementId& textStyleId) override {
        const TextStyle* text = TextStyle::Get(m_document, textStyleId);
        kest::IGraphicsStyleManager* styles = kest::IGraphicsStyleManager::Get(m_document);
        if (!text || !styles) return kest::ElementId::InvalidID;
        const kest::ElementId found = styles->GetGraphicsStyleIdByName(StyleName(*text));
        // An existing style is returned as it is; the text colour is applied only at creation.
        if (found.IsValid()) return found;
        kest::IGraphicsStyle* made = styles->CreateGraphicsStyle(StyleName(*text), kest::UniIdentity::InvalidUid);
        if (!made) return kest::ElementId::InvalidID;
        made->SetColor(text->GetColor().Rgb);
        return made->GetElementId();
    }

    kest::ElementId FindGraphicsStyleId(const kest::ElementId& textStyleId) const override {
        const TextStyle* text = TextStyle::Get(m_document, textStyleId);
        kest::IGraphicsStyleManager* styles = kest::IGraphicsStyleManager::Get(m_document);
        if (!text || !styles) return kest::ElementId::InvalidID;
        // A style not created yet gives whatever the name lookup answers for an unknown name.
        return styles->GetGraphicsStyleIdByName(StyleName(*text));
    }

private:
    kest::IDocument* m_document;
};

}  // namespace

ITextGraphicsStyleManager::~ITextGraphicsStyleManager() = default;

ITextGraphicsStyleManager* ITextGraphicsStyleManager::Get(kest::IDocument* document) {
    return kest::GetOrCreateService<TextGraphicsStyleManager>(document, "qim::TextGraphicsStyleManager");
}

}  // namespace qim
