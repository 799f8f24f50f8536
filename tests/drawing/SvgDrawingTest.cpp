/*
 * Draws sheets and views to SVG, parses the result with libxml2 and compares it with the graphics
 * nodes the host holds for the same elements. Parse turns the markup into a Picture whose marks
 * are grouped by element id, and the Expect helpers read numbers back from those marks. SVG has Y
 * pointing down and the sheet has Y pointing up, so the helpers negate Y when they convert, and
 * the comparisons are made in sheet coordinates. The sheet tests use titles on viewports; the arc
 * and text tests put bare shapes into generic elements.
 */
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../behaviours/BehaviourFixture.h"
#include "kest/Curve3d.h"
#include "kest/Diagnostics.h"
#include "kest/ElementStatus.h"
#include "kest/GraphicsStyle.h"
#include "kest/GraphicsText.h"
#include "kest/SvgDrawing.h"
#include "kest/ViewGraphics.h"

namespace {

using kest::Vector3d;

// One drawn SVG element: its tag and attributes, and its text.
struct Mark {
    std::string Tag;
    std::map<std::string, std::string> Attributes;
    std::string Text;
    // A missing attribute gives -1e300, a value no expected coordinate comes near, so a comparison
    // fails instead of passing by chance on 0. An attribute that is present but not numeric reads
    // as 0.
    double Number(const char* name) const {
        auto found = Attributes.find(name);
        return found == Attributes.end() ? -1e300 : std::atof(found->second.c_str());
    }
};

// The parsed picture: its root attributes and the marks of each element group
// (key "-1" for the marks outside any group).
struct Picture {
    bool Parsed = false;
    std::map<std::string, std::string> Root;
    std::map<std::string, std::vector<Mark>> Groups;

    // An empty kind accepts marks of any class, and an unknown group gives an empty list. The
    // lookup goes through find and never adds a group, so tests can still count on Groups to show
    // that an element drew nothing.
    std::vector<Mark> Of(const std::string& group, const std::string& tag, const std::string& kind = "") const {
        std::vector<Mark> found;
        auto marks = Groups.find(group);
        if (marks == Groups.end()) return found;
        for (const Mark& mark : marks->second) {
            if (mark.Tag != tag) continue;
            auto k = mark.Attributes.find("class");
            if (kind.empty() || (k != mark.Attributes.end() && k->second == kind)) found.push_back(mark);
        }
        return found;
    }
};

std::map<std::string, std::string> AttributesOf(xmlNode* node) {
    std::map<std::string, std::string> out;
    for (xmlAttr* a = node->properties; a; a = a->next) {
        // libxml2 allocates this string, so it is copied and then freed. It can be null for an
        // attribute with an empty value, which is stored as an empty string.
        xmlChar* value = xmlNodeListGetString(node->doc, a->children, 1);
        out[reinterpret_cast<const char*>(a->name)] = value ? reinterpret_cast<const char*>(value) : "";
        xmlFree(value);
    }
    return out;
}

// Descends through nested groups and files each drawn element under the nearest enclosing one. The
// g elements themselves leave no mark, so a group without any content does not appear in Groups at
// all.
void Collect(xmlNode* parent, const std::string& group, Picture& picture) {
    for (xmlNode* node = parent->children; node; node = node->next) {
        if (node->type != XML_ELEMENT_NODE) continue;
        const std::string tag = reinterpret_cast<const char*>(node->name);
        Mark mark{tag, AttributesOf(node), ""};
        if (tag == "g") {
            // A g without data-element passes on an empty key, because operator[] creates an empty
            // value; its marks then land under "" and not under the outer group.
            Collect(node, mark.Attributes["data-element"], picture);
            continue;
        }
        // The content includes the text of nested elements, which get no marks of their own. The
        // returned string is owned here and has to be freed.
        xmlChar* text = xmlNodeGetContent(node);
        mark.Text = text ? reinterpret_cast<const char*>(text) : "";
        xmlFree(text);
        picture.Groups[group].push_back(mark);
    }
}

Picture Parse(const std::string& svg) {
    Picture picture;
    // XML_PARSE_NONET keeps the parser from fetching anything over the network. Malformed markup
    // gives a null document, and the Picture returned then has Parsed false and no groups.
    xmlDoc* doc = xmlReadMemory(svg.data(), static_cast<int>(svg.size()), "sheet.svg", "UTF-8", XML_PARSE_NONET);
    if (!doc) return picture;
    xmlNode* root = xmlDocGetRootElement(doc);
    picture.Parsed = root && std::string(reinterpret_cast<const char*>(root->name)) == "svg";
    if (root) {
        picture.Root = AttributesOf(root);
        Collect(root, "-1", picture);
    }
    // The Picture holds copies of all strings, so it stays valid after the document is freed.
    xmlFreeDoc(doc);
    return picture;
}

// The end points of a path "M x y L x y" or "M x y A ... x y ...", in sheet coordinates.
std::vector<Vector3d> PathPoints(const Mark& path, std::vector<double>* radii = nullptr) {
    std::vector<Vector3d> points;
    std::vector<std::string> words;
    std::string word;
    // The added space ends the last word, which would otherwise stay in word and be lost. Only
    // spaces separate words, so commands and numbers must not be joined or parted by commas. A
    // path without d throws from at().
    for (char ch : path.Attributes.at("d") + " ") {
        if (ch != ' ') {
            word += ch;
        } else if (!word.empty()) {
            words.push_back(word);
            word.clear();
        }
    }
    for (size_t i = 0; i < words.size(); ++i) {
        if ((words[i] == "M" || words[i] == "L") && i + 2 < words.size()) {
            points.emplace_back(std::atof(words[i + 1].c_str()), -std::atof(words[i + 2].c_str()), 0);
        } else if (words[i] == "A" && i + 7 < words.size()) {
            // An arc command is followed by two radii, a rotation, two flags and the end point, so
            // x and y are the sixth and seventh words after it. "M 10 0 A 10 10 0 0 0 0 -10" gives
            // the radius 10 and the sheet points (10, 0) and (0, 10).
            if (radii) radii->push_back(std::atof(words[i + 1].c_str()));
            points.emplace_back(std::atof(words[i + 6].c_str()), -std::atof(words[i + 7].c_str()), 0);
        }
    }
    return points;
}

// The centre of an SVG arc of one radius from `from` to `to` (sheet
// coordinates) as a viewer finds it from its flags (SVG 1.1, F.6.5).
Vector3d ArcCentre(const Vector3d& from, const Vector3d& to, double r, bool large, bool sweep) {
    // In picture coordinates, Y down.
    const double x1 = (from.X() - to.X()) / 2, y1 = (-from.Y() + to.Y()) / 2;
    // Half the chord's length; the two points must differ, or the divisions below are by zero.
    const double half = std::sqrt(x1 * x1 + y1 * y1);
    // The distance from the chord's middle to the centre, with its side chosen by the flags. For a
    // half circle, rounding can make the root's argument slightly negative, hence the max. From
    // (10, 0) to (0, 10) with radius 10 and both flags 0, half is 7.071 and h is -7.071, which
    // puts the centre at (0, 0).
    const double h = std::sqrt(std::max(0.0, r * r - half * half)) * (large != sweep ? 1 : -1);
    const double cx = h * y1 / half + (from.X() + to.X()) / 2;
    const double cy = -h * x1 / half + (-from.Y() - to.Y()) / 2;
    return {cx, -cy, 0};
}

// The fixture's style 1 title on the viewport "1", and a style 3 title on a
// second viewport "2" of the same sheet.
class SheetDrawing : public behaviourtest::BehaviourTest {
protected:
    // The second view's scale of 0.05 is what its title shows as "1:20". Type, viewport and title
    // are set up before the single Regenerate at the end, after which the tests read the graphics.
    void SetUp() override {
        BehaviourTest::SetUp();
        m_view2 = kest::IModelView::Create(m_document.get(), L"一层详图", L"PlanViewType", 0.05);
        m_view2->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {1000, 800, 0}));
        m_viewport2 = m_layout->CreateViewport(m_view2->GetElementId(), L"2", {300, 50, 0}, nullptr, true);
        m_type3 = kest::ObjectCast<qim::ViewportTitleType>(
            qim::IViewportTitleType::Create(m_document.get(), L"带编号的视口标题"));
        m_type3->SetStyleType(qim::ViewportTitleStyle::Style3);
        m_title3 = Bind(m_viewport2, m_type3);
        Regenerate();
    }

    // Gives a new title its type and viewport before equipping it. It does not regenerate, so the
    // caller has to do that before drawing.
    titletest::TitleProbe* Bind(kest::IDrawingViewport* viewport, qim::ViewportTitleType* type) {
        titletest::TitleProbe* title = CreateTitle();
        title->GetOwnerElement()->GetBasicInformation()->SetTypeId(type->GetElementId());
        title->SetViewportElementId(viewport->GetOwnerElement()->GetElementId());
        Equip(title);
        return title;
    }

    // The nodes of the title's graphics as the host hands them out for the sheet's view.
    std::vector<const kest::IGraphicsNode*> HostNodes(const qim::ViewportTitle* title) {
        // Held in a member because the returned nodes are plain pointers into these graphics. The
        // next call replaces them, so one title's nodes must be used up before another title's are
        // fetched. A title without graphics on the sheet gives an empty list.
        m_collected = kest::CollectViewGraphics(m_layout->GetModelView());
        for (const kest::ViewElementGraphics& graphics : m_collected)
            if (graphics.Element == title->GetOwnerElementId() && graphics.Shape) {
                const kest::IGraphicsElementShape& shape = *graphics.Shape;
                return shape.GetChildren();
            }
        return {};
    }

    // The id in decimal, the form in which data-element names a group and therefore the key into
    // Picture::Groups.
    static std::string Id(const qim::ViewportTitle* title) {
        return std::to_string(title->GetOwnerElementId().AsInt64());
    }

    kest::IModelView* m_view2 = nullptr;
    kest::IDrawingViewport* m_viewport2 = nullptr;
    qim::ViewportTitleType* m_type3 = nullptr;
    titletest::TitleProbe* m_title3 = nullptr;
    std::vector<kest::ViewElementGraphics> m_collected;
};

// The picture's numbers have six significant digits.
constexpr double kPrinted = 1e-3;

// Z is not compared, since a picture has none.
void ExpectNear(const Vector3d& a, const Vector3d& b, const char* what) {
    EXPECT_NEAR(a.X(), b.X(), kPrinted) << what;
    EXPECT_NEAR(a.Y(), b.Y(), kPrinted) << what;
}

// The six numbers of a text's transform "matrix(a b c d e f)"; empty without one.
std::vector<double> Matrix(const Mark& text) {
    auto found = text.Attributes.find("transform");
    // The prefix must stand at the very start, so a transform that begins with another function
    // counts as no matrix.
    if (found == text.Attributes.end() || found->second.rfind("matrix(", 0) != 0) return {};
    // Skips the seven characters of "matrix(". The numbers must be separated by white space; a
    // comma or a missing number fails the stream and gives an empty result, which the callers
    // catch by asking for six.
    std::istringstream numbers(found->second.substr(7));
    std::vector<double> m(6);
    for (double& v : m) numbers >> v;
    return numbers ? m : std::vector<double>{};
}

// The text's data-box, "x y width height" in the picture, as a sheet box.
kest::Box3d DataBox(const Mark& text) {
    std::istringstream numbers(text.Attributes.count("data-box") ? text.Attributes.at("data-box") : "");
    // These starting values survive when the attribute is missing, and the corners then describe
    // an inverted box instead of a plausible one.
    double x = 0, y = 0, w = -1, h = -1;
    numbers >> x >> y >> w >> h;
    // The picture's y is the box's upper edge, so the lower edge on the sheet is -y - h. A
    // data-box of "100 -55 20 5" becomes the box from (100, 50) to (120, 55).
    return kest::Box3d::Create({x, -y - h, 0}, {x + w, -y, 0});
}

// A text node drawn as the host measured it. With the font's file: in that
// family, its glyph box (ascent and descent) filling the measured box, its
// advances scaled to the measured width along its direction. Without one:
// fitted by textLength at the box's foot.
void ExpectTextFillsItsBox(const Mark& text, const kest::IGraphicsNode& node, const std::wstring& content,
                           const std::wstring& font, double height, const Vector3d& direction) {
    const kest::Box3d box = node.GetBox();
    EXPECT_EQ(text.Text, kest::ToUtf8(content));
    ExpectNear(DataBox(text).GetMinPoint(), box.GetMinPoint(), "data-box");
    ExpectNear(DataBox(text).GetMaxPoint(), box.GetMaxPoint(), "data-box");
    // The natural width, measured with a width factor of 1.0; any narrowing of the text shows up
    // below as the matrix scale.
    const double width = kest::TextMetric::TextWidth(content, height, 1.0, font);
    // The box's extent along the text. This holds for directions along an axis, as used here: a
    // text running up the sheet takes the box's height.
    const double along = std::fabs(direction.X()) * box.GetSize().X() + std::fabs(direction.Y()) * box.GetSize().Y();
    const kest::TextMetric::Drawing drawing = kest::TextMetric::DrawingOf(font);
    if (drawing.Family.empty()) {
        EXPECT_NEAR(text.Number("x"), box.GetMinPoint().X(), kPrinted);
        EXPECT_NEAR(-text.Number("y"), box.GetMinPoint().Y(), kPrinted) << "the baseline is the box's foot";
        EXPECT_NEAR(text.Number("font-size"), height, 1e-9);
        EXPECT_NEAR(text.Number("textLength"), along, kPrinted);
        return;
    }
    EXPECT_EQ(text.Attributes.count("textLength"), 0u) << "no viewer's support for textLength matters";
    EXPECT_EQ(text.Attributes.at("font-family"), drawing.Family) << "the family measured, and only it";
    EXPECT_NEAR(text.Number("font-size"), drawing.FontSizePerHeight * height, kPrinted);
    const std::vector<double> m = Matrix(text);
    // The checks below index m directly, so the helper has to stop here when there is no matrix.
    ASSERT_EQ(m.size(), 6u) << "a transform places the text";
    // Along the direction, the font's own advances stretch to the measured length.
    const double scale = std::hypot(m[0], m[1]);
    // If a text is 20 wide by nature and its box is 16 long, the scale has to be 0.8.
    EXPECT_NEAR(scale * width, along, kPrinted) << "as long as measured";
    EXPECT_NEAR(m[0] / scale, direction.X(), 1e-6);
    // The first matrix column is the text's direction in the picture, so its second number changes
    // sign on the way to the sheet.
    EXPECT_NEAR(-m[1] / scale, direction.Y(), 1e-6);
    EXPECT_NEAR(std::hypot(m[2], m[3]), 1.0, 1e-6) << "heights are not scaled";
    // The baseline lies the font's descent above the box's lower side (for text along +X).
    if (direction.X() > 0.5) {
        EXPECT_NEAR(m[4], box.GetMinPoint().X(), kPrinted);
        // The last two numbers place the start of the baseline. With an ascent of 0.8 of the
        // height and a height of 5, the baseline would lie 1 above the box's foot.
        EXPECT_NEAR(-m[5], box.GetMinPoint().Y() + (1.0 - drawing.AscentPerHeight) * height, kPrinted);
    }
}

// The rule lines and the two texts of a title, against the host's nodes for it.
void ExpectRulesAndTexts(const Picture& picture, const std::string& id,
                         const std::vector<const kest::IGraphicsNode*>& nodes, size_t first, const char* ratio) {
    // The nodes are expected in a fixed order from first on: two rule lines, then the name, then
    // the ratio. Style 1 starts at 0; style 3 starts at 1 because its number tag comes before
    // them.
    const std::vector<Mark> lines = picture.Of(id, "path", "line");
    ASSERT_EQ(lines.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const auto& curve = kest::ObjectCast<kest::IGraphicsCurve3d>(nodes[first + i])->GetCurve();
        const std::vector<Vector3d> ends = PathPoints(lines[i]);
        ASSERT_EQ(ends.size(), 2u);
        ExpectNear(ends[0], curve.GetStartPoint(), "rule line start");
        ExpectNear(ends[1], curve.GetEndPoint(), "rule line end");
        EXPECT_NEAR(ends[0].Y(), ends[1].Y(), 1e-9) << "a rule line is level";
    }
    const std::vector<Mark> texts = picture.Of(id, "text", "rich");
    ASSERT_EQ(texts.size(), 2u);
    const double heights[] = {5.0, 2.5};  // the name and ratio text styles
    const char* nodeIds[] = {"10000", "10001"};
    for (size_t i = 0; i < 2; ++i) {
        const auto* rich = kest::ObjectCast<kest::IGraphicsRichText>(nodes[first + 2 + i]);
        EXPECT_DOUBLE_EQ(rich->GetTextHeight(), heights[i]);
        EXPECT_EQ(texts[i].Attributes.at("data-node"), nodeIds[i]);
        ExpectTextFillsItsBox(texts[i], *rich, rich->GetText(), rich->GetFont(), rich->GetTextHeight(),
                              Vector3d::UnitX);
    }
    EXPECT_EQ(texts[1].Text, ratio);
    // The name's box, and so its glyphs' descent, lies over the upper rule line.
    EXPECT_GE(DataBox(texts[0]).GetMinPoint().Y(), -PathPoints(lines[1])[0].Y() - 1e-9);
}

TEST_F(SheetDrawing, TheSheetShowsBothTitleStylesAndTheViewportBordersInSheetCoordinates) {
    const std::string svg = kest::SvgDrawing::DrawSheet(m_layout);
    const Picture picture = Parse(svg);
    ASSERT_TRUE(picture.Parsed) << svg;

    {
        SCOPED_TRACE("style 1");
        const auto nodes = HostNodes(m_title);
        ASSERT_EQ(nodes.size(), 4u);
        ExpectRulesAndTexts(picture, Id(m_title), nodes, 0, "1:100");
        EXPECT_TRUE(picture.Of(Id(m_title), "path", "arc").empty());
        // Asked without a class, so any text beyond the two rich ones already checked would be
        // counted too.
        EXPECT_EQ(picture.Of(Id(m_title), "text").size(), 2u);
    }
    {
        SCOPED_TRACE("style 3");
        const auto nodes = HostNodes(m_title3);
        ASSERT_EQ(nodes.size(), 5u);
        ExpectRulesAndTexts(picture, Id(m_title3), nodes, 1, "1:20");
        // The tag is a shape nested inside the title's shape: its first child is the circle and
        // its third the number.
        const auto* tag = kest::ObjectCast<kest::IGraphicsElementShape>(nodes[0]);
        ASSERT_NE(tag, nullptr);
        const auto* arc = dynamic_cast<const kest::IArc3d*>(
            &kest::ObjectCast<kest::IGraphicsCurve3d>(tag->GetChildren()[0])->GetCurve());
        ASSERT_NE(arc, nullptr);
        // The tag's arcs close into a circle about the host's centre.
        const std::vector<Mark> arcs = picture.Of(Id(m_title3), "path", "arc");
        ASSERT_FALSE(arcs.empty());
        // Counts arc commands, since PathPoints adds one radius for each. SVG leaves out an arc
        // whose two ends coincide, so a full circle cannot be a single command.
        double turned = 0;
        for (const Mark& mark : arcs) {
            std::vector<double> radii;
            const std::vector<Vector3d> points = PathPoints(mark, &radii);
            for (double r : radii) EXPECT_NEAR(r, arc->GetRadius(), 1e-6);
            for (const Vector3d& p : points) EXPECT_NEAR((p - arc->GetCenter()).Length(), arc->GetRadius(), kPrinted);
            turned += static_cast<double>(radii.size());
        }
        EXPECT_GE(turned, 2.0) << "a circle is at least two SVG arcs";
        // The tag's number is a plain text of class "text", which keeps it apart from the name and
        // ratio of class "rich".
        const std::vector<Mark> number = picture.Of(Id(m_title3), "text", "text");
        ASSERT_EQ(number.size(), 1u);
        EXPECT_EQ(number[0].Text, "1") << "the tag's number";
        const kest::IGraphicsNode& numberNode = *tag->GetChildren()[2];
        ExpectTextFillsItsBox(number[0], numberNode, L"1", L"",
                              kest::ObjectCast<kest::IGraphicsText>(&numberNode)->GetHeight(), Vector3d::UnitX);
        ExpectNear(DataBox(number[0]).GetCenter(), arc->GetCenter(), "the number sits in the middle of the circle");
    }

    // The borders of both viewports, Y turned down.
    const std::vector<Mark> borders = picture.Of("-1", "rect", "viewport");
    ASSERT_EQ(borders.size(), 2u);
    double width = 0, height = 0;
    m_viewport->GetWidthAndHeight(width, height);
    EXPECT_DOUBLE_EQ(borders[0].Number("x"), 100.0);
    // A rect's y is its upper edge in the picture. The viewport's lower edge is at 50 on the
    // sheet, so its upper edge is at 50 + height and appears negated.
    EXPECT_NEAR(borders[0].Number("y"), -(50.0 + height), 1e-6);
    EXPECT_NEAR(borders[0].Number("width"), width, 1e-6);
    EXPECT_NEAR(borders[0].Number("height"), height, 1e-6);
    EXPECT_DOUBLE_EQ(borders[1].Number("x"), 300.0);

    // The paper holds everything drawn, in millimetres.
    const std::vector<Mark> paper = picture.Of("-1", "rect", "paper");
    ASSERT_EQ(paper.size(), 1u);
    // The leftmost viewport starts at 100, so the paper has to begin at least one margin further
    // left.
    EXPECT_LE(paper[0].Number("x"), 100.0 - kest::SvgDrawing::PaperMargin + 1e-9);
    EXPECT_NE(picture.Root.at("width").find("mm"), std::string::npos);
    EXPECT_FALSE(picture.Root.at("viewBox").empty());
}

TEST_F(SheetDrawing, HiddenTitlesAndTitlesOfAnotherSheetAreNotDrawn) {
    kest::IDrawingLayout* other =
        kest::IDrawingLayoutManager::Get(m_document.get(), nullptr)->CreateDrawingLayout(L"图纸二", nullptr);
    kest::IModelView* view = kest::IModelView::Create(m_document.get(), L"二层平面图", L"PlanViewType", 0.01);
    view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {20000, 10000, 0}));
    kest::IDrawingViewport* elsewhere = other->CreateViewport(view->GetElementId(), L"1", {100, 50, 0}, nullptr, true);
    // Uses the same title type as m_title, so the two titles differ in viewport and view and not
    // in style.
    titletest::TitleProbe* foreign = Bind(elsewhere, m_type);
    foreign->SetModelViewId(other->GetModelView()->GetElementId());
    // The hidden status is set on a title that SetUp has already generated, so the Regenerate
    // below comes after both this and the foreign title.
    m_title3->GetOwnerElement()->SetComponent<kest::IElementStatus>(kest::IElementStatus::Create(false));
    Regenerate();

    const Picture mine = Parse(kest::SvgDrawing::DrawSheet(m_layout));
    ASSERT_TRUE(mine.Parsed);
    // Shows that the picture does hold titles; without it the two counts of 0 would also pass on
    // an empty drawing.
    EXPECT_FALSE(mine.Of(Id(m_title), "text").empty());
    // Counting the group covers marks of every kind, so a stray line or arc would fail this as
    // well as a text.
    EXPECT_EQ(mine.Groups.count(Id(m_title3)), 0u) << "hidden";
    EXPECT_EQ(mine.Groups.count(Id(foreign)), 0u) << "another sheet's title";

    const Picture theirs = Parse(kest::SvgDrawing::DrawSheet(other));
    ASSERT_TRUE(theirs.Parsed);
    EXPECT_FALSE(theirs.Of(Id(foreign), "text").empty());
    EXPECT_EQ(theirs.Groups.count(Id(m_title)), 0u);
    EXPECT_EQ(theirs.Of("-1", "rect", "viewport").size(), 1u);
}

// Arcs of a plain element's model shape: the SVG arc flags follow the turning
// on the sheet, and a node's graphics style gives the stroke.
class ArcDrawing : public qimtest::DocumentTest {};

TEST_F(ArcDrawing, ArcsTurnTheWayTheyTurnOnTheSheetInTheirStyle) {
    const double pi = kest::Constants::MATH_PI;
    const struct {
        const char* Case;
        Vector3d YDirection;
        double Start, End;
        bool Anticlockwise;
        const char* Flags;  // large-arc and sweep of each piece
        // An arc is cut into pieces short enough for the large-arc flag to stay 0: the 270 degrees
        // of the clockwise case become two pieces of 135 degrees, and the full circle becomes two
        // halves. The sweep flag is 1 where the arc runs clockwise on the sheet, which also
        // happens to an anticlockwise arc whose frame has its Y axis pointing down.
        size_t Pieces;
    } cases[] = {
        {"quarter anticlockwise", {0, 1, 0}, 0, pi / 2, true, "0 0", 1},
        {"three quarters clockwise", {0, 1, 0}, 0, pi / 2, false, "0 1", 2},
        {"quarter in a frame facing down", {0, -1, 0}, 0, pi / 2, true, "0 1", 1},
        {"full circle", {0, 1, 0}, 0, 2 * pi, true, "0 0", 2},
    };
    kest::IGraphicsStyle* red =
        kest::IGraphicsStyleManager::Get(m_document.get())
            ->CreateGraphicsStyle(L"红线", qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
    ASSERT_NE(red, nullptr);
    // The colour and width come back below as the stroke "#ff0000" and the stroke width "0.7".
    red->SetColor(0xFF0000);
    red->SetLineWidth(0.7);
    kest::IModelView* view = kest::IModelView::Create(m_document.get(), L"详图", L"PlanViewType", 0.05);
    for (const auto& c : cases) {
        // The elements of earlier cases stay in the document and may be drawn again, so each case
        // looks up its own marks by element id.
        kest::IGenericElement* element = kest::IGenericElement::Create(
            m_document.get(), L"弧", qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
        auto shape = kest::IGraphicsElementShape::Create(0);
        auto arc = kest::IArc3d::Create({0, 0, 0}, {1, 0, 0}, c.YDirection, 10, c.Start, c.End, c.Anticlockwise);
        auto node = kest::IGraphicsCurve3d::Create(arc.get());
        // The style has to be set before the node is moved into the shape, as node is empty
        // afterwards.
        node->SetGraphicsStyleId(red->GetElementId());
        shape->AddChild(kest::TransferOwnership<kest::IGraphicsNode>(std::move(node)));
        element->GetElementModelShape()->SetGraphicsElementShape(std::move(shape));

        const Picture picture = Parse(kest::SvgDrawing::DrawView(view, {}, kest::Box3d()));
        ASSERT_TRUE(picture.Parsed) << c.Case;
        const auto paths = picture.Of(std::to_string(element->GetElementId().AsInt64()), "path", "arc");
        ASSERT_EQ(paths.size(), 1u) << c.Case;
        const std::string& d = paths[0].Attributes.at("d");
        std::istringstream words(d);
        std::vector<std::string> w{std::istream_iterator<std::string>(words), std::istream_iterator<std::string>()};
        size_t pieces = 0;
        const std::vector<Vector3d> points = PathPoints(paths[0]);
        for (size_t i = 0; i + 7 < w.size(); ++i) {
            if (w[i] != "A") continue;
            // Counted before use, because points[0] comes from the M command and each A adds one
            // point: piece n runs from points[n - 1] to points[n].
            ++pieces;
            EXPECT_EQ(w[i + 1] + " " + w[i + 2] + " " + w[i + 3], "10 10 0") << c.Case << ": " << d;
            EXPECT_EQ(w[i + 4] + " " + w[i + 5], c.Flags) << c.Case << ": " << d;
            // What a viewer draws: each piece turns about the arc's own centre.
            ExpectNear(ArcCentre(points[pieces - 1], points[pieces], 10, w[i + 4] == "1", w[i + 5] == "1"),
                       Vector3d(0, 0, 0), c.Case);
        }
        EXPECT_EQ(pieces, c.Pieces) << c.Case << ": " << d;
        // With the centre checked for each piece, matching ends show that the whole path covers
        // the arc from its start to its end.
        ExpectNear(points.front(), arc->GetStartPoint(), c.Case);
        ExpectNear(points.back(), arc->GetEndPoint(), c.Case);
        EXPECT_EQ(paths[0].Attributes.at("stroke"), "#ff0000") << c.Case;
        EXPECT_EQ(paths[0].Attributes.at("stroke-width"), "0.7") << c.Case;
    }
}

// Texts turned away from +X are drawn along their direction, both kinds,
// still filling their measured boxes.
TEST_F(ArcDrawing, TextsRunAlongTheirDirection) {
    const struct {
        const char* Case;
        Vector3d Direction;
    } cases[] = {
        {"up the sheet", {0, 1, 0}},
        {"down the sheet", {0, -1, 0}},
        {"backwards", {-1, 0, 0}},
    };
    kest::IModelView* view = kest::IModelView::Create(m_document.get(), L"详图", L"PlanViewType", 0.05);
    for (const auto& c : cases) {
        kest::IGenericElement* element = kest::IGenericElement::Create(
            m_document.get(), L"字", qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
        auto shape = kest::IGraphicsElementShape::Create(0);
        auto text = kest::IGraphicsText::Create(L"黑体", {10, 20, 0}, c.Direction, Vector3d::UnitZ, 3.0f, L"立面1",
                                                kest::AnchorAlignmentType::LeftBottom, 0.7f);
        auto rich = kest::IGraphicsRichText::Create(m_document.get(), L"剖面A", {40, 20, 0}, 1.0, 1.0, false, false);
        rich->SetDirectionAndNormal(c.Direction, Vector3d::UnitZ);
        rich->SetWidthFactor(0.8);
        // Cloned after direction and width factor are set, so the copies have the same measured
        // boxes, and before the originals are moved into the shape, which leaves text and rich
        // empty.
        const kest::OwnerPtr<kest::IGraphicsNode> nodes[] = {text->CloneNode(), rich->CloneNode()};
        shape->AddChild(std::move(text));
        shape->AddChild(std::move(rich));
        element->GetElementModelShape()->SetGraphicsElementShape(std::move(shape));

        const Picture picture = Parse(kest::SvgDrawing::DrawView(view, {}, kest::Box3d()));
        ASSERT_TRUE(picture.Parsed) << c.Case;
        const std::string id = std::to_string(element->GetElementId().AsInt64());
        const std::vector<Mark> plain = picture.Of(id, "text", "text");
        const std::vector<Mark> styled = picture.Of(id, "text", "rich");
        ASSERT_EQ(plain.size(), 1u) << c.Case;
        ASSERT_EQ(styled.size(), 1u) << c.Case;
        SCOPED_TRACE(c.Case);
        ExpectTextFillsItsBox(plain[0], *nodes[0], L"立面1", L"黑体", 3.0, c.Direction);
        ExpectTextFillsItsBox(styled[0], *nodes[1], L"剖面A", L"", 2.5, c.Direction);
        // Without a font family the text carries no matrix, so there is no baseline start to
        // check.
        if (kest::TextMetric::DrawingOf(L"").Family.empty()) continue;
        // The plain text's baseline starts at its anchor, lifted by the descent along its up.
        const std::vector<double> m = Matrix(plain[0]);
        ASSERT_EQ(m.size(), 6u);
        const double descent = (1.0 - kest::TextMetric::DrawingOf(L"黑体").AscentPerHeight) * 3.0;
        // The glyphs' up direction is Z crossed with the text's direction. For a text running up
        // the sheet this is (-1, 0, 0), so its baseline starts at (10 - descent, 20).
        const Vector3d up = Vector3d::UnitZ.Cross(c.Direction);
        ExpectNear({m[4], -m[5], 0}, Vector3d(10, 20, 0) + up * descent, "baseline start");
    }
}

TEST(SvgText, MarkupCharactersAreEscapedAndTheResultParses) {
    EXPECT_EQ(kest::SvgDrawing::EscapeXml("a<b>&\"c\"'d'"), "a&lt;b&gt;&amp;&quot;c&quot;&apos;d&apos;");
    // Spaces and characters outside ASCII pass through unchanged and are not turned into numeric
    // references.
    EXPECT_EQ(kest::SvgDrawing::EscapeXml("图纸 一"), "图纸 一");
    // A null sheet gives an empty string, while a null view below gives a complete picture that
    // parses, so callers have to tell the two apart.
    EXPECT_TRUE(kest::SvgDrawing::DrawSheet(nullptr).empty());
    const Picture empty = Parse(kest::SvgDrawing::DrawView(nullptr, {}, kest::Box3d()));
    EXPECT_TRUE(empty.Parsed) << "an empty view is still a picture";
}

}  // namespace
