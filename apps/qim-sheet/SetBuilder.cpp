#include "SetBuilder.h"

#include <cmath>
#include <cstdlib>
#include <set>
#include <sstream>

#include "BuildRecord.h"
#include "FrameBlock.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutUtils.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "SheetArrangement.h"
#include "TitleBlockTemplate.h"
#include "ViewContentBuild.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/Element.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/ElementTransformation.h"
#include "kest/FamilyParameters.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"
#include "kest/ParameterPanel.h"
#include "kest/ViewContent.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/TextStyle.h"

namespace qimsheet {

namespace {

const wchar_t* const kFrameTypeName = L"图框";

const wchar_t* ViewType(ViewKind kind) {
    switch (kind) {
        case ViewKind::Plan: return L"PlanViewType";
        case ViewKind::Section: return L"SectionViewType";
        case ViewKind::Elevation: return L"ElevationViewType";
        case ViewKind::Detail: return L"DetailViewType";
    }
    return L"PlanViewType";
}

std::string Number(double value) {
    std::ostringstream out;
    out << value;
    return out.str();
}

std::string PairText(double a, double b) { return Number(a) + "," + Number(b); }

std::string Utf8(const std::wstring& text) { return kest::ToUtf8(text); }

qim::ViewportTitleStyle StyleOf(int style) {
    return style == 3 ? qim::ViewportTitleStyle::Style3 : qim::ViewportTitleStyle::Style1;
}

// "1:100" when all views of the sheet share the scale, else "见图" (as drawn).
std::wstring SheetScale(const SheetPlan& sheet) {
    std::set<long> denominators;
    for (const ViewPlan& view : sheet.Views) denominators.insert(view.ScaleDenominator);
    if (denominators.size() != 1) return L"见图";
    return L"1:" + std::to_wstring(*denominators.begin());
}

// Edits one parameter of the element as the property panel does; the panel's reason when refused.
bool EditParameter(kest::IElement* element, const std::wstring& name, const std::wstring& value, std::string& error) {
    kest::ParameterPanel panel(element);
    kest::ParameterPanelEntry entry;
    if (!panel.FindEntry(name, entry)) {
        error = "the element has no parameter " + Utf8(name);
        return false;
    }
    if (entry.ValueText == value) return true;
    const kest::ParameterEditResult edited = panel.Edit(entry.ParameterId, value);
    if (!edited.Succeeded) error = Utf8(name) + ": " + Utf8(edited.Message);
    return edited.Succeeded;
}

template <class T>
T* ExternalObjectOf(kest::IElement* element) {
    auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
    return generic ? kest::ObjectCast<T>(generic->GetExternalObject()) : nullptr;
}

// Which project value fills which office field of a frame.
const std::pair<kest::TitleBlockField, std::wstring ProjectPlan::*> kProjectFields[] = {
    {kest::TitleBlockField::Project, &ProjectPlan::Name},
    {kest::TitleBlockField::Stage, &ProjectPlan::Stage},
    {kest::TitleBlockField::DesignedBy, &ProjectPlan::DesignedBy},
    {kest::TitleBlockField::DrawnBy, &ProjectPlan::DrawnBy},
    {kest::TitleBlockField::CheckedBy, &ProjectPlan::CheckedBy},
    {kest::TitleBlockField::ApprovedBy, &ProjectPlan::ApprovedBy},
    {kest::TitleBlockField::Date, &ProjectPlan::Date},
    {kest::TitleBlockField::Revision, &ProjectPlan::Revision},
};

std::wstring FieldText(const kest::IInstance* frame, const kest::IParameterDefinition& field) {
    const kest::IElementParameters* parameters = frame ? frame->GetElementParameters() : nullptr;
    const kest::OwnerPtr<kest::IParameter> value = parameters ? parameters->GetParameterByUid(field.GetUid()) : nullptr;
    return value ? value->GetValueAsString() : std::wstring();
}

qim::IDrawingLayoutFrame* FrameData(kest::IInstance* instance) {
    kest::IExternalDataComponent* data = instance ? instance->GetExternalDataComponent() : nullptr;
    kest::IExternalData* external = data ? data->GetExternalData(L"QvEntityExternalDataId") : nullptr;
    return external ? kest::ObjectCast<qim::IDrawingLayoutFrame>(external) : nullptr;
}

std::string PaperText(const SheetPaper& paper) { return paper.Name + (paper.Landscape ? " landscape" : " portrait"); }

kest::Vector3d BlockCorner(const SheetPaper& paper) {
    const kest::Box3d border = AreaOf(paper).Border;
    return {border.GetMaxPoint().X(), border.GetMinPoint().Y(), 0.0};
}

class Builder {
public:
    Builder(kest::IDocument* document, const SetDescription& set, BuildReport& report)
        : m_document(document), m_set(set), m_report(report), m_last(LoadBuildRecord(document)), m_next(m_last) {}

    bool Run() {
        if (!BuildProject() || !BuildTitleTypes() || !BuildTextStyles() || !FindFrameType()) return false;
        for (const SheetPlan& sheet : m_set.Sheets)
            if (!BuildSheet(sheet)) return false;
        m_document->Regenerate();
        if (!SaveBuildRecord(m_document, m_next)) return Fail("could not keep the build record in the document");
        return true;
    }

    // A sheet with its frame and no views yet.
    kest::IDrawingLayout* AddSheet(const SheetPlan& plan, const std::wstring& number) {
        kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(m_document, nullptr);
        if (!manager) {
            Fail("the document has no sheets");
            return nullptr;
        }
        kest::IDrawingLayout* sheet = FindFrameType() ? CreateSheet(*manager, plan.Name) : nullptr;
        if (!sheet) return nullptr;
        sheet->SetPaperSize(plan.Paper.Width, plan.Paper.Height);
        const kest::ElementId sheetId = sheet->GetOwnerElement()->GetElementId();
        const std::wstring code = NewSheetCode(sheetId);
        m_sheetHeader = "sheet " + Utf8(code) + " " + Utf8(plan.Name);
        m_headerShown = false;
        ShowSheetHeader();
        return MakeFrame(plan, *sheet, code, number, L"-") ? sheet : nullptr;
    }

    // One more view on a sheet, with its shown title.
    kest::IDrawingViewport* AddView(kest::IDrawingLayout& sheet, const ViewPlan& plan) {
        kest::IInstance* frame = FrameOf(sheet.GetOwnerElement()->GetElementId());
        m_sheetHeader = "sheet " + (frame && FrameData(frame) ? Utf8(FrameData(frame)->GetLayoutCode()) + " " : "") +
                        Utf8(sheet.GetName());
        m_headerShown = false;
        return PlaceView(sheet, plan);
    }

private:
    bool Fail(const std::string& error) {
        m_report.Error = error;
        return false;
    }

    // A value of an element made by an earlier build: written again only when
    // the description no longer says what the last build wrote. `write`
    // answers whether it changed the document.
    template <class Write>
    bool Update(const std::string& key, const std::string& value, const std::string& what, Write write) {
        const auto last = m_last.find(key);
        m_next[key] = value;
        if (last != m_last.end() && last->second == value) return true;
        bool changed = false;
        if (!write(changed)) return false;
        if (changed && !m_quiet) m_report.Updated.push_back(what + " to " + value);
        return true;
    }

    void Record(const std::string& key, const std::string& value) { m_next[key] = value; }

    bool BuildProject() {
        Record("project/name", Utf8(m_set.Project.Name));
        Record("project/stage", Utf8(m_set.Project.Stage));
        Record("project/office", Utf8(m_set.Project.Office));
        return true;
    }

    kest::ElementId FindTitleType(const std::wstring& name) const {
        for (kest::IElement* element :
             m_document->GetElementsByCategory(qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE_TYPE)) {
            const kest::IElementBasicInformation* info = element->GetBasicInformation();
            if (info && info->GetName() == name) return element->GetElementId();
        }
        return kest::ElementId::InvalidID;
    }

    bool BuildTitleTypes() {
        for (const TitleTypePlan& plan : m_set.TitleTypes) {
            kest::ElementId id = FindTitleType(plan.Name);
            m_quiet = !id.IsValid();
            if (!id.IsValid()) {
                qim::IViewportTitleType* created = qim::IViewportTitleType::Create(m_document, plan.Name);
                if (!created) return Fail("could not create the title type " + Utf8(plan.Name));
                id = created->GetElementId();
            }
            const auto* found =
                kest::ObjectCast<qim::ViewportTitleType>(qim::ViewportTitleType::GetTitleType(m_document, id));
            auto* type = const_cast<qim::ViewportTitleType*>(found);
            if (!type) return Fail("the element " + std::to_string(id.AsInt64()) + " is no title type");
            m_titleTypes[plan.Name] = id;
            if (!UpdateTitleType(plan, *type, id)) return false;
        }
        m_quiet = false;
        return true;
    }

    bool UpdateTitleType(const TitleTypePlan& plan, qim::ViewportTitleType& type, const kest::ElementId& id) {
        const std::string key = "title_type/" + Utf8(plan.Name) + "/";
        const std::string what = "title type " + Utf8(plan.Name) + ": ";
        kest::IElement* element = m_document->GetElement(id);
        const bool styled = Update(key + "style", std::to_string(plan.Style), what + "style", [&](bool& changed) {
            changed = type.GetStyleType() != StyleOf(plan.Style);
            std::string error;
            const std::wstring value = std::to_wstring(static_cast<int>(StyleOf(plan.Style)));
            return !changed || EditParameter(element, L"PD - Viewport Title Style", value, error) || Fail(error);
        });
        auto distance = [&](const char* name, double value, double current, auto set) {
            return Update(key + name, Number(value), what + name, [&](bool& changed) {
                changed = current != value;
                if (changed) set(value);
                return true;
            });
        };
        return styled &&
               distance("index_size", plan.IndexSize, type.GetIndexCharSize(),
                        [&](double v) { type.SetIndexCharSize(v); }) &&
               distance("name_to_line", plan.NameToLine, type.GetDistanceBetweenNameLine(),
                        [&](double v) { type.SetDistanceBetweenNameLine(v); }) &&
               distance("line_to_line", plan.LineToLine, type.GetDistanceBetweenLineLine(),
                        [&](double v) { type.SetDistanceBetweenLineLine(v); }) &&
               distance("name_to_ratio", plan.NameToRatio, type.GetDistanceBetweenNameRatio(),
                        [&](double v) { type.SetDistanceBetweenNameRatio(v); });
    }

    bool BuildTextStyles() {
        qim::TextStyleManager* manager = qim::TextStyleManager::Get(m_document);
        if (!manager) return Fail("the document has no text styles");
        for (const TextStylePlan& plan : m_set.TextStyles) {
            qim::TextStyle* style = manager->GetTextStyle(plan.Name);
            if (!style) {
                qim::TextStyleInput input;
                input.Name = plan.Name;
                input.Font = plan.Font;
                input.CharSize = plan.Height;
                input.WidthFactor = plan.WidthFactor;
                input.Color.Rgb = plan.Colour;
                if (!qim::ITextStyleManager::Get(m_document)->AddTextStyle(input))
                    return Fail("could not create the text style " + Utf8(plan.Name));
                style = manager->GetTextStyle(plan.Name);
            }
            if (!style || !UpdateTextStyle(plan, *style)) return false;
        }
        return true;
    }

    bool UpdateTextStyle(const TextStylePlan& plan, qim::TextStyle& style) {
        const std::string key = "text_style/" + Utf8(plan.Name) + "/";
        const std::string what = "text style " + Utf8(plan.Name) + ": ";
        auto field = [&](const char* name, const std::string& value, bool differs, auto set) {
            return Update(key + name, value, what + name, [&](bool& changed) {
                changed = differs;
                if (changed) set();
                return true;
            });
        };
        qim::TextStyleInput coloured = style.GetData();
        coloured.Color.Rgb = plan.Colour;
        return field("font", Utf8(plan.Font), style.GetFont() != plan.Font, [&] { style.SetFont(plan.Font); }) &&
               field("height", Number(plan.Height), style.GetCharSize() != plan.Height,
                     [&] { style.SetCharSize(plan.Height); }) &&
               field("width_factor", Number(plan.WidthFactor), style.GetWidthFactor() != plan.WidthFactor,
                     [&] { style.SetWidthFactor(plan.WidthFactor); }) &&
               field("colour", std::to_string(plan.Colour), style.GetColor().Rgb != plan.Colour,
                     [&] { style.SetData(coloured); });
    }

    bool FindFrameType() {
        for (kest::IElement* element :
             m_document->GetElementsByCategory(qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME)) {
            auto* type = kest::ObjectCast<kest::IInstanceType>(element);
            if (type && type->GetBasicInformation() && type->GetBasicInformation()->GetName() == kFrameTypeName) {
                m_frameType = type->GetElementId();
                return true;
            }
        }
        kest::IInstanceType* type = kest::IInstanceType::Create(
            m_document, kFrameTypeName, qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME);
        if (!type) return Fail("could not create the frame type");
        m_frameType = type->GetElementId();
        return true;
    }

    // The element an earlier build recorded under the key, as T, or null.
    template <class T>
    T* Recorded(const std::string& key) {
        const auto found = m_last.find(key);
        if (found == m_last.end()) return nullptr;
        char* end = nullptr;
        const long long id = std::strtoll(found->second.c_str(), &end, 10);
        if (!end || *end != '\0') return nullptr;
        return ExternalObjectOf<T>(m_document->GetElement(kest::ElementId(id)));
    }

    bool BuildSheet(const SheetPlan& plan) {
        const std::string key = "sheet/" + std::to_string(plan.Number) + "/";
        kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(m_document, nullptr);
        if (!manager) return Fail("the document has no sheets");
        kest::IDrawingLayout* sheet = Recorded<kest::IDrawingLayout>(key + "id");
        if (!sheet) sheet = manager->GetDrawingLayout(plan.Name);
        const bool created = !sheet;
        if (created && !(sheet = CreateSheet(*manager, plan.Name))) return false;
        const kest::ElementId sheetId = sheet->GetOwnerElement()->GetElementId();
        Record(key + "id", std::to_string(sheetId.AsInt64()));
        kest::IInstance* frame = FrameOf(sheetId);
        const std::wstring code = frame && FrameData(frame) ? FrameData(frame)->GetLayoutCode() : NewSheetCode(sheetId);
        m_sheetHeader = "sheet " + Utf8(code) + " " + Utf8(plan.Name);
        m_headerShown = false;
        if (created) ShowSheetHeader();
        ++m_report.Sheets;
        bool repapered = false;
        if (!BuildPaper(plan, *sheet, created, repapered)) return false;
        for (const ViewPlan& view : plan.Views)
            if (!BuildView(plan, *sheet, created, view)) return false;
        return BuildFrame(plan, *sheet, frame, code, repapered) && RenameSheet(plan, *sheet);
    }

    // The sheet's paper, before its views are placed on it; `changed` when an
    // earlier paper gave way. A sheet from before papers takes the description's.
    bool BuildPaper(const SheetPlan& plan, kest::IDrawingLayout& sheet, bool created, bool& changed) {
        const std::string key = "sheet/" + std::to_string(plan.Number) + "/paper";
        double width = 0, height = 0;
        sheet.GetPaperSize(width, height);
        if (width <= 0 || height <= 0) {
            sheet.SetPaperSize(plan.Paper.Width, plan.Paper.Height);
            changed = !created;
        }
        return Update(key, PaperText(plan.Paper), "sheet " + Utf8(sheet.GetName()) + ": paper", [&](bool& differs) {
            sheet.GetPaperSize(width, height);
            differs = width != plan.Paper.Width || height != plan.Paper.Height;
            if (differs) sheet.SetPaperSize(plan.Paper.Width, plan.Paper.Height);
            changed |= differs;
            return true;
        });
    }

    kest::IDrawingLayout* CreateSheet(kest::IDrawingLayoutManager& manager, const std::wstring& name) {
        std::wstring refusal;
        kest::IDrawingLayout* sheet = manager.CreateDrawingLayout(name, &refusal);
        if (!sheet) {
            Fail("无法创建图纸“" + Utf8(name) + "”：" + Utf8(refusal));
            return nullptr;
        }
        // The sheet's view shows only what belongs on a sheet.
        sheet->GetModelView()->SetElementVisibilityFilter(
            kest::OwnerPtr<kest::IElementVisibilityFilter>(new qim::DrawingLayoutVisibilityFilter()));
        return sheet;
    }

    // The module's next sheet code that no frame of the document holds yet: its
    // counter starts again in every run, the document's codes do not.
    std::wstring NewSheetCode(const kest::ElementId& sheetId) {
        IndexFrames();
        std::wstring code = qim::DrawingLayoutUtils::GenLayoutCode(m_document, sheetId);
        while (m_codes.count(code)) code = qim::DrawingLayoutUtils::GenLayoutCode(m_document, sheetId);
        m_codes.insert(code);
        return code;
    }

    // The document's frames by sheet and their codes, found once: a large set
    // is not searched again for every sheet.
    void IndexFrames() {
        if (m_framesIndexed) return;
        m_framesIndexed = true;
        for (kest::IElement* element :
             m_document->GetElementsByCategory(qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME)) {
            auto* instance = kest::ObjectCast<kest::IInstance>(element);
            const qim::IDrawingLayoutFrame* data = FrameData(instance);
            if (!data) continue;
            m_frames.emplace(data->GetLayoutId().AsInt64(), instance);
            m_codes.insert(data->GetLayoutCode());
        }
    }

    kest::IInstance* FrameOf(const kest::ElementId& sheetId) {
        IndexFrames();
        const auto found = m_frames.find(sheetId.AsInt64());
        return found == m_frames.end() ? nullptr : found->second;
    }

    // Likewise the titles by viewport.
    qim::ViewportTitle* TitleOf(const kest::ElementId& viewportId) {
        if (!m_titlesIndexed) {
            m_titlesIndexed = true;
            for (kest::IElement* element :
                 m_document->GetElementsByCategory(qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE))
                if (qim::ViewportTitle* title = ExternalObjectOf<qim::ViewportTitle>(element))
                    m_titles.emplace(title->GetViewportElementId().AsInt64(), title);
        }
        const auto found = m_titles.find(viewportId.AsInt64());
        return found == m_titles.end() ? nullptr : found->second;
    }

    void ShowSheetHeader() {
        if (m_headerShown) return;
        m_report.Created.push_back(m_sheetHeader);
        m_headerShown = true;
    }

    std::wstring NumberText(const SheetPlan& plan) const {
        return std::to_wstring(plan.Number) + L"/" + std::to_wstring(m_set.Sheets.size());
    }

    bool BuildFrame(const SheetPlan& plan, kest::IDrawingLayout& sheet, kest::IInstance* frame,
                    const std::wstring& code, bool repapered) {
        const std::string key = "sheet/" + std::to_string(plan.Number) + "/";
        const std::wstring number = NumberText(plan);
        const std::wstring scale = SheetScale(plan);
        if (!frame) {
            frame = MakeFrame(plan, sheet, code, number, scale);
            if (!frame) return false;
            Record(key + "number", Utf8(number));
            Record(key + "scale", Utf8(scale));
            bool redraw = false;
            m_quiet = true;
            const bool filled = BuildFields(key, "", frame, redraw) && BuildTitleBlock(plan, frame, key, "");
            m_quiet = false;
            return filled && (!redraw || DrawTitleBlock(frame));
        }
        const std::string what = "sheet " + Utf8(sheet.GetName()) + ": frame ";
        bool redraw = false;
        const bool numbered = Update(key + "number", Utf8(number), what + "number", [&](bool& changed) {
            changed = FrameNumber(frame) != number;
            redraw |= changed;
            return !changed || SetFrameNumber(frame, number) ||
                   Fail("could not number the frame of " + Utf8(sheet.GetName()));
        });
        const bool scaled = numbered && Update(key + "scale", Utf8(scale), what + "scale", [&](bool& changed) {
                                qim::IDrawingLayoutFrame* data = FrameData(frame);
                                changed = data && data->GetLayoutScale() != scale;
                                if (changed) data->SetLayoutScale(scale);
                                redraw |= changed;
                                return true;
                            });
        // Another paper: the title block goes to its border's corner, the views stay where they are.
        if (repapered) {
            kest::IElementPosition* position = frame->GetElementPosition();
            const kest::Vector3d corner = BlockCorner(plan.Paper);
            if (position && !(position->GetPoint() == corner)) position->Translate(corner - position->GetPoint());
            redraw = true;
        }
        const bool filled = scaled && BuildFields(key, what, frame, redraw) && BuildTitleBlock(plan, frame, key, what);
        if (redraw) DrawTitleBlock(frame);
        return filled;
    }

    // The office's template as the sheet's block, or the own block when it names none.
    bool BuildTitleBlock(const SheetPlan& plan, kest::IInstance* frame, const std::string& key,
                         const std::string& what) {
        return Update(key + "title-block", plan.TitleBlock, what + "title block", [&](bool& changed) {
            if (plan.TitleBlock.empty()) {
                changed = HasTitleBlockTemplate(frame);
                return !changed || SetTitleBlockTemplate(frame, nullptr) || Fail("could not draw the title block");
            }
            const TitleBlockTemplate* block = Template(plan.TitleBlock);
            changed = true;
            return block && (SetTitleBlockTemplate(frame, block->Block.get()) ||
                             Fail("could not draw the title block from " + plan.TitleBlock));
        });
    }

    // Each template's file read once per build.
    const TitleBlockTemplate* Template(const std::string& file) {
        auto found = m_templates.find(file);
        if (found != m_templates.end()) return &found->second;
        TitleBlockTemplate block;
        std::string error;
        if (!ReadTitleBlockTemplate(file, block, error)) {
            Fail(error);
            return nullptr;
        }
        return &m_templates.emplace(file, std::move(block)).first->second;
    }

    // The project's values in the frame's office fields, written as the panel
    // writes them; a field the user edited stays while the description keeps its value.
    bool BuildFields(const std::string& key, const std::string& what, kest::IInstance* frame, bool& redraw) {
        for (const auto& [field, member] : kProjectFields) {
            const kest::IParameterDefinition* definition = kest::GetParamDef_TitleBlockField(field);
            const std::wstring& value = m_set.Project.*member;
            const std::string& uidName = definition->GetUid().GetName();
            const bool done =
                Update(key + "field/" + uidName, Utf8(value), what + Utf8(definition->GetName()), [&](bool& changed) {
                    std::string error;
                    changed = FieldText(frame, *definition) != value;
                    redraw |= changed;
                    return !changed || EditParameter(frame, kest::FromUtf8(uidName), value, error) ||
                           Fail("cannot fill in the frame: " + error);
                });
            if (!done) return false;
        }
        return true;
    }

    // The frame's title block sits in the lower-right corner of the frame's border.
    kest::IInstance* MakeFrame(const SheetPlan& plan, kest::IDrawingLayout& sheet, const std::wstring& code,
                               const std::wstring& number, const std::wstring& scale) {
        qim::DrawingLayoutFrameInput input;
        input.Document = m_document;
        input.InstanceTypeId = m_frameType;
        input.AssociatedPlaneId = sheet.GetModelViewId();
        input.CategoryUid = qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME;
        input.Position = BlockCorner(plan.Paper);
        input.LayoutId = sheet.GetOwnerElement()->GetElementId();
        input.LayoutName = sheet.GetName();
        input.LayoutCode = code;
        qim::IDrawingLayoutFrame* frame = qim::IDrawingLayoutFrame::Create(&input);
        auto* instance =
            frame ? kest::ObjectCast<kest::IInstance>(m_document->GetElement(frame->GetElementId())) : nullptr;
        if (!instance) {
            Fail("could not create the frame of " + Utf8(sheet.GetName()));
            return nullptr;
        }
        IndexFrames();
        m_frames[input.LayoutId.AsInt64()] = instance;
        frame->SetLayoutScale(scale);
        if (!SetFrameNumber(instance, number) || !DrawTitleBlock(instance)) {
            Fail("could not fill in the frame of " + Utf8(sheet.GetName()));
            return nullptr;
        }
        ShowSheetHeader();
        m_report.Created.push_back("  frame element " + std::to_string(instance->GetElementId().AsInt64()) +
                                   ": number " + Utf8(number) + ", code " + Utf8(code) + ", scale " + Utf8(scale) +
                                   ", title block at its lower-right corner");
        m_report.Created.push_back(
            "  the next free viewport code is " +
            Utf8(qim::DrawingLayoutUtils::GenViewPortCode(m_document, sheet.GetModelView()->GetElementId())));
        return instance;
    }

    // A renamed sheet is renamed through its frame's name, as the panel does, so that both follow.
    bool RenameSheet(const SheetPlan& plan, kest::IDrawingLayout& sheet) {
        const std::string key = "sheet/" + std::to_string(plan.Number) + "/name";
        return Update(key, Utf8(plan.Name), "sheet " + std::to_string(plan.Number) + ": name", [&](bool& changed) {
            changed = sheet.GetName() != plan.Name;
            if (!changed) return true;
            kest::IInstance* frame = FrameOf(sheet.GetOwnerElement()->GetElementId());
            std::string error;
            if (!frame ||
                !EditParameter(frame, GetParamDef_DrawingLayoutNameBuiltInParameter()->GetName(), plan.Name, error))
                return Fail("cannot rename sheet " + std::to_string(plan.Number) + ": " + error);
            return DrawTitleBlock(frame);
        });
    }

    kest::IDrawingViewport* FindViewport(const std::string& key, const kest::IDrawingLayout& sheet,
                                         const ViewPlan& plan) {
        kest::IDrawingViewport* viewport = Recorded<kest::IDrawingViewport>(key + "id");
        if (viewport && viewport->GetDrawingLayoutId() == sheet.GetOwnerElement()->GetElementId()) return viewport;
        if (plan.Name.empty()) return nullptr;
        for (kest::IDrawingViewport* candidate : sheet.GetViewports()) {
            const auto* view = kest::ObjectCast<kest::IModelView>(m_document->GetElement(candidate->GetModelViewId()));
            if (view && view->GetName() == plan.Name) return candidate;
        }
        return nullptr;
    }

    // A sheet this build made has none of the views yet: not searched.
    bool BuildView(const SheetPlan& sheetPlan, kest::IDrawingLayout& sheet, bool newSheet, const ViewPlan& plan) {
        const std::string key = "sheet/" + std::to_string(sheetPlan.Number) + "/view/" + plan.Key + "/";
        kest::IDrawingViewport* viewport = newSheet ? nullptr : FindViewport(key, sheet, plan);
        const bool created = !viewport;
        if (created) viewport = PlaceView(sheet, plan);
        if (!viewport) return false;
        ++m_report.Viewports;
        kest::IElement* element = viewport->GetOwnerElement();
        Record(key + "id", std::to_string(element->GetElementId().AsInt64()));
        Record(key + "kind", Utf8(ViewType(plan.Kind)));
        Record(key + "content", plan.Content);
        auto* view = kest::ObjectCast<kest::IModelView>(m_document->GetElement(viewport->GetModelViewId()));
        qim::ViewportTitle* title = TitleOf(element->GetElementId());
        if (!view || !title)
            return Fail("the viewport " + std::to_string(element->GetElementId().AsInt64()) +
                        " lost its view or title");
        const std::string what =
            "view " + Utf8(view->GetName()) + " on sheet " + std::to_string(sheetPlan.Number) + ": ";
        if (!UpdateView(key, what, plan, *viewport, *view)) return false;
        // A new view's drawing is part of what the report says was created.
        m_quiet = created;
        const bool shown = UpdateContent(key, what, plan, *view);
        m_quiet = false;
        return shown && UpdateTitle(key, what, plan, *title);
    }

    // The drawing is imported again when the file or what the view takes of it changed.
    bool UpdateContent(const std::string& key, const std::string& what, const ViewPlan& plan, kest::IModelView& view) {
        const std::string signature = ContentSignature(plan);
        return Update(key + "drawing", signature, what + "content", [&](bool& changed) {
            std::string error;
            const bool had = !kest::IViewContent::OfView(m_document, view.GetElementId()).empty();
            if (!ShowContent(m_document, view, plan, error)) return Fail(error);
            changed = had || !signature.empty();
            return true;
        });
    }

    bool UpdateView(const std::string& key, const std::string& what, const ViewPlan& plan,
                    kest::IDrawingViewport& viewport, kest::IModelView& view) {
        const double scale = 1.0 / static_cast<double>(plan.ScaleDenominator);
        const kest::Box3d extent = kest::Box3d::Create({0, 0, 0}, {plan.Width, plan.Height, 0});
        const kest::Vector3d at(plan.X, plan.Y, 0);
        return Update(key + "scale", "1:" + std::to_string(plan.ScaleDenominator), what + "scale",
                      [&](bool& changed) {
                          changed = std::fabs(view.GetViewScale() - scale) > 1e-12;
                          return !changed || SetViewScale(viewport, scale);
                      }) &&
               Update(key + "size", PairText(plan.Width, plan.Height), what + "size",
                      [&](bool& changed) {
                          changed = !(view.GetModelExtent() == extent);
                          if (changed) view.SetModelExtent(extent);
                          return true;
                      }) &&
               Update(key + "at", plan.Placed ? PairText(plan.X, plan.Y) : "auto", what + "place", [&](bool& changed) {
                   changed = !(viewport.GetLeftDownPoint() == at);
                   if (changed) viewport.MoveTo(at);
                   return true;
               });
    }

    // The viewport's view-scale parameter, which its customizer hands to the shown view.
    bool SetViewScale(kest::IDrawingViewport& viewport, double scale) {
        kest::IElementParameters* parameters = viewport.GetOwnerElement()->GetElementParameters();
        const kest::IParameterDefinition* definition = kest::GetParamDef_ViewScaleBuiltInParameter();
        kest::OwnerPtr<kest::IParameter> parameter =
            parameters && definition ? parameters->GetParameterByUid(definition->GetUid()) : nullptr;
        std::wstring refusal;
        if (parameter && parameter->SetValueAsDouble(scale) &&
            parameters->SetParameterWithMessage(parameter.get(), &refusal))
            return true;
        return Fail("the viewport refused the scale 1:" + std::to_string(std::lround(1.0 / scale)) + ": " +
                    Utf8(refusal));
    }

    kest::ElementId TitleTypeId(const std::wstring& name) const {
        const auto found = m_titleTypes.find(name);
        if (found != m_titleTypes.end()) return found->second;
        const kest::ElementId named = name.empty() ? kest::ElementId::InvalidID : FindTitleType(name);
        return named.IsValid() ? named : qim::DrawingLayoutUtils::GetViewportTitleTypeId(m_document);
    }

    // The named style, or the preset (else the default) when the description names none.
    kest::ElementId TextStyleId(const std::wstring& name, bool forName) const {
        if (!name.empty()) {
            const qim::TextStyle* style = qim::TextStyleManager::Get(m_document)->GetTextStyle(name);
            if (style) return style->GetOwnerElementId();
        }
        qim::ViewportTitleInput input;
        qim::DrawingLayoutUtils::GetPresetParameters(m_document, input);
        return forName ? input.NameTextStyleId : input.RatioTextStyleId;
    }

    bool UpdateTitle(const std::string& key, const std::string& what, const ViewPlan& plan, qim::ViewportTitle& title) {
        auto* element = kest::ObjectCast<kest::IGenericElement>(title.GetOwnerElement());
        kest::IElementBasicInformation* info = element ? element->GetBasicInformation() : nullptr;
        if (!info) return Fail("a title without its element");
        return Update(key + "title_type", Utf8(plan.TitleType), what + "title type",
                      [&](bool& changed) {
                          const kest::ElementId type = TitleTypeId(plan.TitleType);
                          changed = type.IsValid() && info->GetTypeId() != type;
                          if (changed) info->SetTypeId(type);
                          return true;
                      }) &&
               Update(key + "name_style", Utf8(plan.NameStyle), what + "name style",
                      [&](bool& changed) {
                          const kest::ElementId style = TextStyleId(plan.NameStyle, true);
                          changed = title.GetNameTextStyleId() != style;
                          if (changed) title.SetNameTextStyleId(style);
                          return true;
                      }) &&
               Update(key + "ratio_style", Utf8(plan.RatioStyle), what + "ratio style", [&](bool& changed) {
                   const kest::ElementId style = TextStyleId(plan.RatioStyle, false);
                   changed = title.GetRatioTextStyleId() != style;
                   if (changed) title.SetRatioTextStyleId(style);
                   return true;
               });
    }

    // A new model view placed as a viewport with its code and its title, shown.
    kest::IDrawingViewport* PlaceView(kest::IDrawingLayout& sheet, const ViewPlan& plan) {
        const std::wstring name =
            plan.Name.empty() ? qim::DrawingLayoutUtils::GenDoorWindowDetailViewName(m_document) : plan.Name;
        const double scale = 1.0 / static_cast<double>(plan.ScaleDenominator);
        kest::IModelView* view = kest::IModelView::Create(m_document, name, ViewType(plan.Kind), scale);
        if (!view) {
            Fail("could not create the view " + Utf8(name));
            return nullptr;
        }
        view->SetModelExtent(kest::Box3d::Create({0, 0, 0}, {plan.Width, plan.Height, 0}));
        std::wstring refusal;
        kest::IDrawingViewport* viewport = qim::DrawingLayoutUtils::CreateViewPort(
            sheet.GetModelView(), view->GetElementId(), kest::Vector3d(plan.X, plan.Y, 0), &refusal);
        if (!viewport) {
            // The host's reason is Chinese: so is the whole message.
            Fail("无法放置视图“" + Utf8(name) + "”：" + Utf8(refusal));
            return nullptr;
        }
        std::string error;
        // The host keeps the code; the panel shows the one the viewport's parameters hold.
        if (!EditParameter(viewport->GetOwnerElement(), L"PD - Viewport Code", viewport->GetCode(), error)) {
            Fail(error);
            return nullptr;
        }
        qim::ViewportTitle* title = MakeTitle(sheet, *viewport, plan);
        if (title) {
            const kest::ElementId viewportId = viewport->GetOwnerElement()->GetElementId();
            TitleOf(viewportId);
            m_titles[viewportId.AsInt64()] = title;
        }
        if (!title || !EditParameter(viewport->GetOwnerElement(), L"PD - Viewport Title Visible", L"1", error)) {
            Fail(title ? error : "could not create the title of " + Utf8(name));
            return nullptr;
        }
        ShowSheetHeader();
        m_report.Created.push_back(
            "  viewport element " + std::to_string(viewport->GetOwnerElement()->GetElementId().AsInt64()) + " code " +
            Utf8(viewport->GetCode()) + ": " + Utf8(name) + " 1:" + std::to_string(plan.ScaleDenominator) +
            ", title element " + std::to_string(title->GetOwnerElementId().AsInt64()) + " in style " +
            std::to_string(TitleStyleNumber(title)));
        return viewport;
    }

    int TitleStyleNumber(const qim::ViewportTitle* title) const {
        const kest::IElement* element = title->GetOwnerElement();
        const kest::IElementBasicInformation* info = element ? element->GetBasicInformation() : nullptr;
        const auto* type = info ? kest::ObjectCast<qim::ViewportTitleType>(
                                      qim::ViewportTitleType::GetTitleType(m_document, info->GetTypeId()))
                                : nullptr;
        return type && const_cast<qim::ViewportTitleType*>(type)->GetStyleType() == qim::ViewportTitleStyle::Style3 ? 3
                                                                                                                    : 1;
    }

    qim::ViewportTitle* MakeTitle(kest::IDrawingLayout& sheet, kest::IDrawingViewport& viewport, const ViewPlan& plan) {
        qim::ViewportTitleInput input;
        input.Document = m_document;
        input.ViewportId = viewport.GetOwnerElement()->GetElementId();
        input.ModelView = sheet.GetModelView();
        qim::DrawingLayoutUtils::GetPresetParameters(m_document, input);
        if (!plan.NameStyle.empty()) input.NameTextStyleId = TextStyleId(plan.NameStyle, true);
        if (!plan.RatioStyle.empty()) input.RatioTextStyleId = TextStyleId(plan.RatioStyle, false);
        qim::ViewportTitle* title = qim::ViewportTitle::Create(input);
        if (!title || plan.TitleType.empty()) return title;
        // A new title takes the document's first type; others are switched over.
        auto* element = kest::ObjectCast<kest::IGenericElement>(title->GetOwnerElement());
        kest::IElementBasicInformation* info = element ? element->GetBasicInformation() : nullptr;
        if (info) info->SetTypeId(TitleTypeId(plan.TitleType));
        return title;
    }

    kest::IDocument* m_document;
    const SetDescription& m_set;
    BuildReport& m_report;
    const BuildValues m_last;
    BuildValues m_next;
    std::map<std::wstring, kest::ElementId> m_titleTypes;
    kest::ElementId m_frameType;
    std::string m_sheetHeader;
    bool m_headerShown = false;
    bool m_quiet = false;  // while a new element takes its values
    bool m_framesIndexed = false;
    std::map<long long, kest::IInstance*> m_frames;
    std::set<std::wstring> m_codes;
    bool m_titlesIndexed = false;
    std::map<long long, qim::ViewportTitle*> m_titles;
    std::map<std::string, TitleBlockTemplate> m_templates;
};

}  // namespace

bool BuildSet(kest::IDocument* document, const SetDescription& set, BuildReport& report) {
    if (!document) {
        report.Error = "no document";
        return false;
    }
    return Builder(document, set, report).Run();
}

kest::IDrawingLayout* AddSheet(kest::IDocument* document, const SheetPlan& sheet, const std::wstring& number,
                               BuildReport& report) {
    const SetDescription none;
    return Builder(document, none, report).AddSheet(sheet, number);
}

kest::IDrawingViewport* AddView(kest::IDocument* document, kest::IDrawingLayout& sheet, const ViewPlan& view,
                                BuildReport& report) {
    const SetDescription none;
    return Builder(document, none, report).AddView(sheet, view);
}

std::wstring SheetScaleOf(kest::IDocument* document, const kest::IDrawingLayout& sheet) {
    std::set<long> denominators;
    for (const kest::IDrawingViewport* viewport : sheet.GetViewports()) {
        const auto* view = kest::ObjectCast<kest::IModelView>(document->GetElement(viewport->GetModelViewId()));
        if (view && view->GetViewScale() > 0) denominators.insert(std::lround(1.0 / view->GetViewScale()));
    }
    if (denominators.empty()) return L"-";
    if (denominators.size() != 1) return L"见图";
    return L"1:" + std::to_wstring(*denominators.begin());
}

bool SetSheetScale(kest::IDocument* document, const kest::IDrawingLayout& sheet) {
    kest::IInstance* frame = FindFrame(document, sheet.GetOwnerElement()->GetElementId());
    qim::IDrawingLayoutFrame* data = FrameData(frame);
    if (!data) return false;
    const std::wstring scale = SheetScaleOf(document, sheet);
    if (data->GetLayoutScale() == scale) return true;
    data->SetLayoutScale(scale);
    return DrawTitleBlock(frame);
}

}  // namespace qimsheet
