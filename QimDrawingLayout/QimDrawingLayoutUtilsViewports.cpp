// Placing model views on sheets, and the codes and names that number them.
#include <set>
#include <sstream>

#include "QimDebugWarn.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutDebugMode.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewPortParametersCustomizer.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementParameters.h"
#include "kest/ModelView.h"
#include "kest/StringUtil.h"
#include "qim/DrevUtils.h"

namespace qim {

namespace {

// Module-wide, never reset while the module is loaded.
int32_t s_layoutCodeCounter = 0;
// Starts at 1 because the code "1" is tried without the counter; the first increment then gives 2.
// The counter is shared by all documents and sheets, so the codes on one sheet may have gaps.
int32_t s_viewportCodeCounter = 1;

const wchar_t* const kFirstViewportCode = L"1";
const wchar_t* const kLayoutCodePrefix = L"A";
const wchar_t* const kDetailViewBaseName = L"门窗大样图";
const wchar_t* const kDetailViewType = L"DetailViewType";

// The whole text as a decimal int, or false.
bool ReadInt(const std::wstring& text, int& value) {
    // Reading must succeed and also reach the end of the text: "12" passes, "12a" stops at the
    // letter and fails, and an empty or overflowing text sets the fail bit. Trailing blanks would
    // fail as well, so the caller trims first.
    std::wistringstream stream(text);
    stream >> value;
    return !stream.fail() && stream.eof();
}

// The code after a one-character code: letters step on, Z and z and the rest give A.
std::wstring NextLetterCode(wchar_t c) {
    // The range also spans the signs between Z and a, so the result is tested again after the
    // step. B gives C; Z steps to a sign and falls back to A; a digit or other character outside
    // the range is not stepped and gives A too.
    if (c >= L'A' && c <= L'z') ++c;
    const bool letter = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
    return std::wstring(1, letter ? c : L'A');
}

}  // namespace

kest::IDrawingViewport* DrawingLayoutUtils::CreateViewPort(kest::IModelView* sheetView, kest::ElementId modelViewId,
                                                           const kest::Vector3d& position, std::wstring* errorText) {
    // Refuses negative ids before anything is looked up. `errorText` is not written by this or the
    // other checks, only handed to CreateViewport.
    QIM_CHECK_RETURN(sheetView && modelViewId.AsInt64() >= 0, L"参数不合法", nullptr);
    kest::IDocument* document = sheetView->GetDocument();
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(document, nullptr);
    // The sheet is found by its view's name. A missing manager and a name that belongs to no sheet
    // end in the same warning.
    kest::IDrawingLayout* layout = manager ? manager->GetDrawingLayout(sheetView->GetName()) : nullptr;
    QIM_CHECK_RETURN(layout, L"当前不是图纸", nullptr);
    const auto* modelView = kest::ObjectCast<kest::IModelView>(document->GetElement(modelViewId));
    QIM_CHECK_RETURN(modelView, L"pModelView为空", nullptr);

    // Generated only after the checks have passed, since this call can advance the module's
    // counter.
    const std::wstring code = GenViewPortCode(document, sheetView->GetElementId());
    const bool autoSize = !IsCloseViewPortAutoSizeOn();
    kest::IDrawingViewport* viewport = layout->CreateViewport(modelViewId, code, position, errorText, autoSize);
    // No warning here: the reason has gone to `errorText`, for the caller to report.
    if (!viewport) return nullptr;
    viewport->UpdateSize();

    kest::IElement* element = viewport->GetOwnerElement();
    kest::IElementParameters* parameters = element ? element->GetElementParameters() : nullptr;
    QIM_CHECK_RETURN(parameters, L"pElementParameters为空", nullptr);
    // The customizer handed back, if any, is destroyed here.
    parameters->SetElementParametersCustomizer(
        kest::OwnerPtr<kest::IElementParametersCustomizer>(new ViewPortParametersCustomizer()));
    return viewport;
}

std::wstring DrawingLayoutUtils::GenViewPortCode(kest::IDocument* document, kest::ElementId sheetViewId) {
    // Also the answer when a check below fails, so the caller always gets a non-empty code.
    std::wstring code = kFirstViewportCode;
    QIM_CHECK_RETURN(document, L"pDoc为空", code);
    const auto* view = kest::ObjectCast<kest::IModelView>(document->GetElement(sheetViewId));
    QIM_CHECK_RETURN(view, L"pModelView为空", code);
    std::wstring managerError;
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(document, &managerError);
    QIM_CHECK_RETURN(manager, L"获取图纸管理器失败", code);
    const kest::IDrawingLayout* layout = manager->GetDrawingLayout(view->GetName());
    if (!layout) return code;

    // With "1" and "2" in use and the counter at 1, the loop tries 2, then settles on "3". A later
    // call on a sheet using only "1" gives "4", although "2" is free there. The loop ends because
    // the set is finite and the counter moves on at each try.
    std::set<std::wstring> used;
    for (const kest::IDrawingViewport* viewport : layout->GetViewports()) {
        if (!viewport) {
            QIM_WARN(L"pViewPort为空");
            continue;
        }
        used.insert(viewport->GetCode());
    }
    while (used.count(code)) code = std::to_wstring(++s_viewportCodeCounter);
    return code;
}

std::wstring DrawingLayoutUtils::GetCurDrawingLayoutViewPortCode(const kest::IModelView* sheetView) {
    const std::wstring first = kFirstViewportCode;
    if (!sheetView) return first;
    std::wstring managerError;
    kest::IDrawingLayoutManager* manager = kest::IDrawingLayoutManager::Get(sheetView->GetDocument(), &managerError);
    QIM_CHECK_RETURN(manager, L"pDrawingLayoutMgr为空", std::wstring());
    const kest::IDrawingLayout* layout = nullptr;
    for (const kest::IDrawingLayout* candidate : manager->GetAllDrawingLayouts()) {
        // Matched by the view's address, not by name as in GenViewPortCode.
        if (candidate && candidate->GetModelView() == sheetView) {
            layout = candidate;
            break;
        }
    }
    if (!layout) return first;

    const std::vector<kest::IDrawingViewport*> viewports = layout->GetViewports();
    // Made signed so that subtracting from an empty list gives a negative number and not a huge
    // one.
    const auto count = static_cast<int64_t>(viewports.size());
    if (count - 1 <= 0) return first;
    // At least two viewports exist at this point, so the index is 0 or more; with three viewports
    // it is 1.
    const kest::IDrawingViewport* previous = viewports[count - 2];
    QIM_CHECK_RETURN(previous, L"pViewPort为空", std::wstring());
    const kest::IElement* element = previous->GetOwnerElement();
    QIM_CHECK_RETURN(element, L"pOwnerElement为空", std::wstring());
    const kest::IElementParameters* parameters = element->GetElementParameters();
    QIM_CHECK_RETURN(parameters, L"pElementParameters为空", std::wstring());
    kest::OwnerPtr<kest::IParameter> parameter =
        parameters->GetParameterByUid(GetParamDef_ViewportCodeBuiltInParameter()->GetUid());
    QIM_CHECK_RETURN(kest::IParameter::IsValidParameter(parameter), L"parametersByUid为空", std::wstring());

    // Trimming lets a padded number such as " 7 " be read as a whole int.
    const std::wstring text = kest::StringUtil::TrimSpace(parameter->GetValueAsString());
    // Counted on in 64 bits: the largest int still has a follower.
    if (int value = 0; ReadInt(text, value)) return std::to_wstring(static_cast<int64_t>(value) + 1);
    // Numbers were handled first, so "9" became "10" and only a lone non-digit gets here: "B"
    // gives "C". Longer texts fall through to the viewport count, so "A1" on a sheet with three
    // viewports gives "3". None of these results is checked against the codes in use.
    if (text.size() == 1) return NextLetterCode(text[0]);
    return std::to_wstring(count);
}

std::wstring DrawingLayoutUtils::GenLayoutCode(kest::IDocument*, kest::ElementId) {
    // Each call uses up a number, whether or not the code is used, and existing sheets are not
    // consulted.
    return kLayoutCodePrefix + std::to_wstring(++s_layoutCodeCounter);
}

std::wstring DrawingLayoutUtils::GenDoorWindowDetailViewName(kest::IDocument* document) {
    QIM_CHECK_RETURN(document, L"pDoc为空", kDetailViewBaseName);
    // Only views of the detail type are collected, so a view of another type may already carry the
    // name returned.
    std::set<std::wstring> names;
    for (const kest::IModelView* view : DrevModelViewUtil::GetModelViewByType(document, kDetailViewType, false))
        if (view) names.insert(view->GetName());
    std::wstring candidate = kDetailViewBaseName;
    // The bare name is tried first, then suffixes from 1, and gaps are filled: with the bare name
    // and suffix 2 taken, the result has suffix 1.
    for (int i = 1; names.count(candidate); ++i) candidate = kDetailViewBaseName + std::to_wstring(i);
    return candidate;
}

}  // namespace qim
