/*
 * Turns the header's parameter table into one getter function per row. On its first call a getter
 * builds the uid from the GUID text and uid name, and CreateDefinition translates the three texts
 * and creates the definition. The texts are therefore those of the language in force at that first
 * call.
 */
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"

#include "QimDebugWarn.h"
#include "kest/Translator.h"

namespace {

// Sent to the translator with each text, so it has to agree with the name the module's
// translations are filed under.
const char* const kModuleName = "QimDrawingLayout";

// Name, group and description share one type and stand side by side, so swapped arguments would
// still compile.
kest::OwnerPtr<kest::IParameterDefinition> CreateDefinition(const kest::UniIdentity& uid, const wchar_t* name,
                                                            const wchar_t* group, const wchar_t* description,
                                                            kest::ParameterStorageType storage,
                                                            kest::ParameterUnitType unit,
                                                            kest::ParameterDisplayType display) {
    kest::TranslatorManager* translator = kest::TranslatorManager::Get();
    // The description is translated first, then the group, then the name.
    const std::wstring translatedDescription = translator->Translate(kModuleName, description);
    const std::wstring translatedGroup = translator->Translate(kModuleName, group);
    const std::wstring translatedName = translator->Translate(kModuleName, name);
    return kest::IParameterDefinition::CreateParameterDefinition(uid, translatedName, translatedGroup,
                                                                 translatedDescription, storage, unit, display);
}

}  // namespace

// Function-local statics give the thread-safe, once-only creation; a failed
// creation is not retried.
#define QIM_DEFINE_BUILT_IN_PARAMETER_DEFINITION(Function, guid, uidName, name, group, description, storage, unit, \
                                                 display)                                                          \
    const kest::IParameterDefinition* Function() {                                                                 \
        static const kest::UniIdentity s_uid(kest::GuidUtils::FromString(guid), uidName);                          \
        static const kest::OwnerPtr<kest::IParameterDefinition> s_definition =                                     \
            CreateDefinition(s_uid, name, group, description, kest::ParameterStorageType::storage,                 \
                             kest::ParameterUnitType::unit, kest::ParameterDisplayType::display);                  \
        QIM_CHECK_RETURN(s_definition, L"IParameterDefinition为空", nullptr);                                      \
        return s_definition.get();                                                                                 \
    }

// The last three columns of a row are bare enumerator names that the macro qualifies: String,
// NoUnit and TextBox become kest::ParameterStorageType::String, kest::ParameterUnitType::NoUnit
// and kest::ParameterDisplayType::TextBox.
QIM_BUILT_IN_PARAMETER_DEFINITIONS(QIM_DEFINE_BUILT_IN_PARAMETER_DEFINITION)
