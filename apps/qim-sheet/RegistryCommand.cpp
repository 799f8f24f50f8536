// The registry listing: what the module registered with the host while it
// was loaded, in the form the host stores it.
#include <iostream>

#include "CommandLine.h"
#include "Commands.h"
#include "kest/DebugMode.h"
#include "kest/Diagnostics.h"
#include "kest/ImplementationUidTree.h"
#include "kest/NdbClassSchema.h"
#include "kest/NdbUpgrade.h"
#include "kest/ParameterDefinition.h"

namespace qimsheet {

namespace {

const char* const kModuleName = "QimDrawingLayout";

std::ostream& operator<<(std::ostream& out, const kest::NdbStorageKind& kind) {
    return out << "kind " << kind.SchemaType << "/" << kind.IntOrFloat << "/" << kind.IntBase << "/" << kind.Size;
}

void PrintChangeRecord(std::ostream& out, const kest::NdbSchemaChangeRecord& record) {
    if (const auto* added = dynamic_cast<const kest::NdbAddPropertyChange*>(&record))
        out << "      added   " << added->Name << " (" << added->Kind << ")\n";
    else if (const auto* deleted = dynamic_cast<const kest::NdbDeletePropertyChange*>(&record))
        out << "      deleted " << deleted->Name << "\n";
}

void PrintLayoutChanges(std::ostream& out, const kest::ClassId& classId) {
    for (const kest::NdbClassSchemaChange* change : kest::NdbUpgradeManager::GetInstance()->GetChanges(classId)) {
        out << "    layout change to version " << change->GetVersion() << "\n";
        for (const auto& record : change->GetRecords()) PrintChangeRecord(out, *record);
        if (!change->GetCustomizedUpgraders().empty())
            out << "      custom upgrade functions: " << change->GetCustomizedUpgraders().size() << "\n";
    }
}

void PrintDefinition(std::ostream& out, const kest::IParameterDefinition& d) {
    out << "  " << kest::GuidUtils::ToString(d.GetUid().GetGuid()) << "  \"" << d.GetUid().GetName() << "\"\n"
        << "    name \"" << kest::ToUtf8(d.GetName()) << "\", group \"" << kest::ToUtf8(d.GetGroupName())
        << "\", description \"" << kest::ToUtf8(d.GetDescription()) << "\"\n"
        << "    storage " << static_cast<int>(d.GetStorageType()) << ", unit " << static_cast<int>(d.GetUnitType())
        << ", display " << static_cast<int>(d.GetDisplayType()) << "\n";
}

void PrintDocUpgraders(std::ostream& out) {
    if (kest::NdbDocUpgradeManager::GetInstance()->GetUpgraders().empty()) out << "  (none)\n";
    for (const auto& upgrader : kest::NdbDocUpgradeManager::GetInstance()->GetUpgraders()) {
        out << "  " << kest::GuidUtils::ToString(upgrader->GetId()) << "  \"" << kest::ToUtf8(upgrader->GetName())
            << "\"\n";
        for (const kest::Guid& pre : upgrader->GetPreIds())
            out << "    after " << kest::GuidUtils::ToString(pre) << "\n";
    }
}

void PrintImplementations(std::ostream& out) {
    const kest::IImplementationUidTreeManager* tree = kest::IImplementationUidTreeManager::Get();
    if (!tree || tree->GetRegistrations().empty()) out << "  (none)\n";
    if (!tree) return;
    for (const auto& r : tree->GetRegistrations())
        out << "  " << kest::GuidUtils::ToString(r.Child.GetGuid()) << "  \"" << r.Child.GetName() << "\"\n    under "
            << kest::GuidUtils::ToString(r.Parent.GetGuid()) << "  \"" << r.Parent.GetName() << "\"\n";
}

}  // namespace

void PrintClassSchema(std::ostream& out, const kest::NdbClassSchema& schema) {
    out << "  " << schema.GetClassName() << "  ClassId \"" << schema.GetClassId().GetText() << "\"\n"
        << "    layout version " << schema.GetLayoutVersion() << ", parent " << schema.GetParentName() << ", module "
        << schema.GetModuleName() << "\n";
    for (const kest::NdbPropertySchema& p : schema.GetProperties()) {
        out << "    " << p.Name << " : \"" << p.TypeString << "\", attributes 0x" << std::hex << p.Attributes
            << std::dec << ", " << p.Kind;
        if (p.Range.Declared) out << ", range " << p.Range.Min << " to " << p.Range.Max;
        out << "\n";
    }
    PrintLayoutChanges(out, schema.GetClassId());
}

void PrintDebugModes(std::ostream& out) {
    if (kest::DebugModes::Get()->GetAll().empty()) out << "  (none)\n";
    for (const kest::DebugMode* mode : kest::DebugModes::Get()->GetAll())
        out << "  " << kest::ToUtf8(mode->GetName()) << " (" << (mode->IsOn() ? "on" : "off") << "), group "
            << static_cast<int>(mode->GetGroup()) << ": " << kest::ToUtf8(mode->GetTitle()) << "\n    "
            << kest::ToUtf8(mode->GetDescription()) << "\n";
}

int RunRegistry(const Arguments& arguments) {
    if (!arguments.empty()) {
        const std::string& first = arguments.front();
        return WrongCommandLine("registry",
                                (IsOption(first) ? "unknown option \"" : "unexpected argument \"") + first + "\"", "");
    }
    std::cout << "classes of " << kModuleName << ":\n";
    for (const kest::NdbClassSchema* schema : kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetSchemas())
        if (schema->GetModuleName() == kModuleName) PrintClassSchema(std::cout, *schema);
    std::cout << "implementations:\n";
    PrintImplementations(std::cout);
    std::cout << "built-in parameter definitions:\n";
    for (const kest::IParameterDefinition* d : kest::BuiltInParameterDefinitions::Get()->GetAll())
        PrintDefinition(std::cout, *d);
    std::cout << "debug modes:\n";
    PrintDebugModes(std::cout);
    std::cout << "document upgraders:\n";
    PrintDocUpgraders(std::cout);
    return 0;
}

}  // namespace qimsheet
