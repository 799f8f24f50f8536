// Graphics nodes in a document file: every kind of node, texts turned off the
// plain axes among them, reads back bit for bit, and a clone is the same.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "DocumentFileFixture.h"
#include "kest/Curve3d.h"
#include "kest/DocumentFile.h"
#include "kest/ElementModelShape.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/GraphicsText.h"

namespace {

using kest::Vector3d;

// Hexadecimal floating point writes a double exactly, so equal texts mean equal values down to the
// last bit. It also keeps the sign of zero, 0x0p+0 against -0x0p+0, which == would treat as equal.
// The longest finite value takes 24 characters, well within the buffer.
std::string Bits(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%a", v);
    return text;
}

std::string Bits(const Vector3d& v) { return "(" + Bits(v.X()) + " " + Bits(v.Y()) + " " + Bits(v.Z()) + ")"; }

// Puts a node and everything below it into one text, so that two trees can be compared with a
// single string comparison and a failure shows where they part. What is not written here is not
// compared, so a new node property needs its own entry.
std::string Describe(const kest::IGraphicsNode& node) {
    std::string out = std::to_string(static_cast<int>(node.GetType())) + "#" + std::to_string(node.GetId().AsInt()) +
                      " style " + std::to_string(node.GetGraphicsStyleId().AsInt64()) +
                      (node.IsSnappable() ? " snap" : " nosnap");
    if (const auto* curve = kest::ObjectCast<kest::IGraphicsCurve3d>(&node)) {
        const kest::ICurve3d& c = curve->GetCurve();
        out += " from " + Bits(c.GetStartPoint()) + " to " + Bits(c.GetEndPoint());
        // Two arcs of one circle can share both end points. Whether angle 1 lies on the arc tells
        // them apart, and the point at 1.0 depends on the arc's own axes.
        if (const auto* arc = dynamic_cast<const kest::IArc3d*>(&c))
            out += " arc about " + Bits(arc->GetCenter()) + " r " + Bits(arc->GetRadius()) + " mid " +
                   Bits(arc->PointAt(1.0)) + (arc->ContainsAngle(1.0) ? " passes 1" : " misses 1");
    }
    if (const auto* text = kest::ObjectCast<kest::IGraphicsText>(&node))
        out += " text " + kest::ToUtf8(text->GetContent()) + " in " + kest::ToUtf8(text->GetFont()) + " at " +
               Bits(text->GetPosition()) + " h " + Bits(text->GetHeight()) + " anchor " +
               std::to_string(static_cast<int>(text->GetAnchor())) + " flags " + std::to_string(text->GetFontFlags()) +
               " priority " + std::to_string(text->GetDrawPriority());
    if (const auto* rich = kest::ObjectCast<kest::IGraphicsRichText>(&node))
        out += " rich " + kest::ToUtf8(rich->GetText()) + " in " + kest::ToUtf8(rich->GetFont()) + " at " +
               Bits(rich->GetPosition()) + " h " + Bits(rich->GetTextHeight()) + " factor " +
               Bits(rich->GetWidthFactor()) + " along " + Bits(rich->GetDirection()) + " normal " +
               Bits(rich->GetNormal());
    const kest::Box3d box = node.GetBox();
    out += " box " + Bits(box.GetMinPoint()) + " " + Bits(box.GetMaxPoint());
    if (const auto* shape = kest::ObjectCast<kest::IGraphicsElementShape>(&node)) {
        out += " layer " + std::to_string(shape->GetRenderLayer()) + (shape->IsClippable() ? " clip {" : " noclip {");
        // Recurses in child order, so swapped children count as a difference. The indent does not
        // grow with depth; the braces show the nesting.
        for (const kest::IGraphicsNode* child : shape->GetChildren()) out += "\n  " + Describe(*child);
        out += " }";
    }
    return out;
}

kest::OwnerPtr<kest::IGraphicsText> Text(const Vector3d& direction, const Vector3d& normal, const wchar_t* content) {
    auto text = kest::IGraphicsText::Create(L"黑体", {3, 15, 0}, direction, normal, 3.5F, content,
                                            kest::AnchorAlignmentType::RightTop, 0.8F);
    text->SetFontFlags(3);
    text->SetDrawPriority(-2);
    return text;
}

// Builds a fresh tree on each call and hands it to the caller. A child is set up fully before it
// is moved into the shape, because the local pointer no longer owns it afterwards.
kest::OwnerPtr<kest::IGraphicsElementShape> EveryKind(kest::IDocument* document) {
    auto shape = kest::IGraphicsElementShape::Create(2);
    shape->SetBox(kest::Box3d::Create({0, 0, 0}, {40, 20, 0}));
    shape->SetIsClippable(false);
    // The line is a temporary that is gone at the end of this statement, so this relies on the
    // node not holding on to the pointer it is given.
    auto line = kest::IGraphicsCurve3d::Create(kest::ILine3d::Create({1, 2, 0}, {11, 2.25, 0}).get());
    line->SetId(kest::GraphicsNodeId(7));
    line->SetIsSnappable(false);
    shape->AddChild(std::move(line));
    // The arc's axes are the world axes turned by a quarter: its X axis points along world Y and
    // its Y axis along minus world X. A reader that assumed the world axes would put both ends
    // elsewhere.
    shape->AddChild(kest::IGraphicsCurve3d::Create(
        kest::IArc3d::Create({20, 10, 0}, Vector3d::UnitY, -Vector3d::UnitX, 5, 0.5, 4.0, false).get()));
    shape->AddChild(Text(Vector3d::UnitX, Vector3d::UnitZ, L"图号"));
    // Same as the text before it except for content and direction, which here runs along Y instead
    // of the plain X axis.
    shape->AddChild(Text({0, 1, 0}, Vector3d::UnitZ, L"转过的文字"));
    auto rich = kest::IGraphicsRichText::Create(document, L"1:100", {30, 5, 0}, 0.9, 1.2, true, true);
    rich->SetFont(L"仿宋");
    rich->SetTextHeight(3.0);
    // Runs straight down with the normal reversed, so neither vector matches the plain axes.
    rich->SetDirectionAndNormal({0, -1, 0}, {0, 0, -1});
    rich->SetGraphicsStyleId(kest::ElementId(4));
    shape->AddChild(std::move(rich));
    // Minus zero differs from the plain axis only in its bits.
    auto minusZero = kest::IGraphicsRichText::Create(document, L"负零", {1, 1, 0}, 1.0, 1.0, false, false);
    // This direction equals the X axis under ==, so leaving out directions that compare equal to
    // the default would lose the sign. The literal has to be -0.0, as -0 is an integer zero
    // without one.
    minusZero->SetDirectionAndNormal({1, -0.0, 0}, Vector3d::UnitZ);
    shape->AddChild(std::move(minusZero));
    // A shape within a shape, so that children below the first level are covered too.
    auto inner = kest::IGraphicsElementShape::Create(0);
    inner->AddChild(kest::IGraphicsCurve3d::Create(kest::ILine3d::Create({5, 5, 0}, {6, 6, 0}).get()));
    shape->AddChild(std::move(inner));
    return shape;
}

class GraphicsNodeFile : public qimtest::DocumentFileTest {};

TEST_F(GraphicsNodeFile, EveryNodeKindReadsBackAsSavedAndClonesAlike) {
    kest::IElement* element = kest::IGenericElement::Create(m_document.get(), L"图形", kest::UniIdentity::InvalidUid);
    ASSERT_NE(element, nullptr);
    element->GetElementModelShape()->SetGraphicsElementShape(EveryKind(m_document.get()));
    const std::string saved = Describe(*element->GetElementModelShape()->GetGraphicsElementShape());
    // Makes sure the minus zero is in the tree before saving. Had it been lost while building,
    // both sides of the later comparisons would agree without it.
    EXPECT_NE(saved.find("along (0x1p+0 -0x0p+0 0x0p+0)"), std::string::npos) << saved;
    // The temporary clone lives until the end of the statement, long enough to be described.
    EXPECT_EQ(Describe(*element->GetElementModelShape()->GetGraphicsElementShape()->Clone()), saved);

    const std::string path = Path("graphics.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    // Calls the library directly and not the fixture's Open, so the file is opened once, without
    // read-ahead, whatever the environment says.
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    ASSERT_TRUE(opened.Succeeded);
    const kest::IElement* read = opened.Document->GetElement(element->GetElementId());
    ASSERT_NE(read, nullptr);
    const kest::IGraphicsElementShape* shape = read->GetElementModelShape()->GetGraphicsElementShape();
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(Describe(*shape), saved);
    // Cloning the tree that was read shows that it is complete enough to be copied, not merely to
    // be described.
    EXPECT_EQ(Describe(*shape->Clone()), saved);
}

// Elements are written one after another through the same list: a smaller
// tree after a larger one, with other kinds of node where the first had
// texts, must not carry anything of the first.
TEST_F(GraphicsNodeFile, ElementsWrittenInTurnEachReadBackAsTheirOwn) {
    auto small = kest::IGraphicsElementShape::Create(1);
    small->AddChild(kest::IGraphicsCurve3d::Create(kest::ILine3d::Create({0, 0, 0}, {1, 0, 0}).get()));
    small->AddChild(kest::IGraphicsCurve3d::Create(kest::ILine3d::Create({0, 1, 0}, {1, 1, 0}).get()));
    // The order is the point: seven children, then two, then seven again, then none. The empty
    // shape comes last, straight after a full one, where any leftover child would show.
    std::vector<kest::OwnerPtr<kest::IGraphicsElementShape>> shapes;
    shapes.push_back(EveryKind(m_document.get()));
    shapes.push_back(std::move(small));
    shapes.push_back(EveryKind(m_document.get()));
    shapes.push_back(kest::IGraphicsElementShape::Create(3));
    std::vector<std::pair<kest::ElementId, std::string>> saved;
    for (kest::OwnerPtr<kest::IGraphicsElementShape>& shape : shapes) {
        kest::IElement* element =
            kest::IGenericElement::Create(m_document.get(), L"图形", kest::UniIdentity::InvalidUid);
        ASSERT_NE(element, nullptr);
        // Described before the move on the next line, which leaves the pointer in the list without
        // its shape.
        saved.emplace_back(element->GetElementId(), Describe(*shape));
        element->GetElementModelShape()->SetGraphicsElementShape(std::move(shape));
    }

    const std::string path = Path("in-turn.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    ASSERT_TRUE(opened.Succeeded);
    // Each tree is looked up by the id of its element, so one that ended up under another
    // element's id is caught even if all trees were read intact.
    for (const auto& [id, description] : saved) {
        const kest::IElement* read = opened.Document->GetElement(id);
        ASSERT_NE(read, nullptr);
        const kest::IGraphicsElementShape* shape = read->GetElementModelShape()->GetGraphicsElementShape();
        ASSERT_NE(shape, nullptr);
        EXPECT_EQ(Describe(*shape), description) << "element " << id.AsInt64();
    }
}

}  // namespace
