// The text styles a new title starts with, and the look-ups of titles and title types.
#include "QimDebugWarn.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "kest/ElementParameters.h"
#include "kest/GenericElement.h"
#include "kest/ParameterDefinition.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/DrevUtils.h"
#include "qim/ParameterValueUtils.h"
#include "qim/TextStyle.h"

namespace qim {

namespace {

const wchar_t* const kDefaultFont = L"黑体";
// These names are also look-up keys: DefaultTextStyle searches for exactly this text. Changing one
// makes documents that hold the old style receive a second one. The number in each name repeats
// the character size passed by the matching getter, so keep the two in step.
const wchar_t* const kNameDefaultStyle = L"黑体_6.0_黑";
const wchar_t* const kRatioDefaultStyle = L"黑体_3.0_黑";
// Reading and storing presets share this slot; with different slots a stored preset would not be
// found again.
const int kPresetSlot = 0;

// The style of that name, made with the default fields when missing.
const TextStyle* DefaultTextStyle(TextStyleManager& manager, const wchar_t* name, double charSize) {
    // An existing style is returned as it stands. Its fields are not compared with the defaults,
    // and `charSize` then has no effect.
    if (const TextStyle* style = manager.GetTextStyle(name)) return style;
    TextStyleInput input;
    input.Name = name;
    input.Font = kDefaultFont;
    input.CharSize = charSize;
    input.Color.Rgb = 0x525D5D;
    input.Color.Reserved[0] = 0;
    input.Color.Reserved[1] = 0;
    input.Color.ByLayer = 0;
    input.WidthFactor = 1.0;
    input.CharacterSpacing = 1.0;
    input.LineSpacing = 1.0;
    input.UseTrueType = true;
    input.BigFont = L"无";
    input.ShapeFont = L"无";
    input.IsVertical = false;
    // The caller gets whatever the manager returns for the new style; FillTextStyle tests it for
    // null before use.
    return manager.AddTextStyle(input);
}

// Parameter ids are looked up in the given document by the definition's Uid, not stored in the
// module. Without a library the result is -1, which the callers pass on to their parameter
// look-up.
int ParameterId(kest::IDocument* document, const kest::IParameterDefinition* definition) {
    kest::IParameterDefinitionLibrary* library = kest::IParameterDefinitionLibrary::Get(document);
    return library ? library->GetParameterDefinitionIdByUid(definition->GetUid()) : -1;
}

// The field from the preset when it names an existing style, else from the
// default style when still invalid; false when the default is not available.
bool FillTextStyle(kest::IDocument* document, const TextStyleManager& manager,
                   const kest::IParameterDefinition* definition, kest::ElementId& field,
                   const TextStyle* (*defaultStyle)(kest::IDocument*)) {
    // Read into a local, so that a failed read or a preset naming a style no longer present leaves
    // `field` alone. With preset 12 and field 7, the result is 12 if style 12 exists and 7 if it
    // does not.
    kest::ElementId id = kest::ElementId::InvalidID;
    if (ParameterValueUtils::GetParameterValueAsElementId(document, BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE,
                                                          kPresetSlot, ParameterId(document, definition), id) &&
        manager.IsExist(id))
        field = id;
    if (field != kest::ElementId::InvalidID) return true;
    // Called only when neither the preset nor the field gave an id, because fetching the default
    // may add a style to the document.
    const TextStyle* style = defaultStyle(document);
    QIM_CHECK_RETURN(style, L"pPresetTextStyle为空", false);
    field = style->GetOwnerElementId();
    return true;
}

}  // namespace

const TextStyle* DrawingLayoutUtils::GetNameDefaultTextStyle(kest::IDocument* document) {
    TextStyleManager* manager = TextStyleManager::Get(document);
    QIM_CHECK_RETURN(manager, L"pTextStyleManager为空", nullptr);
    // May change the document: the style is added when no style has this name.
    return DefaultTextStyle(*manager, kNameDefaultStyle, 6.0);
}

const TextStyle* DrawingLayoutUtils::GetRatioDefaultTextStyle(kest::IDocument* document) {
    TextStyleManager* manager = TextStyleManager::Get(document);
    // Returns null without a warning of its own; FillTextStyle warns when it receives the null.
    if (!manager) return nullptr;
    return DefaultTextStyle(*manager, kRatioDefaultStyle, 3.0);
}

void DrawingLayoutUtils::GetPresetParameters(kest::IDocument* document, ViewportTitleInput& input) {
    QIM_CHECK_RETURN(document, L"pDoc为空", );
    const TextStyleManager* manager = TextStyleManager::Get(document);
    QIM_CHECK_RETURN(manager, L"pTextStyleManager为空", );
    // The name comes first, and if it has no style the ratio is not attempted. The caller is not
    // told of a failure, so an id in the input can still be invalid afterwards.
    if (!FillTextStyle(document, *manager, GetParamDef_ViewportTitleNameTextStyleBuiltInParameter(),
                       input.NameTextStyleId, &GetNameDefaultTextStyle))
        return;
    // The result is not needed, as nothing follows that depends on it.
    FillTextStyle(document, *manager, GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter(), input.RatioTextStyleId,
                  &GetRatioDefaultTextStyle);
}

void DrawingLayoutUtils::UpdatePresetParameters(kest::IDocument* document, const ViewportTitle* title) {
    // Every step below returns at the first failure and nothing is rolled back. A failure at the
    // ratio therefore leaves the name's preset already stored.
    QIM_CHECK_RETURN(title, L"pViewportTitle为空", );
    const kest::IElement* owner = title->GetOwnerElement();
    QIM_CHECK_RETURN(owner, L"pOwnerElement为空", );
    QIM_CHECK_RETURN(document, L"pDoc为空", );
    const kest::UniIdentity& category = BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE;
    // The slot's type is set, with an invalid id, before the two parameters are written to the
    // slot.
    QIM_CHECK_RETURN(ParameterValueUtils::SetPresetType(document, category, kPresetSlot, kest::ElementId::InvalidID),
                     L"设置预设对象失败", );
    const kest::IElementParameters* parameters = owner->GetElementParameters();
    QIM_CHECK_RETURN(parameters, L"pElemParameter为空", );

    // The parameter is owned by this function and released at its end; SetPresetParameter gets
    // only a raw pointer to it.
    kest::OwnerPtr<kest::IParameter> nameStyle =
        parameters->GetParameterById(ParameterId(document, GetParamDef_ViewportTitleNameTextStyleBuiltInParameter()));
    QIM_CHECK_RETURN(kest::IParameter::IsValidParameter(nameStyle), L"opParameterNameStyle为空", );
    QIM_CHECK_RETURN(ParameterValueUtils::SetPresetParameter(document, category, kPresetSlot, nameStyle.get()),
                     L"设置预设参数失败", );

    kest::OwnerPtr<kest::IParameter> ratioStyle =
        parameters->GetParameterById(ParameterId(document, GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter()));
    QIM_CHECK_RETURN(kest::IParameter::IsValidParameter(ratioStyle), L"opParameterRatioStyle为空", );
    QIM_CHECK_RETURN(ParameterValueUtils::SetPresetParameter(document, category, kPresetSlot, ratioStyle.get()),
                     L"设置预设参数失败", );
}

kest::ElementId DrawingLayoutUtils::GetViewportTitleTypeId(const kest::IDocument* document) {
    const std::vector<kest::IElement*> types =
        DrevDocUtils::GetElementsByCategory(document, BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE_TYPE);
    // The test must precede front(), which is undefined on an empty vector. A document without
    // title types is treated as normal and gives no warning, unlike an element of the wrong class.
    if (types.empty()) return kest::ElementId::InvalidID;
    const auto* type = kest::ObjectCast<kest::IGenericType>(types.front());
    QIM_CHECK_RETURN(type, L"不是一个GenericType", kest::ElementId::InvalidID);
    return type->GetElementId();
}

ViewportTitle* DrawingLayoutUtils::GetViewportAssociatedTitle(const kest::IDocument* document,
                                                              const kest::ElementId& viewportId) {
    // A null document and a viewport without a title both give null silently, so callers cannot
    // tell them apart.
    if (!document) return nullptr;
    for (kest::IElement* element :
         DrevDocUtils::GetElementsByCategory(document, BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE)) {
        // An element that is no readable title is passed over, not the end of the search.
        auto* generic = kest::ObjectCast<kest::IGenericElement>(element);
        // The title is not the element itself but the external object the generic element carries,
        // hence the two casts.
        auto* title = generic ? kest::ObjectCast<ViewportTitle>(generic->GetExternalObject()) : nullptr;
        // The first match wins. The search walks the elements of the title category on each call,
        // so its cost grows with the number of titles.
        if (title && title->GetViewportElementId() == viewportId) return title;
    }
    return nullptr;
}

}  // namespace qim
