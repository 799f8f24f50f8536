// The title block of a sheet's frame: the family's drawing, which this
// application supplies. Its texts come from the frame data and the frame's
// office fields; it hangs from the
// frame's position, the block's lower-right corner, and it is drawn again
// when the frame's values change. On a sheet with paper the drawing frame's
// border comes with it.
#include "FrameBlock.h"

#include <vector>

#include "PaperSize.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutFrame.h"
#include "TitleBlockTags.h"
#include "kest/Curve3d.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/FamilyParameters.h"
#include "kest/GenericElement.h"
#include "kest/GraphicsNode.h"
#include "kest/GraphicsStyle.h"
#include "kest/GraphicsText.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"
#include "kest/StringUtil.h"
#include "kest/TextPlacement.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qimsheet {

namespace {

constexpr double kBlockWidth = 130.0;
constexpr double kLabelWidth = 30.0;
constexpr double kRowHeight = 8.0;
constexpr float kTextHeight = 3.5F;
const wchar_t* const kFont = L"黑体";
// The border as the drafting standard draws a frame line of A2 to A4 paper.
constexpr double kBorderWidth = 1.0;
const wchar_t* const kCodeLabel = L"图纸代号";
const wchar_t* const kPaperLabel = L"图纸规格";

void AddLine(kest::IGraphicsElementShape& shape, const kest::Vector3d& from, const kest::Vector3d& to) {
    const kest::OwnerPtr<kest::ILine3d> line = kest::ILine3d::Create(from, to);
    shape.AddChild(kest::IGraphicsCurve3d::Create(line.get()));
}

// The style of frame borders, made with the first one.
kest::ElementId BorderStyle(kest::IDocument* document) {
    kest::IGraphicsStyleManager* styles = kest::IGraphicsStyleManager::Get(document);
    if (!styles) return kest::ElementId::InvalidID;
    const kest::ElementId found = styles->GetGraphicsStyleIdByName(qimdraw::kFrameBorderStyle);
    if (found.IsValid()) return found;
    kest::IGraphicsStyle* style =
        styles->CreateGraphicsStyle(qimdraw::kFrameBorderStyle, kest::UniIdentity::InvalidUid);
    if (!style) return kest::ElementId::InvalidID;
    style->SetLineWidth(kBorderWidth);
    return style->GetElementId();
}

void AddBorder(kest::IGraphicsElementShape& shape, kest::IDocument* document, double width, double height) {
    const kest::Box3d border = qimdraw::FrameBorder(width, height);
    const kest::Vector3d lo = border.GetMinPoint(), hi = border.GetMaxPoint();
    const kest::Vector3d corners[] = {lo, {hi.X(), lo.Y(), 0}, hi, {lo.X(), hi.Y(), 0}, lo};
    const kest::ElementId style = BorderStyle(document);
    for (int i = 0; i < 4; ++i) {
        const kest::OwnerPtr<kest::ILine3d> line = kest::ILine3d::Create(corners[i], corners[i + 1]);
        kest::OwnerPtr<kest::IGraphicsCurve3d> node = kest::IGraphicsCurve3d::Create(line.get());
        node->SetGraphicsStyleId(style);
        shape.AddChild(std::move(node));
    }
}

void AddText(kest::IGraphicsElementShape& shape, const kest::Vector3d& at, const std::wstring& text) {
    if (text.empty()) return;
    shape.AddChild(kest::IGraphicsText::Create(kFont, at, kest::Vector3d::UnitX, kest::Vector3d::UnitZ, kTextHeight,
                                               text, kest::AnchorAlignmentType::LeftMiddle, 1.0F));
}

}  // namespace

std::wstring FrameNumber(const kest::IInstance* instance) {
    const kest::IElementParameters* parameters = instance ? instance->GetElementParameters() : nullptr;
    const kest::OwnerPtr<kest::IParameter> number =
        parameters ? parameters->GetParameterByUid(GetParamDef_DrawingLayoutNumberBuiltInParameter()->GetUid())
                   : nullptr;
    return number ? number->GetValueAsString() : std::wstring();
}

bool SetFrameNumber(kest::IInstance* instance, const std::wstring& number) {
    kest::IElementParameters* parameters = instance ? instance->GetElementParameters() : nullptr;
    if (!parameters) return false;
    kest::OwnerPtr<kest::IParameter> parameter =
        parameters->GetParameterByUid(GetParamDef_DrawingLayoutNumberBuiltInParameter()->GetUid());
    if (!parameter || !parameter->SetValueAsString(number)) return false;
    return parameters->SetParameter(parameter.get(), false);
}

namespace {

constexpr double kFieldLabelWidth = 16.0;
constexpr double kFieldValueWidth = 40.0;
constexpr int kFieldColumns = 2;

std::wstring FieldValue(const kest::IInstance& instance, const kest::IParameterDefinition& field) {
    const kest::IElementParameters* parameters = instance.GetElementParameters();
    const kest::OwnerPtr<kest::IParameter> value = parameters ? parameters->GetParameterByUid(field.GetUid()) : nullptr;
    return value ? value->GetValueAsString() : std::wstring();
}

// The office's fields in cells left of the frame data, two to a row, from
// the top; `right` and `bottom` are the frame data's lower-left corner.
void AddOfficeFields(kest::IGraphicsElementShape& shape, const kest::IInstance& instance, double right, double bottom,
                     double top) {
    const std::vector<const kest::IParameterDefinition*>& fields = kest::FamilyParameters::OfElement(&instance);
    if (fields.empty()) return;
    const double cell = kFieldLabelWidth + kFieldValueWidth;
    const double left = right - cell * kFieldColumns;
    const int rows = static_cast<int>((fields.size() + kFieldColumns - 1) / kFieldColumns);
    const double rowHeight = (top - bottom) / rows;
    for (int i = 0; i <= rows; ++i)
        AddLine(shape, {left, bottom + rowHeight * i, 0}, {right, bottom + rowHeight * i, 0});
    for (int c = 0; c < kFieldColumns; ++c) {
        const double x = left + cell * c;
        AddLine(shape, {x, bottom, 0}, {x, top, 0});
        AddLine(shape, {x + kFieldLabelWidth, bottom, 0}, {x + kFieldLabelWidth, top, 0});
    }
    for (size_t i = 0; i < fields.size(); ++i) {
        const size_t row = i / kFieldColumns;
        const double x = left + cell * static_cast<double>(i % kFieldColumns);
        const double y = top - rowHeight * (static_cast<double>(row) + 0.5);
        AddText(shape, {x + 2, y, 0}, fields[i]->GetName());
        AddText(shape, {x + kFieldLabelWidth + 2, y, 0}, FieldValue(instance, *fields[i]));
    }
}

// The sheet of the frame, or null.
const kest::IDrawingLayout* SheetOf(const kest::IInstance* instance, const qim::IDrawingLayoutFrame& frame) {
    auto* element = kest::ObjectCast<kest::IGenericElement>(instance->GetDocument()->GetElement(frame.GetLayoutId()));
    return element ? kest::ObjectCast<kest::IDrawingLayout>(element->GetExternalObject()) : nullptr;
}

// The instance's frame data; null, without a warning, for an instance that is no frame.
const qim::IDrawingLayoutFrame* FrameOf(const kest::IInstance* instance) {
    const kest::IExternalDataComponent* data = instance ? instance->GetExternalDataComponent() : nullptr;
    if (!data || !data->GetExternalData(L"QvEntityExternalDataId")) return nullptr;
    return qim::IDrawingLayoutFrame::Get(instance);
}

struct Row {
    std::wstring label;
    std::wstring value;
};

// The paper of the frame's sheet; 0 × 0 when it fits its content.
void PaperOf(const kest::IInstance* instance, const qim::IDrawingLayoutFrame& frame, double& width, double& height) {
    width = height = 0;
    if (const kest::IDrawingLayout* sheet = SheetOf(instance, frame)) sheet->GetPaperSize(width, height);
}

// On paper the block gives the paper's size its own row; without paper
// (older documents) it reads as before.
std::vector<Row> RowsOf(const kest::IInstance* instance, const qim::IDrawingLayoutFrame& frame) {
    double paperWidth = 0, paperHeight = 0;
    PaperOf(instance, frame, paperWidth, paperHeight);
    const bool onPaper = paperWidth > 0 && paperHeight > 0;
    std::vector<Row> rows = {
        {GetParamDef_DrawingLayoutNameBuiltInParameter()->GetName(), frame.GetLayoutName()},
        {GetParamDef_DrawingLayoutNumberBuiltInParameter()->GetName(), FrameNumber(instance)},
        {onPaper ? kCodeLabel : GetParamDef_DrawingLayoutCodeBuiltInParameter()->GetName(), frame.GetLayoutCode()},
    };
    if (onPaper)
        rows.push_back({kPaperLabel, kest::StringUtil::DecodeUtf8(qimdraw::PaperName(paperWidth, paperHeight))});
    rows.push_back({GetParamDef_DrawingLayoutScaleBuiltInParameter()->GetName(), frame.GetLayoutScale()});
    return rows;
}

}  // namespace

kest::Box3d TitleBlockBoxAt(const kest::Vector3d& corner, bool onPaper, bool withFields) {
    // Name, number, code and scale; on paper the paper's row too.
    const double height = kRowHeight * (onPaper ? 5.0 : 4.0);
    // The office fields' cells stand left of the frame data.
    const double fields = withFields ? (kFieldLabelWidth + kFieldValueWidth) * kFieldColumns : 0.0;
    return kest::Box3d::Create({corner.X() - kBlockWidth - fields, corner.Y(), 0},
                               {corner.X(), corner.Y() + height, 0});
}

namespace {

// The template's block in the frame's graphics, or null for the application's own block.
const kest::IGraphicsElementShape* TemplateOf(const kest::IInstance* instance) {
    const kest::IElementModelShape* modelShape = instance ? instance->GetElementModelShape() : nullptr;
    const kest::IGraphicsElementShape* shape = modelShape ? modelShape->GetGraphicsElementShape() : nullptr;
    if (!shape) return nullptr;
    for (const kest::IGraphicsNode* child : shape->GetChildren())
        if (child->GetId() == qimdraw::kTemplateGroupNode)
            if (const auto* block = kest::ObjectCast<kest::IGraphicsElementShape>(child)) return block;
    return nullptr;
}

std::wstring ValueOf(const kest::IInstance& instance, const qim::IDrawingLayoutFrame& frame,
                     qimdraw::TitleBlockValue value) {
    using V = qimdraw::TitleBlockValue;
    using F = kest::TitleBlockField;
    static const std::pair<V, F> s_fields[] = {
        {V::Project, F::Project}, {V::Stage, F::Stage},         {V::DesignedBy, F::DesignedBy},
        {V::DrawnBy, F::DrawnBy}, {V::CheckedBy, F::CheckedBy}, {V::ApprovedBy, F::ApprovedBy},
        {V::Date, F::Date},       {V::Revision, F::Revision},
    };
    for (const auto& [tag, field] : s_fields)
        if (tag == value) return FieldValue(instance, *kest::GetParamDef_TitleBlockField(field));
    double width = 0, height = 0;
    switch (value) {
        case V::SheetName: return frame.GetLayoutName();
        case V::SheetNumber: return FrameNumber(&instance);
        case V::SheetCode: return frame.GetLayoutCode();
        case V::Scale: return frame.GetLayoutScale();
        case V::Paper:
            PaperOf(&instance, frame, width, height);
            return width > 0 && height > 0 ? kest::StringUtil::DecodeUtf8(qimdraw::PaperName(width, height))
                                           : std::wstring();
        default: return {};
    }
}

// The node as drawn: an attribute's text with the frame's value, anything else as it is.
kest::OwnerPtr<kest::IGraphicsNode> FilledNode(const kest::IGraphicsNode& node, const kest::IInstance& instance,
                                               const qim::IDrawingLayoutFrame& frame) {
    qimdraw::TitleBlockValue value{};
    const auto* text = kest::ObjectCast<kest::IGraphicsText>(&node);
    if (!text || !qimdraw::AttributeValueOfNode(node.GetId(), value)) return node.CloneNode();
    kest::TextPlacement placement;
    const kest::Vector3d direction =
        kest::PlaceText(node, placement) && placement.Width > 0 ? placement.Direction : kest::Vector3d::UnitX;
    kest::OwnerPtr<kest::IGraphicsText> filled =
        kest::IGraphicsText::Create(text->GetFont(), text->GetPosition(), direction, kest::Vector3d::UnitZ,
                                    text->GetHeight(), ValueOf(instance, frame, value), text->GetAnchor(), 1.0F);
    filled->SetId(node.GetId());
    filled->SetGraphicsStyleId(node.GetGraphicsStyleId());
    return filled;
}

// The block with its extent's lower-right corner at `corner`, filled in.
kest::OwnerPtr<kest::IGraphicsElementShape> PlacedBlock(const kest::IGraphicsElementShape& block,
                                                        const kest::Vector3d& corner, const kest::IInstance& instance,
                                                        const qim::IDrawingLayoutFrame& frame) {
    const kest::Box3d box = block.GetBox();
    const kest::Vector3d offset = corner - kest::Vector3d(box.GetMaxPoint().X(), box.GetMinPoint().Y(), 0);
    kest::OwnerPtr<kest::IGraphicsElementShape> placed = kest::IGraphicsElementShape::Create(block.GetRenderLayer());
    placed->SetId(qimdraw::kTemplateGroupNode);
    for (const kest::IGraphicsNode* child : block.GetChildren()) {
        kest::OwnerPtr<kest::IGraphicsNode> node = FilledNode(*child, instance, frame);
        node->Translate(offset);
        placed->AddChild(std::move(node));
    }
    placed->SetBox(kest::Box3d::Create(box.GetMinPoint() + offset, box.GetMaxPoint() + offset));
    return placed;
}

// The application's own block: the frame data's rows, the office fields left of them.
void AddOwnBlock(kest::IGraphicsElementShape& shape, const kest::IInstance& instance,
                 const qim::IDrawingLayoutFrame& frame, const kest::Vector3d& corner) {
    const std::vector<Row> rows = RowsOf(&instance, frame);
    const double left = corner.X() - kBlockWidth;
    const double bottom = corner.Y();
    const double top = bottom + kRowHeight * static_cast<double>(std::size(rows));
    for (int i = 0; i <= static_cast<int>(std::size(rows)); ++i) {
        const double y = bottom + kRowHeight * i;
        AddLine(shape, {left, y, 0}, {corner.X(), y, 0});
    }
    for (const double x : {left, left + kLabelWidth, corner.X()}) AddLine(shape, {x, bottom, 0}, {x, top, 0});
    double rowMiddle = top - kRowHeight / 2;
    for (const auto& row : rows) {
        AddText(shape, {left + 2, rowMiddle, 0}, row.label);
        AddText(shape, {left + kLabelWidth + 2, rowMiddle, 0}, row.value);
        rowMiddle -= kRowHeight;
    }
    AddOfficeFields(shape, instance, left, bottom, top);
}

// The frame's graphics: on paper the border, then the block, a template's or the application's own.
bool DrawBlock(kest::IInstance* instance, const kest::IGraphicsElementShape* block) {
    const qim::IDrawingLayoutFrame* frame = FrameOf(instance);
    const kest::IElementPosition* position = instance ? instance->GetElementPosition() : nullptr;
    kest::IElementModelShape* modelShape = instance ? instance->GetElementModelShape() : nullptr;
    if (!frame || !position || !modelShape) return false;
    double paperWidth = 0, paperHeight = 0;
    PaperOf(instance, *frame, paperWidth, paperHeight);
    const kest::Vector3d corner = position->GetPoint();
    kest::OwnerPtr<kest::IGraphicsElementShape> shape = kest::IGraphicsElementShape::Create(0);
    if (paperWidth > 0 && paperHeight > 0) AddBorder(*shape, instance->GetDocument(), paperWidth, paperHeight);
    if (block)
        shape->AddChild(PlacedBlock(*block, corner, *instance, *frame));
    else
        AddOwnBlock(*shape, *instance, *frame, corner);
    modelShape->SetGraphicsElementShape(std::move(shape));
    return true;
}

// The extent of what the frame draws but its border.
kest::Box3d DrawnBlockBox(const kest::IInstance& instance) {
    kest::Box3d box;
    const kest::IElementModelShape* modelShape = instance.GetElementModelShape();
    const kest::IGraphicsElementShape* shape = modelShape ? modelShape->GetGraphicsElementShape() : nullptr;
    kest::IGraphicsStyleManager* styles = kest::IGraphicsStyleManager::Get(instance.GetDocument());
    const kest::ElementId border =
        styles ? styles->GetGraphicsStyleIdByName(qimdraw::kFrameBorderStyle) : kest::ElementId::InvalidID;
    if (!shape) return box;
    for (const kest::IGraphicsNode* child : shape->GetChildren())
        if (!border.IsValid() || child->GetGraphicsStyleId() != border) box.MergeBox(child->GetBox());
    return box;
}

}  // namespace

bool TitleBlockBox(const kest::IInstance* instance, kest::Box3d& box) {
    const qim::IDrawingLayoutFrame* frame = FrameOf(instance);
    const kest::IElementPosition* position = instance ? instance->GetElementPosition() : nullptr;
    if (!frame || !position) return false;
    if (const kest::IGraphicsElementShape* block = TemplateOf(instance)) {
        box = block->GetBox();
        return true;
    }
    box = DrawnBlockBox(*instance);
    if (!box.IsEmpty()) return true;
    double paperWidth = 0, paperHeight = 0;
    PaperOf(instance, *frame, paperWidth, paperHeight);
    box = TitleBlockBoxAt(position->GetPoint(), paperWidth > 0 && paperHeight > 0,
                          !kest::FamilyParameters::OfElement(instance).empty());
    return true;
}

bool DrawTitleBlock(kest::IInstance* instance) {
    const kest::IGraphicsElementShape* block = TemplateOf(instance);
    // The block is part of the graphics it replaces.
    const kest::OwnerPtr<kest::IGraphicsElementShape> kept = block ? block->Clone() : nullptr;
    return DrawBlock(instance, kept.get());
}

bool SetTitleBlockTemplate(kest::IInstance* instance, const kest::IGraphicsElementShape* block) {
    return DrawBlock(instance, block);
}

bool HasTitleBlockTemplate(const kest::IInstance* instance) { return TemplateOf(instance) != nullptr; }

kest::IInstance* FindFrame(kest::IDocument* document, const kest::ElementId& sheetId) {
    if (!document) return nullptr;
    // A frame stands on its sheet: it is among what depends on the sheet.
    const kest::Guid& frameCategory = qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME.GetGuid();
    for (kest::IElement* element : document->GetElementsDependingOn(sheetId)) {
        const kest::IElementBasicInformation* info = element->GetBasicInformation();
        if (!info || info->GetCategoryUid().GetGuid() != frameCategory) continue;
        auto* instance = kest::ObjectCast<kest::IInstance>(element);
        const qim::IDrawingLayoutFrame* frame = FrameOf(instance);
        if (frame && frame->GetLayoutId() == sheetId) return instance;
    }
    return nullptr;
}

}  // namespace qimsheet
