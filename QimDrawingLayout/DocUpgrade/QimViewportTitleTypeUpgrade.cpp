/*
 * Brings viewport titles and their types from older documents up to date in steps. The layout step
 * fills in distances on a stored object, and the document steps walk the elements of a category:
 * first the uid of the title types, then the view and text styles of the titles, then the graphics
 * styles of the texts already drawn. The last step reads the text styles through the title's
 * parameters, so the styles set by the v3 step have to be in place before it. A title that lacks
 * something is left at that point, and the loop goes on with the next one.
 */
#include "QimViewportTitleTypeUpgrade.h"

#include "QimDebugWarn.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutUtils.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleType.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/GraphicsNode.h"
#include "kest/ModelView.h"
#include "kest/NdbUpgrade.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"
#include "qim/BuiltInCategoryUniIdentities.h"
#include "qim/TextGraphicsStyle.h"
#include "qim/TextStyle.h"

namespace qim {

bool UpgradeViewportTitleTypeLayout_v2(const kest::NdbObjectMemoryModelGroupNode&,
                                       kest::NdbObjectMemoryModelGroupNode& newObject) {
    // The setter addresses properties of the new object by name. The first one that cannot be set
    // ends the upgrade with false, and values written before it are not taken back.
    kest::NdbCustomUpgraderPropertySetter setter(newObject);
    QIM_CHECK_RETURN(setter.SetDouble("DistanceBetweenNameLine", 2.0),
                     L"设置CustomizedInternalObject版本2中属性dDistanceBetweenNameLine的新值失败", false);
    QIM_CHECK_RETURN(setter.SetDouble("DistanceBetweenLineLine", 1.2),
                     L"设置CustomizedInternalObject版本2中属性DistanceBetweenLineLine的新值失败", false);
    QIM_CHECK_RETURN(setter.SetDouble("DistanceBetweenNameRatio", 6.0),
                     L"设置CustomizedInternalObject版本2中属性DistanceBetweenNameRatio的新值失败", false);
    return true;
}

void DocUpgradeViewportTitleType_v2(void* document) {
    auto* doc = static_cast<kest::IDocument*>(document);
    QIM_CHECK_RETURN(doc, L"pDoc为空", );
    // A document made with current data already carries the uid.
    if (doc->IsCreatedWithCurrentData()) return;
    const kest::UniIdentity uid = ViewportTitleType::GetImplementationUid();
    for (kest::IElement* element : doc->GetElementsByCategory(BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE_TYPE)) {
        auto* type = kest::ObjectCast<kest::IGenericType>(element);
        // Belonging to the category is not enough: an element for which no title type is found
        // keeps the uid it has.
        if (!type || !ViewportTitleType::GetTitleType(doc, type->GetElementId())) continue;
        if (kest::IElementBasicInformation* info = type->GetBasicInformation()) info->SetImplementationUid(uid);
    }
}

namespace {

void UpgradeTitleTextStyles(kest::IDocument* doc, kest::IGenericElement& element) {
    auto* title = kest::ObjectCast<ViewportTitle>(element.GetExternalObject());
    QIM_CHECK_RETURN(title, L"pTitle为空", );
    kest::IDrawingLayout* layout = title->GetDrawingLayout();
    QIM_CHECK_RETURN(layout, L"pDrawingLayout为空", );
    kest::IModelView* view = layout->GetModelView();
    QIM_CHECK_RETURN(view, L"pLayoutModelView为空", );
    // Set before the text styles are looked up, so a document without default styles still gets
    // its titles tied to the sheet's view.
    title->SetModelViewId(view->GetElementId());
    // The title stores the id of the element that owns the style, not the style pointer. A missing
    // default only warns, so the ratio style below is still tried when the name style is absent.
    if (const TextStyle* name = DrawingLayoutUtils::GetNameDefaultTextStyle(doc))
        title->SetNameTextStyleId(name->GetOwnerElementId());
    else
        QIM_WARN(L"pNameTextStyle为空");
    if (const TextStyle* ratio = DrawingLayoutUtils::GetRatioDefaultTextStyle(doc))
        title->SetRatioTextStyleId(ratio->GetOwnerElementId());
    else
        QIM_WARN(L"pRatioTextStyle为空");
}

}  // namespace

void DocUpgradeViewportTitleTextStyle_v3(void* document) {
    auto* doc = static_cast<kest::IDocument*>(document);
    QIM_CHECK_RETURN(doc, L"pDoc为空", );
    // A document made with current data has its titles' text styles chosen already.
    if (doc->IsCreatedWithCurrentData()) return;
    for (kest::IElement* element : doc->GetElementsByCategory(BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE))
        if (auto* generic = kest::ObjectCast<kest::IGenericElement>(element)) UpgradeTitleTextStyles(doc, *generic);
}

namespace {

int DefinitionId(kest::IDocument* doc, const kest::IParameterDefinition* definition) {
    kest::IParameterDefinitionLibrary* library = doc->GetParameterDefinitionLibrary();
    // Parameter ids belong to the document, so the definition's uid is translated through that
    // document's library. Without library or definition the answer is -1; the caller passes it to
    // the parameter lookup and tests the parameter that comes back.
    return library && definition ? library->GetParameterDefinitionIdByUid(definition->GetUid()) : -1;
}

// The text style parameter behind a text node of a title, by the node's id.
const kest::IParameterDefinition* TextStyleDefinitionOf(const kest::IGraphicsNode& node) {
    // The numbers are matched against node ids in graphics the document already holds, so changing
    // them here would make the upgrade pass over those texts. Id 10000 selects the name style and
    // 10001 the ratio style; 10002, for instance, gives null and the node keeps its style.
    if (node.GetId().AsInt() == 10000) return GetParamDef_ViewportTitleNameTextStyleBuiltInParameter();
    if (node.GetId().AsInt() == 10001) return GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter();
    return nullptr;
}

void RestyleTextNode(kest::IDocument* doc, const kest::IElementParameters& parameters, kest::IGraphicsNode& node) {
    const kest::IParameterDefinition* definition = TextStyleDefinitionOf(node);
    if (!definition) return;
    kest::OwnerPtr<kest::IParameter> parameter = parameters.GetParameterById(DefinitionId(doc, definition));
    if (!parameter) return;
    // The parameter holds the id of a text style, while the node wants a graphics style; the
    // manager below maps one to the other for this document.
    const kest::ElementId textStyleId = parameter->GetValueAsElementId();
    ITextGraphicsStyleManager* styles = ITextGraphicsStyleManager::Get(doc);
    QIM_CHECK_RETURN(styles, L"文字图形样式管理器为空", );
    node.SetGraphicsStyleId(styles->GetGraphicsStyleId(textStyleId));
}

// Works on the graphics the element keeps: the handout changes them in
// place, and releasing it (on every return) records the change.
void UpgradeTitleTextGraphicsStyles(kest::IDocument* doc, kest::IGenericElement& element) {
    kest::IElementModelShape* modelShape = element.GetElementModelShape();
    QIM_CHECK_RETURN(modelShape, L"pModelShape为空", );
    kest::ElementShapeHandout shape = modelShape->EditGraphicsElementShape();
    QIM_CHECK_RETURN(shape, L"pGrep为空", );
    for (kest::IGraphicsNode* node : shape->GetChildren()) {
        // Only text nodes are restyled. The parameters are fetched after this test, so a title
        // whose graphics have no text never needs them.
        if (node->GetType() != kest::GraphicsNodeType::RichText) continue;
        // A title without parameters is left as it is; the others go on.
        const kest::IElementParameters* parameters = element.GetElementParameters();
        QIM_CHECK_RETURN(parameters, L"pElemParameter为空", );
        RestyleTextNode(doc, *parameters, *node);
    }
}

}  // namespace

// Has no test for documents made with current data, unlike the v2 and v3 steps, so it goes through
// their titles too. The style set depends only on the title's current text style.
void DocUpgradeViewportTitleTextGraphicsStyle_v4(void* document) {
    auto* doc = static_cast<kest::IDocument*>(document);
    QIM_CHECK_RETURN(doc, L"pDoc为空", );
    for (kest::IElement* element : doc->GetElementsByCategory(BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE))
        if (auto* generic = kest::ObjectCast<kest::IGenericElement>(element))
            UpgradeTitleTextGraphicsStyles(doc, *generic);
}

}  // namespace qim
