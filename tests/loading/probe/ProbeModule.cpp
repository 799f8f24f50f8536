// A small module for the loader tests: at load time it registers one of
// everything the host's registries take, as a real module does, and it
// withdraws nothing itself but its debug mode.
#include <cstddef>

#include "kest/DebugMode.h"
#include "kest/GenericElement.h"
#include "kest/ImplementationUidTree.h"
#include "kest/NdbClassSchema.h"
#include "kest/NdbUpgrade.h"
#include "kest/ParameterDefinition.h"

namespace {

const char* const kProbeClassId = "0B5E0A11 - 0000 - 4000 - 8000 - 00000000A001";

// The smallest object a schema can describe: it supplies a size, a factory and one field.
class ProbeObject : public kest::NdbObjectSchematic {
public:
    static const char* ClassType() { return "probe::ProbeObject"; }
    const char* ObjectKind() const override { return ClassType(); }
    // The schema is looked up in the host's library on each call, so the object holds no pointer
    // to it.
    const kest::NdbClassSchema* GetClassSchema() const override {
        return kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetSchemaByText(kProbeClassId);
    }
    bool CheckClassInheritanceRelationship() const override { return true; }
    // Public, because the registration takes its offset from outside the class.
    double Value = 0.5;
};

// The host gets the address of this function through the schema, and that address is valid only
// while the module is mapped.
kest::OwnerPtr<kest::NdbObject> MakeProbe() { return kest::OwnerPtr<kest::NdbObject>(new ProbeObject()); }

// Reports success and leaves both nodes as they are; the tests need a registered upgrader, not a
// conversion.
bool UpgradeProbe(const kest::NdbObjectMemoryModelGroupNode&, kest::NdbObjectMemoryModelGroupNode&) { return true; }

void UpgradeDocument(void*) {}

// The constructor does all the work, so a static instance registers everything during dlopen.
// There is no destructor to undo it.
class ProbeRegistration {
public:
    ProbeRegistration() {
        const kest::ClassId classId(kProbeClassId);
        // The change to version 2 is inserted before the schema is created, in the same order as
        // in the module under test.
        auto change = kest::OwnerPtr<kest::NdbClassSchemaChange>(new kest::NdbClassSchemaChange(2));
        change->AddCustomizedUpgrader(&UpgradeProbe);
        kest::NdbUpgradeManager::GetInstance()->InsertClassSchemaChange(classId, std::move(change));

        kest::NdbClassSchema* schema = kest::NdbClassSchemaLibraryOfCode::GetInstance()->CreateClassSchema(
            kest::NdbObjectSchematic::GetClassId(), classId, "kest::NdbObjectSchematic", "ProbeObject", &MakeProbe,
            kest::GuidUtils::GetInvalid(), "ProbeModule", sizeof(ProbeObject));
        kest::InferTypeAndAddPropertySchema<double>(schema, "Value", "double", offsetof(ProbeObject, Value), 0x111);

        // The parent comes first, then the child. The temporary does its work on construction and
        // is gone at the end of the statement.
        kest::ImplementationUidTreeRegisterHelper{
            kest::IGenericElement::GetImplementationUid(),
            kest::UniIdentity(kest::GuidUtils::FromString("{0B5E0A11-0000-4000-8000-00000000A002}"), "Probe")};

        kest::NdbDocUpgradeManager::GetInstance()->AddDocUpgrader(kest::OwnerPtr<kest::NdbDocUpgrader>(
            new kest::NdbDocUpgrader(kest::GuidUtils::FromString("{0B5E0A11-0000-4000-8000-00000000A003}"),
                                     L"Probe upgrade", &UpgradeDocument)));

        // The definition belongs to this constructor and is destroyed when it returns, so the host
        // cannot rely on the pointer passed below and needs a copy of its own.
        kest::OwnerPtr<kest::IParameterDefinition> definition = kest::IParameterDefinition::CreateParameterDefinition(
            kest::UniIdentity(kest::GuidUtils::FromString("{0B5E0A11-0000-4000-8000-00000000A004}"), "PD - Probe"),
            L"Probe", L"Probe group", L"Probe description", kest::ParameterStorageType::Double,
            kest::ParameterUnitType::NoUnit, kest::ParameterDisplayType::TextBox);
        kest::BuiltInParameterDefinitionInitializer{definition.get()};
    }
};

// Statics of one file are built from top to bottom and destroyed in reverse, so the mode below is
// registered last and withdrawn first on unload.
const ProbeRegistration s_registration;
const kest::DebugMode s_mode(L"ProbeMode", L"Probe", kest::DebugModeGroup::DMGT_General, L"probe", L"2026-12-23",
                             L"A mode of the probe module");

}  // namespace
