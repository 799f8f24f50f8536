#include "SheetArrangement.h"

#include <algorithm>

#include "FrameBlock.h"

namespace qimsheet {

namespace {

constexpr double kGap = 10.0;
constexpr double kTitleTopOffset = 1.0;
// The module's default title text heights (its styles "黑体_6.0_黑" and "黑体_3.0_黑").
constexpr double kDefaultNameHeight = 6.0;
constexpr double kDefaultRatioHeight = 3.0;

const TextStylePlan* FindStyle(const SetDescription& set, const std::wstring& name) {
    for (const TextStylePlan& style : set.TextStyles)
        if (style.Name == name) return &style;
    return nullptr;
}

const TitleTypePlan* FindType(const SetDescription& set, const std::wstring& name) {
    for (const TitleTypePlan& type : set.TitleTypes)
        if (type.Name == name) return &type;
    return set.TitleTypes.empty() || !name.empty() ? nullptr : &set.TitleTypes.front();
}

// A narrow character advances half the height, a wide one the whole height.
double TextWidth(const std::wstring& text, double height, double widthFactor) {
    double units = 0.0;
    for (const wchar_t c : text) units += c < 0x2E80 ? 0.5 : 1.0;
    return units * height * widthFactor;
}

}  // namespace

ViewFootprint FootprintOf(const ViewPlan& view, const SetDescription& set) {
    const double scale = 1.0 / static_cast<double>(view.ScaleDenominator);
    const TextStylePlan* nameStyle = FindStyle(set, view.NameStyle);
    const TextStylePlan* ratioStyle = FindStyle(set, view.RatioStyle);
    const TitleTypePlan* type = FindType(set, view.TitleType);
    const TitleTypePlan defaults;
    const TitleTypePlan& t = type ? *type : defaults;
    const double nameHeight = nameStyle ? nameStyle->Height : kDefaultNameHeight;
    const double ratioHeight = ratioStyle ? ratioStyle->Height : kDefaultRatioHeight;
    const std::wstring name = view.Name.empty() ? L"门窗大样图00" : view.Name;
    double titleWidth = TextWidth(name, nameHeight, nameStyle ? nameStyle->WidthFactor : 1.0) + t.NameToRatio +
                        TextWidth(L"1:" + std::to_wstring(view.ScaleDenominator), ratioHeight,
                                  ratioStyle ? ratioStyle->WidthFactor : 1.0);
    double titleHeight = std::max(nameHeight, ratioHeight) + t.NameToLine + t.LineToLine;
    if (t.Style == 3) {
        titleWidth += 2.0 * t.IndexSize + t.NameToLine;
        titleHeight = std::max(titleHeight, 2.0 * t.IndexSize + t.NameToLine);
    }
    ViewFootprint footprint;
    footprint.ViewportWidth = view.Width * scale;
    footprint.ViewportHeight = view.Height * scale;
    footprint.Width = std::max(footprint.ViewportWidth, titleWidth);
    footprint.Height = footprint.ViewportHeight + kTitleTopOffset + titleHeight;
    return footprint;
}

SheetArea AreaOf(const SheetPaper& paper, double blockWidth, double blockHeight) {
    SheetArea area;
    area.Border = qimdraw::FrameBorder(paper.Width, paper.Height);
    const kest::Vector3d corner(area.Border.GetMaxPoint().X(), area.Border.GetMinPoint().Y(), 0.0);
    area.Block = blockWidth > 0 && blockHeight > 0 ? kest::Box3d::Create(corner - kest::Vector3d(blockWidth, 0, 0),
                                                                         corner + kest::Vector3d(0, blockHeight, 0))
                                                   : TitleBlockBoxAt(corner, true, true);
    return area;
}

int ArrangeSheet(SheetPlan& sheet, const SetDescription& set) {
    const SheetArea area = AreaOf(sheet.Paper, sheet.BlockWidth, sheet.BlockHeight);
    const double left = area.Border.GetMinPoint().X() + kGap;
    const double right = area.Border.GetMaxPoint().X() - kGap;
    double x = left;
    double shelfTop = area.Border.GetMaxPoint().Y() - kGap;
    double shelfHeight = 0.0;
    for (size_t i = 0; i < sheet.Views.size(); ++i) {
        ViewPlan& view = sheet.Views[i];
        if (view.Placed) continue;
        const ViewFootprint footprint = FootprintOf(view, set);
        if (x > left && x + footprint.Width > right) {
            x = left;
            shelfTop -= shelfHeight + kGap;
            shelfHeight = 0.0;
        }
        // Left of the title block a view may reach down to the border.
        const double bottom = x + footprint.Width <= area.Block.GetMinPoint().X() - kGap
                                  ? area.Border.GetMinPoint().Y() + kGap
                                  : area.Block.GetMaxPoint().Y() + kGap;
        if (x + footprint.Width > right || shelfTop - footprint.Height < bottom) return static_cast<int>(i);
        // Centred in its footprint, as the title is under it.
        view.X = x + (footprint.Width - footprint.ViewportWidth) / 2.0;
        view.Y = shelfTop - footprint.ViewportHeight;
        x += footprint.Width + kGap;
        shelfHeight = std::max(shelfHeight, footprint.Height);
    }
    return -1;
}

}  // namespace qimsheet
