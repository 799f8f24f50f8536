// What the module announces to the host while it is being loaded, in one
// sequence, so that the order never depends on how the linker orders static
// objects of different files.
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutComponent.h"
#include "QimDrawingLayoutDebugMode.h"
#include "QimDrawingLayoutFrame.h"
#include "QimDrawingLayoutFrameBehavior.h"
#include "QimDrawingLayoutFrameUpgrade.h"
#include "QimDrawingLayoutParameterCustomizedOverride.h"
#include "QimDrawingLayoutVisibilityFilter.h"
#include "QimTitleSnapComponent_deprecated.h"
#include "QimViewPortParametersCustomizer.h"
#include "QimViewPortViewParameterCustomizedOverride.h"
#include "QimViewportTitle.h"
#include "QimViewportTitleGripPointBehavior.h"
#include "QimViewportTitleType.h"
#include "QimViewportTitleTypeUpgrade.h"
#include "QimViewportTitleUiManipulatorComponent_deprecated.h"
#include "kest/GenericElement.h"
#include "kest/ImplementationUidTree.h"
#include "kest/NdbUpgrade.h"
#include "kest/ParameterDefinition.h"

namespace qim {
namespace {

// Wraps a freshly allocated change of whatever record type in an owning pointer to the base, the
// form AddRecord is given. Ownership passes here, so the raw pointer must not be deleted or
// wrapped a second time.
template <class Change>
kest::OwnerPtr<kest::NdbSchemaChangeRecord> Record(Change* change) {
    return kest::OwnerPtr<kest::NdbSchemaChangeRecord>(change);
}

// Takes type, number base and size from the storage kind of the C++ type, so the description
// follows that type instead of being typed in by hand. The result is a raw owning pointer; pass it
// straight to Record.
kest::NdbAddPropertyChange* AddedProperty(const char* name, const kest::NdbStorageKind& kind) {
    return new kest::NdbAddPropertyChange(name, kind.SchemaType, kind.IntOrFloat, kind.IntBase, kind.Size);
}

// Describes version 2 of the title's stored layout: three added element ids. The property names
// are plain strings, so the compiler will not notice if one stops matching the class.
void RegisterViewportTitleLayoutChanges() {
    const kest::NdbStorageKind& elementId = kest::NdbStorageKindOf<kest::ElementId>::value;
    auto v2 = kest::OwnerPtr<kest::NdbClassSchemaChange>(new kest::NdbClassSchemaChange(2));
    v2->AddRecord(Record(AddedProperty("ModelViewId", elementId)));
    v2->AddRecord(Record(AddedProperty("NameTextStyleId", elementId)));
    v2->AddRecord(Record(AddedProperty("RatioTextStyleId", elementId)));
    kest::NdbUpgradeManager::GetInstance()->InsertClassSchemaChange(ViewportTitle::GetClassId(), std::move(v2));
}

// Describes two steps for the title type. Version 2 adds the line distance and runs a customized
// upgrader; version 3 deletes the two character sizes. Keeping the deletion in its own later
// version means the version 2 layout still contains the old sizes next to the new distance.
void RegisterViewportTitleTypeLayoutChanges() {
    auto* manager = kest::NdbUpgradeManager::GetInstance();
    auto v2 = kest::OwnerPtr<kest::NdbClassSchemaChange>(new kest::NdbClassSchemaChange(2));
    v2->AddRecord(Record(AddedProperty("DistanceBetweenLineLine", kest::NdbStorageKindOf<double>::value)));
    v2->AddCustomizedUpgrader(&UpgradeViewportTitleTypeLayout_v2);
    manager->InsertClassSchemaChange(ViewportTitleType::GetClassId(), std::move(v2));

    auto v3 = kest::OwnerPtr<kest::NdbClassSchemaChange>(new kest::NdbClassSchemaChange(3));
    v3->AddRecord(Record(new kest::NdbDeletePropertyChange("NameCharSize")));
    v3->AddRecord(Record(new kest::NdbDeletePropertyChange("RatioCharSize")));
    manager->InsertClassSchemaChange(ViewportTitleType::GetClassId(), std::move(v3));
}

// Registers one document upgrader under its GUID. predecessor is the GUID text of the upgrader
// this one depends on, or null if there is none.
void AddDocUpgrader(const char* id, const wchar_t* name, kest::NdbDocUpgrader::Function function,
                    const char* predecessor) {
    auto upgrader =
        kest::OwnerPtr<kest::NdbDocUpgrader>(new kest::NdbDocUpgrader(kest::GuidUtils::FromString(id), name, function));
    // Must be done before the next line, which moves the upgrader into the manager and leaves this
    // pointer empty.
    if (predecessor) upgrader->AddPreId(kest::GuidUtils::FromString(predecessor));
    kest::NdbDocUpgradeManager::GetInstance()->AddDocUpgrader(std::move(upgrader));
}

// Three of the four form a chain: title type data, then text styles, then text graphics styles,
// each naming the one before as its predecessor. The frame upgrader stands alone. The ids are
// named constants because two of them are used twice, once as an upgrader's own id and once as a
// predecessor; a mismatch would break the chain.
void RegisterDocUpgraders() {
    const char* const frame = "{7E5183C8-91CA-36D0-6FF1-41461F1054DD}";
    const char* const typeData = "{6AAB9864-05FC-40F3-8DF8-2AC74D825A8C}";
    const char* const textStyles = "{40430573-5BF4-4A6B-B8D8-645340711F6E}";
    const char* const textGraphicsStyles = "{00782601-3689-4907-ABF9-FE4442E84314}";
    AddDocUpgrader(frame, L"DrawingLayoutFrameImplementUid数据升级", &DocUpgradeDrawingLayoutFrameForImplementUid,
                   nullptr);
    AddDocUpgrader(typeData, L"视口标题类型数据升级v2", &DocUpgradeViewportTitleType_v2, nullptr);
    AddDocUpgrader(textStyles, L"视口标题文字样式升级v3", &DocUpgradeViewportTitleTextStyle_v3, typeData);
    AddDocUpgrader(textGraphicsStyles, L"视口标题文字样式升级v4", &DocUpgradeViewportTitleTextGraphicsStyle_v4,
                   textStyles);
}

// Each statement builds a temporary that is gone at the semicolon, so the work is done by the
// initializer itself and nothing is kept here. A new built-in definition of this module needs its
// own line.
void RegisterBuiltInParameterDefinitions() {
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_ViewportTitleStyleBuiltInParameter()};
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_ViewportTitleNameBuiltInParameter()};
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_ViewportTitleRatioBuiltInParameter()};
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_ViewportTitleNameTextStyleBuiltInParameter()};
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter()};
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_ViewportTitlePositionTypeBuiltInParameter()};
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_DrawingLayoutScaleBuiltInParameter()};
    // Number, code and name are the definitions that ParameterIds later looks up by UID in a
    // document's library to serve the frame's native parameters.
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_DrawingLayoutNumberBuiltInParameter()};
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_DrawingLayoutCodeBuiltInParameter()};
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_DrawingLayoutNameBuiltInParameter()};
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_ViewportCodeBuiltInParameter()};
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_ViewportTitleVisibleBuiltInParameter()};
    kest::BuiltInParameterDefinitionInitializer{GetParamDef_ViewportViewNameBuiltInParameter()};
}

// Ties the module's registrations to the lifetime of one object: the constructor announces, the
// destructor withdraws.
class ModuleRegistration {
public:
    // Runs during static initialization, before code that relies on the module can count on it.
    // For the title and the title type the layout changes are inserted before the class schema is
    // added; keep that order when adding a version.
    ModuleRegistration() {
        // 1. Class schemas of the title's components.
        ViewportTitleRegenerationComponent::AddNdbSchema();
        ViewportTitleViewSpecificShapeComponent::AddNdbSchema();
        ViewportTitleTransformationComponent::AddNdbSchema();
        ViewportTitleParametersCustomizer::AddNdbSchema();
        ViewportTitleGripPointBehavior::AddNdbSchema();
        ViewportTitleUiManipulatorComponent_deprecated::AddNdbSchema();
        TitleSnapComponent_deprecated::AddNdbSchema();
        ViewPortTitleNameValidator::AddNdbSchema();
        ViewPortValidatorCustomizedOverride::AddNdbSchema();
        // 2. Class schemas of the frame's view-specific shape and of the frame.
        DrawingLayoutFrameViewSpecificShapeComponent::AddNdbSchema();
        DrawingLayoutFrame::AddNdbSchema();
        // 3. Implementation of the frame under kest::IInstance.
        kest::ImplementationUidTreeRegisterHelper{kest::IInstance::GetImplementationUid(),
                                                  DrawingLayoutFrame::GetImplementationUid()};
        // 4. Class schemas of the frame's parameter override, the frame's
        //    transformation component and the sheet parameter override.
        DrawingLayoutFrameParameterCustomizedOverride::AddNdbSchema();
        DrawingLayoutFrameTransformationComponent::AddNdbSchema();
        DrawingLayoutParameterCustomizedOverride::AddNdbSchema();
        // 5. The debug mode "CloseViewPortAutoSize".
        CreateCloseViewPortAutoSizeDebugMode();
        // 6. Class schemas of the visibility filter and the viewport parameters customizer.
        DrawingLayoutVisibilityFilter::AddNdbSchema();
        ViewPortParametersCustomizer::AddNdbSchema();
        // 7. The title: its layout change for version 2, its class schema, its
        //    implementation under kest::IGenericElement.
        RegisterViewportTitleLayoutChanges();
        ViewportTitle::AddNdbSchema();
        kest::ImplementationUidTreeRegisterHelper{kest::IGenericElement::GetImplementationUid(),
                                                  ViewportTitle::GetImplementationUid()};
        // 8. The title type: its layout changes 2 and 3, its class schema, its
        //    implementation under kest::IGenericType.
        RegisterViewportTitleTypeLayoutChanges();
        ViewportTitleType::AddNdbSchema();
        kest::ImplementationUidTreeRegisterHelper{kest::IGenericType::GetImplementationUid(),
                                                  ViewportTitleType::GetImplementationUid()};
        // 9. Class schema of the retired viewport-view parameter override.
        ViewPortViewParameterCustomizedOverride::AddNdbSchema();
        // 10. The four document upgraders.
        RegisterDocUpgraders();
        // 11. The thirteen built-in parameter definitions.
        RegisterBuiltInParameterDefinitions();
    }

    // Withdraws what the host must not keep once the module is gone.
    ~ModuleRegistration() {
        // The static that holds the mode was constructed during this object's constructor at the
        // latest, so it is destroyed after this object and can still be used here.
        DestroyCloseViewPortAutoSizeDebugMode();
        ViewPortTitleNameValidator::DestroySharedInstance();
    }
};

// Nothing refers to this object; its construction and destruction are its whole purpose, and
// without it none of the steps above would run. The order in which namespace-scope objects of
// different files are initialized is not fixed, so code called from the constructor must not rely
// on one in another file, such as kFrameDataKey. Function-local statics, as in
// DrawingLayoutFrame::GetImplementationUid, do not have this problem.
const ModuleRegistration s_registration;

}  // namespace
}  // namespace qim
