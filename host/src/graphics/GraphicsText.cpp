/*
 * Implements the plain and the rich text node and the measuring behind them. TextMetric adds up
 * character advances, from the font's face if there is one and otherwise from fixed widths. Each
 * node's Frame turns that width, the height and the orientation into an origin, two axes and two
 * lengths, and both GetBox and TextFrameOf read this frame. The nodes store nothing measured, so a
 * changed font, height or position needs no refresh. Less common settings sit in UncommonFields,
 * which the schemas list beside the ordinary members.
 */
#include "kest/GraphicsText.h"

#include "foundation/HostClassType.h"
#include "foundation/SharedText.h"
#include "graphics/FontFace.h"
#include "graphics/GraphicsNodeBase.h"
#include "graphics/TextFrame.h"
#include "graphics/UncommonFields.h"

namespace kest {

KEST_DEFINE_INTERFACE(IGraphicsText, "kest::IGraphicsText", IGraphicsNode)

KEST_DEFINE_INTERFACE(IGraphicsRichText, "kest::IGraphicsRichText", IGraphicsNode)

bool TextMetric::IsWideCharacter(wchar_t c) {
    // Where wchar_t has 16 bits the last range cannot be met: such a character arrives as two
    // surrogates, 0xD800 to 0xDFFF, which lie in none of the ranges. Each half then counts as
    // narrow, and at fixed widths the two halves of 0.5 add up to the 1.0 of one wide character.
    const auto u = static_cast<uint32_t>(c);
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x20000 && u <= 0x3FFFD);
}

namespace {

// In text heights, like the advances of a face. It serves both for single characters a face lacks
// and for whole texts without a face, so the two cases agree. Two wide and two narrow characters
// make 3.0, which at height 2.5 and width factor 1 is a width of 7.5.
double FixedAdvance(wchar_t c) { return TextMetric::IsWideCharacter(c) ? 1.0 : 0.5; }

}  // namespace

double TextMetric::CharacterAdvance(wchar_t c, double height, double widthFactor, const std::wstring& font) {
    // Goes through TextWidth so that a character measured alone and the same character within a
    // text come out alike.
    return TextWidth(std::wstring(1, c), height, widthFactor, font);
}

double TextMetric::TextWidth(const std::wstring& text, double height, double widthFactor, const std::wstring& font) {
    // An empty text needs no face, so the lookup is spared.
    if (text.empty()) return 0.0;
    const FontFace* face = FontFace::For(font);
    double advance = 0.0;
    if (face) {
        advance = face->Advance(text, &FixedAdvance);
    } else {
        for (wchar_t c : text) advance += FixedAdvance(c);
    }
    // The sum is per text height up to here; height and width factor are applied once, at the end.
    return advance * height * widthFactor;
}

TextMetric::Drawing TextMetric::DrawingOf(const std::wstring& font) {
    const FontFace* face = FontFace::For(font);
    // Without a face the caller gets a default Drawing, while TextWidth still measures with the
    // fixed widths.
    if (!face) return {};
    return {face->Family(), face->File(), face->FontSizePerHeight(), face->AscentPerHeight()};
}

namespace {

// Fractions of width and height from the lower-left corner to the anchor.
void AnchorFractions(AnchorAlignmentType anchor, double& alongWidth, double& alongHeight) {
    // Indexed by the enum's numeric value, so the rows must keep the enum's order. Note that the
    // exact centre, row 3, comes before the bottom centre, row 4. Each pair is the fraction along
    // the width, then along the height.
    static const double kFractions[9][2] = {{0, 0},   {0, 0.5}, {0, 1},   {0.5, 0.5}, {0.5, 0},
                                            {0.5, 1}, {1, 0},   {1, 0.5}, {1, 1}};
    const int i = static_cast<int>(anchor);
    // A value outside the nine anchors counts as the lower-left corner instead of reading past the
    // table.
    alongWidth = i >= 0 && i < 9 ? kFractions[i][0] : 0.0;
    alongHeight = i >= 0 && i < 9 ? kFractions[i][1] : 0.0;
}

// The stored font of a text node, as the one shared copy of its name.
template <class Node>
void FontField(HostSchema<Node>& schema) {
    // Uses the accessors rather than a member pointer, because a node holds only a pointer to the
    // shared name: SetFont has to look up the shared copy for the text that is read. A node type
    // used here must offer GetFont and SetFont.
    schema.template Access<std::wstring>(
        "Font", [](const Node& n) { return n.GetFont(); }, [](Node& n, const std::wstring& font) { n.SetFont(font); });
}

// A stored field of a text node's uncommon fields.
template <class V, class Node, class Fields>
void UncommonField(HostSchema<Node>& schema, const char* name, V Fields::*member) {
    // The member pointer is captured by value, since the schema keeps these functions after this
    // call has returned. The inner function may capture by reference because it is used only
    // during Change.
    schema.template Access<V>(
        name, [member](const Node& n) { return n.Uncommon().Get().*member; },
        [member](Node& n, const V& v) { n.EditUncommon().Change([&](Fields& f) { f.*member = v; }); });
}

// What a plain text has at its defaults: it runs along X facing +Z, with no
// font flags and no draw priority.
struct TextFields {
    // The constructor fills Direction and Normal by position in a braced list, so these two must
    // stay first and in this order.
    Vector3d Direction = Vector3d::UnitX;
    Vector3d Normal = Vector3d::UnitZ;
    int FontFlags = 0;
    int DrawPriority = 0;
    // A field added to the struct must be added here too, or two sets that differ only in it would
    // count as the same.
    bool SameAs(const TextFields& o) const {
        return SameBits(Direction, o.Direction) && SameBits(Normal, o.Normal) && FontFlags == o.FontFlags &&
               DrawPriority == o.DrawPriority;
    }
};

// The same for a rich text, with its width ratio and line spacing at 1.
struct RichTextFields {
    // These two come first because the rich text's constructor fills them by position.
    double WidthRatio = 1.0;
    double LineSpacing = 1.0;
    Vector3d Direction = Vector3d::UnitX;
    Vector3d Normal = Vector3d::UnitZ;
    bool SameAs(const RichTextFields& o) const {
        return SameBits(WidthRatio, o.WidthRatio) && SameBits(LineSpacing, o.LineSpacing) &&
               SameBits(Direction, o.Direction) && SameBits(Normal, o.Normal);
    }
};

// A single run of text placed by an anchor: the position is the point of the text's box that the
// anchor names, not necessarily a corner. Content, height, anchor and width factor have no
// setters; after construction only the schema writes them.
class GraphicsText final : public GraphicsNodeBase<IGraphicsText> {
public:
    // Direction and normal are stored as given, without normalising. Frame multiplies the axes by
    // lengths, so they must be unit vectors at right angles for the box to have the text's true
    // size.
    GraphicsText(const std::wstring& font, const Vector3d& position, const Vector3d& direction, const Vector3d& normal,
                 float height, const std::wstring& content, AnchorAlignmentType anchor, float widthFactor)
        : m_font(&SharedText(font)),
          m_position(position),
          m_uncommon(TextFields{direction, normal}),
          m_content(content),
          m_height(height),
          m_widthFactor(widthFactor),
          m_anchor(anchor) {}

    GraphicsNodeType GetType() const override { return GraphicsNodeType::Text; }
    Box3d GetBox() const override { return Frame().Box(); }
    const std::wstring& GetContent() const override { return m_content; }
    const std::wstring& GetFont() const override { return *m_font; }
    void SetFont(const std::wstring& font) { m_font = &SharedText(font); }
    Vector3d GetPosition() const override { return m_position; }
    // Moving the position is enough, as Frame derives the rest from it.
    void Translate(const Vector3d& offset) override { m_position += offset; }
    float GetHeight() const override { return m_height; }
    AnchorAlignmentType GetAnchor() const override { return m_anchor; }
    const UncommonFields<TextFields>& Uncommon() const { return m_uncommon; }
    UncommonFields<TextFields>& EditUncommon() { return m_uncommon; }
    TextFrame Frame() const {
        const double width = TextMetric::TextWidth(m_content, m_height, m_widthFactor, *m_font);
        double fw = 0.0, fh = 0.0;
        AnchorFractions(m_anchor, fw, fh);
        const Vector3d& direction = m_uncommon.Get().Direction;
        // Normal cross direction points up the glyphs: with the defaults, Z cross X gives Y.
        const Vector3d up = m_uncommon.Get().Normal.Cross(direction);
        // Steps back from the anchor to the lower-left corner. With a centre anchor at (20, 10), a
        // width of 10 and a height of 4, the origin is (20 - 5, 10 - 2) = (15, 8).
        return {m_position - direction * (fw * width) - up * (fh * m_height),
                direction,
                up,
                width,
                m_height,
                m_widthFactor};
    }
    int GetFontFlags() const override { return m_uncommon.Get().FontFlags; }
    void SetFontFlags(int flags) override {
        m_uncommon.Change([flags](TextFields& f) { f.FontFlags = flags; });
    }
    int GetDrawPriority() const override { return m_uncommon.Get().DrawPriority; }
    void SetDrawPriority(int priority) override {
        m_uncommon.Change([priority](TextFields& f) { f.DrawPriority = priority; });
    }
    OwnerPtr<IGraphicsNode> CloneNode() const override {
        // The copy constructor takes over every member. The font is copied as a pointer, so both
        // nodes refer to the one shared name, and the clone keeps the source's id.
        return WithNodeFields(OwnerPtr<IGraphicsNode>(new GraphicsText(*this)));
    }

    static const HostSchema<GraphicsText>& Schema() {
        // Built in a function of its own because FontField and UncommonField take the schema by
        // reference and cannot join one chain of calls.
        static const HostSchema<GraphicsText> s_schema = MakeSchema();
        return s_schema;
    }
    static OwnerPtr<GraphicsText> Fresh() {
        // Direction and normal are given the values TextFields has by default, so a blank node
        // starts with its uncommon fields at their defaults.
        return OwnerPtr<GraphicsText>(new GraphicsText(std::wstring(), Vector3d(), Vector3d::UnitX, Vector3d::UnitZ,
                                                       0.0f, std::wstring(), AnchorAlignmentType(0), 1.0f));
    }

private:
    static HostSchema<GraphicsText> MakeSchema() {
        using T = GraphicsText;
        HostSchema<T> s(IGraphicsText::ClassType());
        s.Include(NodeFields());
        FontField(s);
        s.Member("Position", &T::m_position);
        UncommonField(s, "Direction", &TextFields::Direction);
        UncommonField(s, "Normal", &TextFields::Normal);
        s.Member("Height", &T::m_height)
            .Member("Content", &T::m_content)
            .Member("Anchor", &T::m_anchor)
            .Member("WidthFactor", &T::m_widthFactor);
        UncommonField(s, "FontFlags", &TextFields::FontFlags);
        UncommonField(s, "DrawPriority", &TextFields::DrawPriority);
        return s;
    }

    // Not owned and not null: it is set only from the reference SharedText returns, so Frame and
    // GetFont use it unchecked.
    const std::wstring* m_font;
    Vector3d m_position;
    UncommonFields<TextFields> m_uncommon;
    std::wstring m_content;
    float m_height;
    float m_widthFactor;
    AnchorAlignmentType m_anchor;
};

// A text placed by its top-left corner instead of a chosen anchor. Height and width factor are not
// constructor arguments: they start at 2.5 and 1.0 and are changed by setters.
class GraphicsRichText final : public GraphicsNodeBase<IGraphicsRichText> {
public:
    GraphicsRichText(const std::wstring& text, const Vector3d& position, double widthRatio, double lineSpacing,
                     bool isVertical, bool isMirrored)
        : m_isVertical(isVertical),
          m_isMirrored(isMirrored),
          m_text(text),
          m_position(position),
          m_uncommon(RichTextFields{widthRatio, lineSpacing}) {}

    GraphicsNodeType GetType() const override { return GraphicsNodeType::RichText; }
    // Hangs down from the position, which is its top-left corner.
    Box3d GetBox() const override { return Frame().Box(); }
    TextFrame Frame() const {
        const RichTextFields& uncommon = m_uncommon.Get();
        // Two settings stretch the text and are multiplied: a width factor of 0.8 with a ratio of
        // 1.5 gives 1.2. The frame carries this product, so that its factor is the one its width
        // was measured with.
        const double factor = m_widthFactor * uncommon.WidthRatio;
        const double width = TextMetric::TextWidth(m_text, m_height, factor, *m_font);
        const Vector3d& direction = uncommon.Direction;
        const Vector3d up = uncommon.Normal.Cross(direction);
        // A frame starts at the lower-left corner, so the origin lies one height below the
        // position: at y = 10 and height 2.5 it is y = 7.5, and the top is back at 10.
        return {m_position - up * m_height, direction, up, width, m_height, factor};
    }
    const std::wstring& GetText() const override { return m_text; }
    Vector3d GetPosition() const override { return m_position; }
    void SetPosition(const Vector3d& position) override { m_position = position; }
    void Translate(const Vector3d& offset) override { m_position += offset; }
    double GetTextHeight() const override { return m_height; }
    void SetTextHeight(double height) override { m_height = height; }
    const std::wstring& GetFont() const override { return *m_font; }
    void SetFont(const std::wstring& font) override { m_font = &SharedText(font); }
    double GetWidthFactor() const override { return m_widthFactor; }
    void SetWidthFactor(double factor) override { m_widthFactor = factor; }
    Vector3d GetDirection() const override { return m_uncommon.Get().Direction; }
    Vector3d GetNormal() const override { return m_uncommon.Get().Normal; }
    void SetDirectionAndNormal(const Vector3d& direction, const Vector3d& normal) override {
        // Both are set in one change because the up axis is computed from the pair; setting them
        // one by one would leave a mismatched pair in between.
        m_uncommon.Change([&](RichTextFields& f) {
            f.Direction = direction;
            f.Normal = normal;
        });
    }
    const UncommonFields<RichTextFields>& Uncommon() const { return m_uncommon; }
    UncommonFields<RichTextFields>& EditUncommon() { return m_uncommon; }
    OwnerPtr<IGraphicsNode> CloneNode() const override {
        return WithNodeFields(OwnerPtr<IGraphicsNode>(new GraphicsRichText(*this)));
    }

    static const HostSchema<GraphicsRichText>& Schema() {
        static const HostSchema<GraphicsRichText> s_schema = MakeSchema();
        return s_schema;
    }
    static OwnerPtr<GraphicsRichText> Fresh() {
        return OwnerPtr<GraphicsRichText>(new GraphicsRichText(std::wstring(), Vector3d(), 1.0, 1.0, false, false));
    }

private:
    static HostSchema<GraphicsRichText> MakeSchema() {
        using T = GraphicsRichText;
        HostSchema<T> s(IGraphicsRichText::ClassType());
        s.Include(NodeFields()).Member("Text", &T::m_text).Member("Position", &T::m_position);
        // The uncommon fields are listed under plain names like the members, so their separate
        // place in memory does not show in the schema.
        UncommonField(s, "WidthRatio", &RichTextFields::WidthRatio);
        UncommonField(s, "LineSpacing", &RichTextFields::LineSpacing);
        s.Member("IsVertical", &T::m_isVertical)
            .Member("IsMirrored", &T::m_isMirrored)
            .Member("TextHeight", &T::m_height);
        FontField(s);
        s.Member("WidthFactor", &T::m_widthFactor);
        UncommonField(s, "Direction", &RichTextFields::Direction);
        UncommonField(s, "Normal", &RichTextFields::Normal);
        return s;
    }

    // The flags first, where they fit in the padding the node's fields leave.
    bool m_isVertical, m_isMirrored;
    std::wstring m_text;
    Vector3d m_position;
    double m_height = 2.5;
    // Points to a shared name from the start, so that measuring works before SetFont is called.
    const std::wstring* m_font = &SharedText(std::wstring());
    double m_widthFactor = 1.0;
    UncommonFields<RichTextFields> m_uncommon;
};

// Every node answering these kinds is one of this host's.
const HostObjectRegistration<IGraphicsNode> s_textKind(GraphicsText::Schema(), &GraphicsText::Fresh);
// Registered under the interface's kind, the same one ObjectKind gives for a node, which ties a
// stored node to the class that reads it.
const HostObjectRegistration<IGraphicsNode> s_richTextKind(GraphicsRichText::Schema(), &GraphicsRichText::Fresh);

}  // namespace

OwnerPtr<IGraphicsText> IGraphicsText::Create(const std::wstring& font, const Vector3d& position,
                                              const Vector3d& direction, const Vector3d& normal, float height,
                                              const std::wstring& content, AnchorAlignmentType anchor,
                                              float widthFactor) {
    // The arguments are passed on unchecked; the rules for the axes and the anchor are those of
    // the constructor and AnchorFractions.
    return OwnerPtr<IGraphicsText>(
        new GraphicsText(font, position, direction, normal, height, content, anchor, widthFactor));
}

OwnerPtr<IGraphicsRichText> IGraphicsRichText::Create(IDocument* document, const std::wstring& text,
                                                      const Vector3d& position, double widthRatio, double lineSpacing,
                                                      bool isVertical, bool isMirrored) {
    // The document is only tested for null; the node keeps no link to it.
    if (!document) return nullptr;
    return OwnerPtr<IGraphicsRichText>(
        new GraphicsRichText(text, position, widthRatio, lineSpacing, isVertical, isMirrored));
}

// Merges all four corners because the text may be turned. One 10 wide and 2 high that runs along Y
// from (0, 0) has its up axis along -X, so the box spans x from -2 to 0 and y from 0 to 10; two
// corners would not do at a slant.
Box3d TextFrame::Box() const {
    Box3d box;
    box.MergePoint(Origin).MergePoint(Origin + Direction * Width);
    box.MergePoint(Origin + Up * Height).MergePoint(Origin + Direction * Width + Up * Height);
    return box;
}

// Frame belongs to the two concrete classes and not to their interfaces, hence the casts to
// classes known only in this file. For any other node the result is false and the caller's frame
// is left untouched.
bool TextFrameOf(const IGraphicsNode& node, TextFrame& frame) {
    if (const auto* rich = dynamic_cast<const GraphicsRichText*>(&node)) {
        frame = rich->Frame();
        return true;
    }
    if (const auto* text = dynamic_cast<const GraphicsText*>(&node)) {
        frame = text->Frame();
        return true;
    }
    return false;
}

}  // namespace kest
