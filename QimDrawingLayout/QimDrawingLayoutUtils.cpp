/*
 * Measures viewport titles and builds their graphics: a name, a ratio text, two rule lines and, in
 * style 3, a circled index tag. Sizing and drawing are separate calls: one turns an insert point
 * into a box, the other lays the graphics out from the minimum point of a box it is given. Both
 * style their texts through the same helper in the sheet's own view, so measured and drawn texts
 * follow the same settings. The drawing calls create the shape, add the children while merging
 * their boxes, and set style and total box last. Nothing is kept between calls; sizes, gaps and
 * styles are read from the title each time.
 */
#include "QimDrawingLayoutUtils.h"

#include "QimDebugWarn.h"
#include "QimViewportTitle.h"
#include "kest/Curve3d.h"
#include "kest/DrawingLayout.h"
#include "kest/GraphicsStyle.h"
#include "kest/GraphicsText.h"
#include "kest/ModelView.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/RichTextUtils.h"
#include "qim/TextGraphicsStyle.h"

namespace qim {

namespace {

// The sheet view a title is measured and drawn in, or null with the warning.
kest::IModelView* SheetViewOf(const ViewportTitle* title) {
    // A null title ends up as a null layout, so one check covers both. Callers that get a view
    // back can therefore use the title without testing it again.
    kest::IDrawingLayout* layout = title ? title->GetDrawingLayout() : nullptr;
    QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", nullptr);
    kest::IModelView* view = layout->GetModelView();
    QIM_CHECK_RETURN(view, L"pModelView为空", nullptr);
    return view;
}

// A rich text styled as the sheet view shows it.
kest::OwnerPtr<kest::IGraphicsRichText> StyledRichText(const kest::IDocument* document, const std::wstring& text,
                                                       const kest::Vector3d& position, const TextStyle* style,
                                                       const kest::IModelView& view) {
    // The const_cast is here because Create is handed a mutable document while the callers hold a
    // const one.
    auto richText =
        kest::IGraphicsRichText::Create(const_cast<kest::IDocument*>(document), text, position, 1.0, 1.0, false, false);
    // Direction and scale come from the view, so a text measured with one view and drawn with
    // another could differ in size. Pass the sheet view in both cases.
    RichTextUtils::SetRichTextStyleData(richText.get(), style, view.GetRightDirection(), -view.GetViewDirection(),
                                        view.GetViewScale());
    return richText;
}

// A missing node counts as zero width, so a text that was not made simply adds nothing to a sum.
double WidthOf(const kest::IGraphicsNode* node) { return node ? node->GetBox().GetSize().X() : 0.0; }

// The index tag: the number in a circle about `center`.
kest::OwnerPtr<kest::IGraphicsElementShape> GetTagShape(const kest::Vector3d& center, const std::wstring& text,
                                                        const ViewportTitle* title) {
    // Emptied before the merges, so that the final box is the extent of the children alone.
    kest::Box3d box;
    box.MakeEmpty();
    auto shape = kest::IGraphicsElementShape::Create(0);
    kest::IDocument* document = title ? title->GetDocument() : nullptr;
    QIM_CHECK_RETURN(document, L"pDoc为空", nullptr);
    QIM_CHECK_RETURN(kest::IGraphicsStyleManager::Get(document), L"pGraphicsStyleManager为空", nullptr);

    // Half the character size plus a margin of 1.0: size 4 gives radius 3 and a circle 6 wide.
    // CreateTitleGrepStyle3 repeats this formula to place the centre, so the two must change
    // together.
    const double radius = 0.5 * title->GetIndexCharSize() + 1.0;
    // Two arcs over the same range of 0 to pi, told apart only by their direction, close the
    // circle.
    for (bool anticlockwise : {true, false}) {
        auto arc = kest::IArc3d::Create(center, kest::Vector3d::UnitX, kest::Vector3d::UnitY, radius, 0.0,
                                        kest::Constants::MATH_PI, anticlockwise);
        auto curve = kest::IGraphicsCurve3d::Create(arc.get());
        curve->SetGraphicsStyleId(title->GetStyleDownLineElementId());
        curve->SetIsSnappable(false);
        // The box has to be read before the move below, which leaves `curve` empty.
        box.MergeBox(curve->GetBox());
        shape->AddChild(std::move(curve));
    }
    auto number = kest::IGraphicsText::Create(L"", center, kest::Vector3d::UnitX, kest::Vector3d::UnitZ,
                                              static_cast<float>(title->GetIndexCharSize()), text,
                                              kest::AnchorAlignmentType(3), 1.0f);
    number->SetFontFlags(0);
    number->SetDrawPriority(4);
    number->SetIsSnappable(false);
    box.MergeBox(number->GetBox());
    shape->AddChild(std::move(number));
    shape->SetBox(box);
    return shape;
}

// The line runs parallel to X at a fixed Y and Z. The style comes in as a pointer to a title
// getter, which lets one function serve both the upper and the lower line; without a title no
// style is set.
kest::OwnerPtr<kest::IGraphicsCurve3d> RuleLine(double fromX, double toX, double y, double z,
                                                const ViewportTitle* title,
                                                const kest::ElementId& (ViewportTitle::*style)() const) {
    auto line = kest::ILine3d::Create({fromX, y, z}, {toX, y, z});
    auto curve = kest::IGraphicsCurve3d::Create(line.get());
    if (title) curve->SetGraphicsStyleId((title->*style)());
    return curve;
}

// A text node takes the graphics style of its text style once the document
// has one (document upgrades make them), so that rebuilt graphics look as the
// upgraded ones did; otherwise it is drawn in the shape's style.
void GiveTextGraphicsStyle(kest::IGraphicsNode& node, const ViewportTitle& title, const kest::ElementId& textStyleId) {
    const ITextGraphicsStyleManager* styles = ITextGraphicsStyleManager::Get(title.GetDocument());
    // Without a style manager the id stays invalid, and the node is left as it was.
    const kest::ElementId styleId = styles ? styles->FindGraphicsStyleId(textStyleId) : kest::ElementId::InvalidID;
    if (styleId.IsValid()) node.SetGraphicsStyleId(styleId);
}

// The rule lines, the name above them and the ratio beside it, added to the
// shape in that order; the children's box is merged into `box` as the two
// styles merge it (name, upper line, lower line, ratio).
void AddLinesAndTexts(kest::IGraphicsElementShape& shape, kest::OwnerPtr<kest::IGraphicsRichText> name,
                      const kest::IDocument* document, const kest::Box3d& titleBox, const std::wstring& ratio,
                      const ViewportTitle* title, const kest::IModelView& view, kest::Box3d& box) {
    // Only the minimum point of the title box matters here. The width of the box is not used: the
    // rule lines take their X range from the name.
    const kest::Vector3d& m = titleBox.GetMinPoint();
    const double lineDistance = title->GetDistanceBetweenLineLine();
    // Read before the name is moved further down. The X at which the caller created the name thus
    // decides where the rule lines begin and end.
    kest::Box3d nameBox = name->GetBox();
    const double left = nameBox.GetMinPoint().X(), right = nameBox.GetMaxPoint().X();

    // Lines are stacked upwards from the box's bottom: with a minimum Y of 10 and a line distance
    // of 2, the lower line lies at 12 and the upper one at 14.
    auto lower = RuleLine(left, right, m.Y() + lineDistance, m.Z(), title, &ViewportTitle::GetStyleDownLineElementId);
    const kest::Box3d lowerBox = lower->GetBox();
    shape.AddChild(std::move(lower));
    auto upper = RuleLine(left, right, lowerBox.GetMinPoint().Y() + lineDistance, m.Z(), title,
                          &ViewportTitle::GetStyleUpLineElementId);
    const kest::Box3d upperBox = upper->GetBox();
    shape.AddChild(std::move(upper));

    // The height is converted to its real size before it is added, since the positions here are
    // real coordinates. With the upper line at 14 and a real height of 6, the name is positioned
    // at Y 20, its height above the line. The Y the caller gave the name is dropped.
    const double nameHeight = RichTextUtils::DrawingTextHeightToRealHeight(name->GetTextHeight());
    const kest::Vector3d p1(upperBox.GetMinPoint().X(), upperBox.GetMaxPoint().Y() + nameHeight, m.Z());
    name->SetPosition(p1);
    // Read again because the name has moved; the ratio is placed against this new box.
    nameBox = name->GetBox();
    name->SetId(kest::GraphicsNodeId(10000));
    GiveTextGraphicsStyle(*name, *title, title->GetNameTextStyleId());
    shape.AddChild(std::move(name));

    // The position is provisional: the ratio's final Y needs its own text height, which is known
    // only once the text exists.
    auto ratioText = StyledRichText(document, ratio, p1, title->GetRatioTextStyle(), view);
    kest::Box3d ratioBox;
    if (ratioText) {
        const double ratioHeight = RichTextUtils::DrawingTextHeightToRealHeight(ratioText->GetTextHeight());
        // The gap is half a name character, and the ratio is raised by a fifth of its own
        // character size. For a name box ending at X 50 with bottom 14, character sizes 6 and 3
        // and a real ratio height of 3, this gives X 53 and Y 17.6.
        ratioText->SetPosition({nameBox.GetMaxPoint().X() + 0.5 * title->GetNameCharSize(),
                                nameBox.GetMinPoint().Y() + 0.2 * title->GetRatioCharSize() + ratioHeight, p1.Z()});
        ratioBox = ratioText->GetBox();
        ratioText->SetId(kest::GraphicsNodeId(10001));
        GiveTextGraphicsStyle(*ratioText, *title, title->GetRatioTextStyleId());
        shape.AddChild(std::move(ratioText));
    }
    // In style 3 `box` already holds the tag when it comes in, so it is merged into and not reset.
    box.MergeBox(nameBox).MergeBox(upperBox).MergeBox(lowerBox).MergeBox(ratioBox);
}

// Styles the finished shape, or discards it without a graphics-style manager.
kest::OwnerPtr<kest::IGraphicsElementShape> FinishShape(kest::OwnerPtr<kest::IGraphicsElementShape> shape,
                                                        const kest::IDocument* document, const kest::Box3d& box) {
    // The shape is taken by value, so on a missing manager it is destroyed here and the caller
    // gets null.
    kest::IGraphicsStyleManager* manager = kest::IGraphicsStyleManager::Get(const_cast<kest::IDocument*>(document));
    QIM_CHECK_RETURN(manager, L"pGraphicsStyleManager为空", nullptr);
    shape->SetGraphicsStyleId(
        manager->GetGraphicsStyleIdByCategoryUid(BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE));
    shape->SetIsClippable(false);
    shape->SetBox(box);
    return shape;
}

}  // namespace

double DrawingLayoutUtils::CalculateBoundingBoxLength(std::wstring name, std::wstring ratio, ViewportTitleStyle style,
                                                      const ViewportTitle* title) {
    const kest::IModelView* view = SheetViewOf(title);
    if (!view) return 0.0;
    const kest::IDocument* document = view->GetDocument();
    // Only the width is wanted, so the texts are created at the origin. The temporary owner lives
    // until the end of the full expression, which keeps the raw pointer valid during WidthOf.
    const double nameWidth =
        WidthOf(StyledRichText(document, name, kest::Vector3d::Zero, title->GetNameTextStyle(), *view).get());
    const double ratioWidth =
        WidthOf(StyledRichText(document, ratio, kest::Vector3d::Zero, title->GetRatioTextStyle(), *view).get());
    // With a name 40 wide, a ratio 10 wide and a name-ratio distance of 5, the length is 5 + 2 +
    // 50 = 57. In style 3 a tag 6 wide adds another 5 + 6, giving 68.
    double length = (title->GetDistanceBetweenNameRatio() + 2.0) + (ratioWidth + nameWidth);
    if (style == ViewportTitleStyle::Style2) {
        QIM_WARN(L"改样式暂未实现");
    } else if (style == ViewportTitleStyle::Style3) {
        // A tag that cannot be built takes no room.
        if (auto tag = GetTagShape(kest::Vector3d::Zero, L"1", title))
            length += title->GetDistanceBetweenNameRatio() +
                      (tag->GetBox().GetMaxPoint().X() - tag->GetBox().GetMinPoint().X());
    }
    return length;
}

kest::Box3d DrawingLayoutUtils::CalculateBoundingBox(const kest::Vector3d& p, std::wstring name, std::wstring ratio,
                                                     ViewportTitleStyle style, const ViewportTitle* title) {
    // A null title gives length 0.0 here and height 0.0 below, so styles 1 and 3 then yield a box
    // without extent.
    const double length = CalculateBoundingBoxLength(name, ratio, style, title);
    double height = 0.0;
    switch (style) {
        case ViewportTitleStyle::Style1: height = title ? title->GetStyle1DefaultBoundingBoxHeight() : 0.0; break;
        case ViewportTitleStyle::Style3: height = title ? title->GetStyle3DefaultBoundingBoxHeight() : 0.0; break;
        case ViewportTitleStyle::Style2: QIM_WARN(L"改样式暂未实现"); return kest::Box3d();
        default: return kest::Box3d();
    }
    // The insert point is above the top left corner and the box extends downwards, flat in Z. For
    // p at (100, 50), length 57 and height 12 it spans (100, 37) to (157, 49).
    return kest::Box3d::Create({p.X(), p.Y() - height - 1.0, p.Z()}, {p.X() + length, p.Y() - 1.0, p.Z()});
}

kest::OwnerPtr<kest::IGraphicsElementShape> DrawingLayoutUtils::CreateTitleGrepStyle1(const kest::IDocument* document,
                                                                                      const kest::Box3d& box,
                                                                                      std::wstring name,
                                                                                      const std::wstring& ratio,
                                                                                      const ViewportTitle* title) {
    const kest::IModelView* view = SheetViewOf(title);
    if (!view) return nullptr;
    auto shape = kest::IGraphicsElementShape::Create(0);
    const kest::Vector3d& m = box.GetMinPoint();
    // The X, 1.0 inside the box, is what counts: it fixes the start of the name and of both rule
    // lines. AddLinesAndTexts replaces the Y.
    auto nameText = StyledRichText(document, name, {m.X() + 1.0, m.Y(), m.Z()}, title->GetNameTextStyle(), *view);
    // AddLinesAndTexts dereferences the name without a test, so a null one has to stop here.
    QIM_CHECK_RETURN(nameText, L"pDoc为空", nullptr);
    kest::Box3d bounds;
    bounds.MakeEmpty();
    AddLinesAndTexts(*shape, std::move(nameText), document, box, ratio, title, *view, bounds);
    return FinishShape(std::move(shape), document, bounds);
}

kest::OwnerPtr<kest::IGraphicsElementShape> DrawingLayoutUtils::CreateTitleGrepStyle3(const kest::IDocument* document,
                                                                                      const kest::Box3d& box,
                                                                                      std::wstring name,
                                                                                      const std::wstring& ratio,
                                                                                      const ViewportTitle* title) {
    const kest::IModelView* view = SheetViewOf(title);
    if (!view) return nullptr;
    auto shape = kest::IGraphicsElementShape::Create(0);
    const kest::Vector3d& m = box.GetMinPoint();
    // Must equal the radius used in GetTagShape. For radius 3 and a box starting at X 0 the centre
    // is at 4, so the circle spans 1 to 7 and keeps a margin of 1.0.
    const double radius = 0.5 * title->GetIndexCharSize() + 1.0;
    const double nameLineDistance = title->GetDistanceBetweenNameLine();
    kest::Box3d bounds;
    bounds.MakeEmpty();
    // Stays 0.0 without a tag, and the name then moves left to 2.0 from the box's edge.
    double tagWidth = 0.0;
    // A tag that cannot be built is left out.
    if (auto tag = GetTagShape({m.X() + 1.0 + radius, m.Y() + radius + nameLineDistance, m.Z()}, L"1", title)) {
        // Box and width are taken before the tag is moved into the shape.
        bounds.MergeBox(tag->GetBox());
        tagWidth = tag->GetBox().GetSize().X();
        shape->AddChild(std::move(tag));
    }
    // The 2.0 is the margin left of the tag plus the gap to its right: a tag 6 wide in a box
    // starting at X 0 ends at 7, and the name starts at 8. As in style 1, the Y given here is
    // replaced later.
    auto nameText = StyledRichText(document, name, {m.X() + tagWidth + 2.0, m.Y() + 1.0 + nameLineDistance, m.Z()},
                                   title->GetNameTextStyle(), *view);
    QIM_CHECK_RETURN(nameText, L"pDoc为空", nullptr);
    AddLinesAndTexts(*shape, std::move(nameText), document, box, ratio, title, *view, bounds);
    return FinishShape(std::move(shape), document, bounds);
}

}  // namespace qim
