#include "kest/GraphicsText.h"

#include "files/HostValues.h"
#include "foundation/HostClassType.h"
#include "graphics/GraphicsNodeBase.h"

namespace kest {

KEST_DEFINE_INTERFACE(IGraphicsText, "kest::IGraphicsText", IGraphicsNode)

KEST_DEFINE_INTERFACE(IGraphicsRichText, "kest::IGraphicsRichText", IGraphicsNode)

bool TextMetric::IsWideCharacter(wchar_t c) {
    const auto u = static_cast<uint32_t>(c);
    return (u >= 0x1100 && u <= 0x115F) || (u >= 0x2E80 && u <= 0xA4CF) || (u >= 0xAC00 && u <= 0xD7A3) ||
           (u >= 0xF900 && u <= 0xFAFF) || (u >= 0xFE30 && u <= 0xFE4F) || (u >= 0xFF00 && u <= 0xFF60) ||
           (u >= 0xFFE0 && u <= 0xFFE6) || (u >= 0x20000 && u <= 0x3FFFD);
}

double TextMetric::CharacterAdvance(wchar_t c, double height, double widthFactor) {
    return (IsWideCharacter(c) ? 1.0 : 0.5) * height * widthFactor;
}

double TextMetric::TextWidth(const std::wstring& text, double height, double widthFactor) {
    double width = 0.0;
    for (wchar_t c : text) width += CharacterAdvance(c, height, widthFactor);
    return width;
}

namespace {

// The box of a text `width` long and `height` high whose lower-left corner is
// at `origin`, running along `direction` with up = normal × direction.
Box3d TextBox(const Vector3d& origin, const Vector3d& direction, const Vector3d& normal, double width, double height) {
    const Vector3d up = normal.Cross(direction);
    Box3d box;
    box.MergePoint(origin).MergePoint(origin + direction * width);
    box.MergePoint(origin + up * height).MergePoint(origin + direction * width + up * height);
    return box;
}

// Fractions of width and height from the lower-left corner to the anchor.
void AnchorFractions(AnchorAlignmentType anchor, double& alongWidth, double& alongHeight) {
    static const double kFractions[9][2] = {{0, 0},   {0, 0.5}, {0, 1},   {0.5, 0.5}, {0.5, 0},
                                            {0.5, 1}, {1, 0},   {1, 0.5}, {1, 1}};
    const int i = static_cast<int>(anchor);
    alongWidth = i >= 0 && i < 9 ? kFractions[i][0] : 0.0;
    alongHeight = i >= 0 && i < 9 ? kFractions[i][1] : 0.0;
}

class GraphicsText final : public GraphicsNodeBase<IGraphicsText> {
public:
    GraphicsText(const std::wstring& font, const Vector3d& position, const Vector3d& direction, const Vector3d& normal,
                 float height, const std::wstring& content, AnchorAlignmentType anchor, float widthFactor)
        : m_font(font),
          m_position(position),
          m_direction(direction),
          m_normal(normal),
          m_height(height),
          m_content(content),
          m_anchor(anchor),
          m_widthFactor(widthFactor) {}

    GraphicsNodeType GetType() const override { return GraphicsNodeType::Text; }
    Box3d GetBox() const override {
        const double width = TextMetric::TextWidth(m_content, m_height, m_widthFactor);
        double fw = 0.0, fh = 0.0;
        AnchorFractions(m_anchor, fw, fh);
        const Vector3d up = m_normal.Cross(m_direction);
        const Vector3d origin = m_position - m_direction * (fw * width) - up * (fh * m_height);
        return TextBox(origin, m_direction, m_normal, width, m_height);
    }
    const std::wstring& GetContent() const override { return m_content; }
    const std::wstring& GetFont() const override { return m_font; }
    Vector3d GetPosition() const override { return m_position; }
    float GetHeight() const override { return m_height; }
    AnchorAlignmentType GetAnchor() const override { return m_anchor; }
    int GetFontFlags() const override { return m_fontFlags; }
    void SetFontFlags(int flags) override { m_fontFlags = flags; }
    int GetDrawPriority() const override { return m_drawPriority; }
    void SetDrawPriority(int priority) override { m_drawPriority = priority; }
    OwnerPtr<IGraphicsNode> CloneNode() const override {
        return WithNodeFields(OwnerPtr<IGraphicsNode>(new GraphicsText(*this)));
    }

    static void Save(const IGraphicsNode& node, HostValues& values) {
        const auto& t = static_cast<const GraphicsText&>(node);
        SaveNodeFields(t, values);
        PutHostValue(values, "Font", "std::wstring", t.m_font);
        PutHostValue(values, "Position", "kest::Vector3d", t.m_position);
        PutHostValue(values, "Direction", "kest::Vector3d", t.m_direction);
        PutHostValue(values, "Normal", "kest::Vector3d", t.m_normal);
        PutHostValue(values, "Height", "double", static_cast<double>(t.m_height));
        PutHostValue(values, "Content", "std::wstring", t.m_content);
        PutHostWhole(values, "Anchor", t.m_anchor);
        PutHostValue(values, "WidthFactor", "double", static_cast<double>(t.m_widthFactor));
        PutHostWhole(values, "FontFlags", t.m_fontFlags);
        PutHostWhole(values, "DrawPriority", t.m_drawPriority);
    }
    static OwnerPtr<IGraphicsNode> Make(const HostValues& v) {
        auto t = OwnerPtr<GraphicsText>(new GraphicsText(
            HostValueOr(v, "Font", std::wstring()), HostValueOr(v, "Position", Vector3d()),
            HostValueOr(v, "Direction", Vector3d::UnitX), HostValueOr(v, "Normal", Vector3d::UnitZ),
            static_cast<float>(HostValueOr(v, "Height", 0.0)), HostValueOr(v, "Content", std::wstring()),
            static_cast<AnchorAlignmentType>(HostValueOr(v, "Anchor", 0.0)),
            static_cast<float>(HostValueOr(v, "WidthFactor", 1.0))));
        t->m_fontFlags = static_cast<int>(HostValueOr(v, "FontFlags", 0.0));
        t->m_drawPriority = static_cast<int>(HostValueOr(v, "DrawPriority", 0.0));
        return LoadNodeFields(OwnerPtr<IGraphicsNode>(t.release()), v);
    }

private:
    std::wstring m_font;
    Vector3d m_position, m_direction, m_normal;
    float m_height;
    std::wstring m_content;
    AnchorAlignmentType m_anchor;
    float m_widthFactor;
    int m_fontFlags = 0;
    int m_drawPriority = 0;
};

class GraphicsRichText final : public GraphicsNodeBase<IGraphicsRichText> {
public:
    GraphicsRichText(const std::wstring& text, const Vector3d& position, double widthRatio, double lineSpacing,
                     bool isVertical, bool isMirrored)
        : m_text(text),
          m_position(position),
          m_widthRatio(widthRatio),
          m_lineSpacing(lineSpacing),
          m_isVertical(isVertical),
          m_isMirrored(isMirrored) {}

    GraphicsNodeType GetType() const override { return GraphicsNodeType::RichText; }
    // Hangs down from the position, which is its top-left corner.
    Box3d GetBox() const override {
        const double width = TextMetric::TextWidth(m_text, m_height, m_widthFactor * m_widthRatio);
        const Vector3d up = m_normal.Cross(m_direction);
        return TextBox(m_position - up * m_height, m_direction, m_normal, width, m_height);
    }
    const std::wstring& GetText() const override { return m_text; }
    Vector3d GetPosition() const override { return m_position; }
    void SetPosition(const Vector3d& position) override { m_position = position; }
    double GetTextHeight() const override { return m_height; }
    void SetTextHeight(double height) override { m_height = height; }
    const std::wstring& GetFont() const override { return m_font; }
    void SetFont(const std::wstring& font) override { m_font = font; }
    double GetWidthFactor() const override { return m_widthFactor; }
    void SetWidthFactor(double factor) override { m_widthFactor = factor; }
    Vector3d GetDirection() const override { return m_direction; }
    Vector3d GetNormal() const override { return m_normal; }
    void SetDirectionAndNormal(const Vector3d& direction, const Vector3d& normal) override {
        m_direction = direction;
        m_normal = normal;
    }
    OwnerPtr<IGraphicsNode> CloneNode() const override {
        return WithNodeFields(OwnerPtr<IGraphicsNode>(new GraphicsRichText(*this)));
    }

    static void Save(const IGraphicsNode& node, HostValues& values) {
        const auto& t = static_cast<const GraphicsRichText&>(node);
        SaveNodeFields(t, values);
        PutHostValue(values, "Text", "std::wstring", t.m_text);
        PutHostValue(values, "Position", "kest::Vector3d", t.m_position);
        PutHostValue(values, "WidthRatio", "double", t.m_widthRatio);
        PutHostValue(values, "LineSpacing", "double", t.m_lineSpacing);
        PutHostValue(values, "IsVertical", "Bool", t.m_isVertical);
        PutHostValue(values, "IsMirrored", "Bool", t.m_isMirrored);
        PutHostValue(values, "TextHeight", "double", t.m_height);
        PutHostValue(values, "Font", "std::wstring", t.m_font);
        PutHostValue(values, "WidthFactor", "double", t.m_widthFactor);
        PutHostValue(values, "Direction", "kest::Vector3d", t.m_direction);
        PutHostValue(values, "Normal", "kest::Vector3d", t.m_normal);
    }
    static OwnerPtr<IGraphicsNode> Make(const HostValues& v) {
        auto t = OwnerPtr<GraphicsRichText>(
            new GraphicsRichText(HostValueOr(v, "Text", std::wstring()), HostValueOr(v, "Position", Vector3d()),
                                 HostValueOr(v, "WidthRatio", 1.0), HostValueOr(v, "LineSpacing", 1.0),
                                 HostValueOr(v, "IsVertical", false), HostValueOr(v, "IsMirrored", false)));
        t->m_height = HostValueOr(v, "TextHeight", t->m_height);
        t->m_font = HostValueOr(v, "Font", std::wstring());
        t->m_widthFactor = HostValueOr(v, "WidthFactor", 1.0);
        t->m_direction = HostValueOr(v, "Direction", Vector3d::UnitX);
        t->m_normal = HostValueOr(v, "Normal", Vector3d::UnitZ);
        return LoadNodeFields(OwnerPtr<IGraphicsNode>(t.release()), v);
    }

private:
    std::wstring m_text;
    Vector3d m_position;
    double m_widthRatio, m_lineSpacing;
    bool m_isVertical, m_isMirrored;
    double m_height = 2.5;
    std::wstring m_font;
    double m_widthFactor = 1.0;
    Vector3d m_direction = Vector3d::UnitX;
    Vector3d m_normal = Vector3d::UnitZ;
};

// Every node answering these kinds is one of this host's.
const HostObjectRegistration<IGraphicsNode> s_textKind(IGraphicsText::ClassType(), &GraphicsText::Save,
                                                       &GraphicsText::Make);
const HostObjectRegistration<IGraphicsNode> s_richTextKind(IGraphicsRichText::ClassType(), &GraphicsRichText::Save,
                                                           &GraphicsRichText::Make);

}  // namespace

OwnerPtr<IGraphicsText> IGraphicsText::Create(const std::wstring& font, const Vector3d& position,
                                              const Vector3d& direction, const Vector3d& normal, float height,
                                              const std::wstring& content, AnchorAlignmentType anchor,
                                              float widthFactor) {
    return OwnerPtr<IGraphicsText>(
        new GraphicsText(font, position, direction, normal, height, content, anchor, widthFactor));
}

OwnerPtr<IGraphicsRichText> IGraphicsRichText::Create(IDocument* document, const std::wstring& text,
                                                      const Vector3d& position, double widthRatio, double lineSpacing,
                                                      bool isVertical, bool isMirrored) {
    if (!document) return nullptr;
    return OwnerPtr<IGraphicsRichText>(
        new GraphicsRichText(text, position, widthRatio, lineSpacing, isVertical, isMirrored));
}

}  // namespace kest
