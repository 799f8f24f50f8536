// Loads and unloads the built module through the host's module loader and
// checks that unloading withdraws what the module registered, never while a
// document still holds its objects, and without losing stored values.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "kest/DebugMode.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/DocumentFile.h"
#include "kest/ExternalData.h"
#include "kest/ExternalObject.h"
#include "kest/GenericElement.h"
#include "kest/ImplementationUidTree.h"
#include "kest/ModuleLoader.h"
#include "kest/NdbClassSchema.h"
#include "kest/NdbUpgrade.h"
#include "kest/NdbValue.h"
#include "kest/OwnerCast.h"
#include "kest/ParameterDefinition.h"

namespace {

namespace fs = std::filesystem;

const char* const kModulePath = QIM_MODULE_PATH;
const char* const kProbePath = QIM_PROBE_MODULE_PATH;
// Class ids are looked up in this spaced spelling, while the GUIDs below are parsed from the
// braced form.
const char* const kTitleClassId = "A4A93C6C - CB6A - 4914 - AD60 - 5C3ABB151778";
const char* const kTitleTypeClassId = "52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1";
const std::wstring kTitleTypeKey = L"QvEntityExternalDataId";
const std::wstring kDebugModeName = L"CloseViewPortAutoSize";
const kest::UniIdentity kTitleTypeImplementation(kest::GuidUtils::FromString("{E4521CA9-63FF-4061-838A-8E105E065909}"),
                                                 "ViewportTitleType");
const kest::UniIdentity kTitleStyleDefinition(kest::GuidUtils::FromString("{A3CD9756-FBF8-4AC4-99F4-03BA5D1ED19C}"),
                                              "PD - Viewport Title Style");

// Asks the dynamic linker rather than the loader, so the tests can tell a library that has really
// left the process from one the loader has merely forgotten. The reference gained by a successful
// query is given back at once.
bool IsMapped() {
    void* handle = dlopen(kModulePath, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

kest::ModuleLoader* Loader() { return kest::ModuleLoader::Get(); }

// Gives null while no schema is registered under the id. The tests use that as their sign that the
// module's classes are absent.
const kest::NdbClassSchema* Schema(const char* classId) {
    return kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetSchemaByText(classId);
}

// Everything in the host's registries that loading the module fills.
struct RegistrySizes {
    // These are totals over the whole registry, including what the host or another module put
    // there. They mean something only when compared with an earlier snapshot, not as fixed
    // numbers.
    size_t Schemas = 0;
    // Layout changes are looked up by class id, so the two classes get a counter each.
    size_t TitleChanges = 0;
    size_t TitleTypeChanges = 0;
    size_t Insertions = 0;
    size_t Definitions = 0;
    size_t Implementations = 0;
    size_t DebugModes = 0;
    size_t DocUpgraders = 0;
    // Compares all the counters, and a new field joins in by itself. It also has to be filled in
    // Measure(), or both sides would hold 0 and agree, and printed below to show up in a failure
    // message.
    bool operator==(const RegistrySizes&) const = default;
};

// GoogleTest uses this operator to print both snapshots when a comparison fails; without it the
// message would show raw bytes.
std::ostream& operator<<(std::ostream& out, const RegistrySizes& s) {
    return out << "schemas " << s.Schemas << ", changes " << s.TitleChanges << "/" << s.TitleTypeChanges
               << ", insertions " << s.Insertions << ", definitions " << s.Definitions << ", implementations "
               << s.Implementations << ", debug modes " << s.DebugModes << ", document upgraders " << s.DocUpgraders;
}

RegistrySizes Measure() {
    auto* upgrades = kest::NdbUpgradeManager::GetInstance();
    RegistrySizes s;
    s.Schemas = kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetSchemas().size();
    s.TitleChanges = upgrades->GetChanges(kest::ClassId(kTitleClassId)).size();
    s.TitleTypeChanges = upgrades->GetChanges(kest::ClassId(kTitleTypeClassId)).size();
    s.Insertions = upgrades->GetInsertions().size();
    s.Definitions = kest::BuiltInParameterDefinitions::Get()->GetAll().size();
    s.Implementations = kest::IImplementationUidTreeManager::Get()->GetRegistrations().size();
    s.DebugModes = kest::DebugModes::Get()->GetAll().size();
    s.DocUpgraders = kest::NdbDocUpgradeManager::GetInstance()->GetUpgraders().size();
    return s;
}

// A new object of a registered class with the given values, by property name.
template <class Interface>
kest::OwnerPtr<Interface> MakeObject(const char* classId, const std::vector<kest::NdbPropertyValue>& values) {
    const kest::NdbClassSchema* schema = Schema(classId);
    // Without the module there is no schema and the result is null. An unknown property or a
    // refused write also gives null, and the half-filled object is released on return, so callers
    // get a complete object or none.
    if (!schema) return nullptr;
    kest::OwnerPtr<kest::NdbObject> object = schema->CreateObject();
    // An empty list skips the loop and gives the object with its initial values, so null from such
    // a call does not come from a property.
    for (const auto& v : values) {
        const kest::NdbPropertySchema* property = schema->FindProperty(v.Name);
        if (!property || !kest::NdbSchemaAccess::Write(object.get(), *property, v.Value)) return nullptr;
    }
    return kest::OwnerCast<Interface>(object);
}

kest::NdbValue ValueOf(const kest::NdbObject* object, const std::string& name) {
    // The schema is taken from the object itself, not from the registry by id. A null object, a
    // missing schema or an unknown name falls through to an empty value, which then fails the
    // comparison with the expected one instead of crashing.
    const kest::NdbClassSchema* schema = object ? object->GetClassSchema() : nullptr;
    const kest::NdbPropertySchema* property = schema ? schema->FindProperty(name) : nullptr;
    return property ? kest::NdbSchemaAccess::Read(object, *property) : kest::NdbValue{};
}

// Values that differ from what a fresh object holds.
const std::vector<kest::NdbPropertyValue> kTitleValues = {
    {"Name", "", {}, std::wstring(L"一层平面图")}, {"TopOffset", "", {}, 2.75}, {"LeftOffset", "", {}, -1.5}};
// The numbers in both lists have exact binary forms, 1.125 being 9/8 for example, so they can be
// compared for equality after saving and reopening without a tolerance.
const std::vector<kest::NdbPropertyValue> kTitleTypeValues = {{"IndexCharSize", "", {}, 4.25},
                                                              {"DistanceBetweenNameRatio", "", {}, 1.125}};

class ModuleLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test starts with a
        // library left mapped by an earlier one.
        ASSERT_FALSE(IsMapped()) << "the module must not be loaded before the test";
        ASSERT_TRUE(Loader()->GetLoadedModules().empty());
        // A test that opened the library without the loader leaves the host
        // holding its registrations; one cycle through the loader withdraws them.
        if (Schema(kTitleTypeClassId)) Cycle();
        // The process id keeps test processes running at the same time out of each other's folder.
        // Tests within one process reuse the name, which works because TearDown removes the
        // folder.
        m_folder = fs::temp_directory_path() / ("qim-loading-" + std::to_string(::getpid()));
        fs::create_directories(m_folder);
    }
    void TearDown() override {
        // Documents go first: the loader refuses to unload a module whose objects they still hold.
        m_documents.clear();
        // A test stopped by a fatal assertion can leave modules loaded, and the next SetUp insists
        // that there are none.
        for (kest::ModuleLoader::Handle module : Loader()->GetLoadedModules()) Loader()->Unload(module);
        std::error_code ec;
        // The overload with an error code reports a failed removal there instead of throwing out
        // of TearDown.
        fs::remove_all(m_folder, ec);
    }

    // Uses EXPECT because GoogleTest's fatal assertions need a function returning void. A failed
    // load is therefore recorded but still returns, and tests that depend on the handle compare it
    // with 0 themselves.
    static kest::ModuleLoader::Handle Load() {
        kest::ModuleLoader::LoadResult loaded = Loader()->Load(kModulePath);
        EXPECT_TRUE(loaded.Succeeded()) << kest::ToUtf8(loaded.Error);
        EXPECT_TRUE(loaded.Error.empty());
        return loaded.Module;
    }
    static void Cycle() {
        const kest::ModuleLoader::Handle module = Load();
        ASSERT_TRUE(Loader()->Unload(module).Unloaded);
    }
    std::string Path(const std::string& name) const { return (m_folder / name).string(); }

    // A document with a title element and a title type element, both holding
    // an object of the module's classes.
    kest::IDocument* CreateDocumentWithModuleObjects(const std::wstring& name) {
        // The fixture owns the document and the caller gets a plain pointer. It stays good when
        // the vector grows, since only the owners move, and ends with m_documents.clear().
        m_documents.push_back(kest::IDocument::Create(name));
        kest::IDocument* document = m_documents.back().get();
        kest::IGenericElement* title = kest::IGenericElement::Create(document, L"标题", kest::UniIdentity::InvalidUid);
        kest::IGenericType* type = kest::IGenericType::Create(document, L"标题类型");
        if (!title || !type) return nullptr;
        // The two objects sit in different places, one as the element's external object and the
        // other as external data under a key. An unload has to look in both.
        if (!title->SetExternalObject(MakeObject<kest::IExternalObject>(kTitleClassId, kTitleValues))) return nullptr;
        if (!type->GetExternalDataComponent()->SetExternalData(
                kTitleTypeKey, MakeObject<kest::IExternalData>(kTitleTypeClassId, kTitleTypeValues)))
            return nullptr;
        // Ids are kept rather than pointers because the same elements are looked up again in a
        // document reopened from a file. A second call overwrites them, so they describe the
        // latest document made here.
        m_titleId = title->GetElementId();
        m_typeId = type->GetElementId();
        return document;
    }
    // Gives a document the same lifetime as those made above, so one clear() releases them all
    // before an unload.
    kest::IDocument* Keep(kest::OwnerPtr<kest::IDocument> document) {
        m_documents.push_back(std::move(document));
        return m_documents.back().get();
    }

    // Both objects are there with the values they were made with.
    void ExpectModuleObjects(kest::IDocument* document) const {
        // The fatal assertions here leave this helper only. The calling test goes on, although it
        // is marked as failed.
        auto* title = dynamic_cast<kest::IGenericElement*>(document->GetElement(m_titleId));
        ASSERT_NE(title, nullptr);
        // The element hands out an interface, while properties are read through NdbObject, so the
        // cast must succeed before ValueOf() can be used.
        const auto* titleObject = kest::ObjectCast<kest::NdbObject>(title->GetExternalObject());
        ASSERT_NE(titleObject, nullptr);
        for (const auto& v : kTitleValues) EXPECT_EQ(ValueOf(titleObject, v.Name), v.Value) << v.Name;
        const kest::IElement* type = document->GetElement(m_typeId);
        ASSERT_NE(type, nullptr);
        const auto* typeObject =
            kest::ObjectCast<kest::NdbObject>(type->GetExternalDataComponent()->GetExternalData(kTitleTypeKey));
        ASSERT_NE(typeObject, nullptr);
        for (const auto& v : kTitleTypeValues) EXPECT_EQ(ValueOf(typeObject, v.Name), v.Value) << v.Name;
    }

    fs::path m_folder;
    // Must be emptied before a module whose objects are in these documents can be unloaded.
    std::vector<kest::OwnerPtr<kest::IDocument>> m_documents;
    kest::ElementId m_titleId;
    kest::ElementId m_typeId;
};

TEST_F(ModuleLoaderTest, UnloadingWithdrawsWhatTheModuleRegistered) {
    // Taken before the load so that the last comparison covers registrations that the test does
    // not look up by name.
    const RegistrySizes before = Measure();
    const kest::ModuleLoader::Handle module = Load();
    ASSERT_NE(module, 0);
    EXPECT_EQ(Loader()->GetLoadedModules(), std::vector<kest::ModuleLoader::Handle>{module});
    EXPECT_EQ(Loader()->GetPath(module), kModulePath);
    kest::IImplementationUidTreeManager* tree = kest::IImplementationUidTreeManager::Get();
    ASSERT_NE(Schema(kTitleTypeClassId), nullptr);
    EXPECT_EQ(kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetRegisteringModule(kest::ClassId(kTitleTypeClassId)),
              module);
    // Version 3 is the highest layout change the module registers for this class. After the unload
    // the same query gives 1, the version of a class without changes.
    EXPECT_EQ(kest::NdbUpgradeManager::GetInstance()->GetCurrentVersion(kest::ClassId(kTitleTypeClassId)), 3);
    EXPECT_TRUE(tree->GetParent(kTitleTypeImplementation).IsValid());
    EXPECT_NE(kest::DebugModes::Get()->Find(kDebugModeName), nullptr);
    EXPECT_NE(kest::BuiltInParameterDefinitions::Get()->Find(kTitleStyleDefinition), nullptr);

    const kest::ModuleLoader::UnloadResult unloaded = Loader()->Unload(module);
    EXPECT_TRUE(unloaded.Unloaded) << kest::ToUtf8(unloaded.Reason);
    EXPECT_TRUE(unloaded.Reason.empty());
    // The loader's own lists could be empty while the library stayed in memory, so the mapping is
    // checked separately.
    EXPECT_FALSE(IsMapped());
    EXPECT_TRUE(Loader()->GetLoadedModules().empty());
    // The handle is no longer known, and asking for its path gives an empty string rather than an
    // error.
    EXPECT_EQ(Loader()->GetPath(module), "");
    EXPECT_EQ(Schema(kTitleClassId), nullptr);
    EXPECT_EQ(Schema(kTitleTypeClassId), nullptr);
    EXPECT_EQ(kest::NdbUpgradeManager::GetInstance()->GetCurrentVersion(kest::ClassId(kTitleTypeClassId)), 1);
    EXPECT_FALSE(tree->GetParent(kTitleTypeImplementation).IsValid());
    EXPECT_EQ(kest::DebugModes::Get()->Find(kDebugModeName), nullptr);
    EXPECT_EQ(kest::BuiltInParameterDefinitions::Get()->Find(kTitleStyleDefinition), nullptr);
    EXPECT_EQ(Measure(), before);

    // Loaded again, it registers as it did the first time, under a new handle.
    const kest::ModuleLoader::Handle again = Load();
    // A fresh handle for the same file means that an old one cannot be mistaken for the new load.
    EXPECT_NE(again, module);
    ASSERT_NE(Schema(kTitleTypeClassId), nullptr);
    EXPECT_EQ(Schema(kTitleTypeClassId)->GetLayoutVersion(), 3);
    EXPECT_TRUE(Loader()->Unload(again).Unloaded);
}

TEST_F(ModuleLoaderTest, ManyCyclesLeaveTheRegistriesAsTheyWere) {
    const RegistrySizes before = Measure();
    // The module adds one debug mode, so with n modes at the start every round must see n + 1. A
    // mode left behind by one round would show as n + 2 in the next.
    const size_t modes = before.DebugModes;
    for (int round = 0; round < 200; ++round) {
        const kest::ModuleLoader::Handle module = Load();
        ASSERT_NE(module, 0) << "round " << round;
        ASSERT_EQ(kest::DebugModes::Get()->GetAll().size(), modes + 1) << "round " << round;
        ASSERT_TRUE(Loader()->Unload(module).Unloaded) << "round " << round;
        ASSERT_FALSE(IsMapped()) << "round " << round;
        // Compared with the snapshot from before the first round, not with the previous round, so
        // a slow drift cannot pass. The fatal assertion stops at the first round that differs.
        ASSERT_EQ(Measure(), before) << "round " << round;
    }
}

TEST_F(ModuleLoaderTest, RefusesWhatItCannotDo) {
    struct Case {
        const char* What;
        kest::ModuleLoader::Handle Module;
    };
    const kest::ModuleLoader::Handle module = Load();
    // Handle 0 stands for no module. Adding 1000 to the one valid handle gives a number the loader
    // has not handed out in this test.
    for (const Case& c : {Case{"none", 0}, Case{"never given", module + 1000}}) {
        const kest::ModuleLoader::UnloadResult result = Loader()->Unload(c.Module);
        EXPECT_FALSE(result.Unloaded) << c.What;
        // The reason quotes the handle it was given, so the first case expects "no module 0 is
        // loaded".
        EXPECT_EQ(result.Reason, L"no module " + std::to_wstring(c.Module) + L" is loaded") << c.What;
    }

    // The same library twice: refused, and the first load is untouched.
    const kest::ModuleLoader::LoadResult twice = Loader()->Load(kModulePath);
    EXPECT_FALSE(twice.Succeeded());
    EXPECT_EQ(twice.Error, kest::FromUtf8(kModulePath) + L" is loaded already, as module " + std::to_wstring(module));
    EXPECT_EQ(Loader()->GetLoadedModules(), std::vector<kest::ModuleLoader::Handle>{module});
    // The refused second load must not take over the registrations, which still belong to the
    // first handle.
    EXPECT_EQ(kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetRegisteringModule(kest::ClassId(kTitleTypeClassId)),
              module);

    // The name lies in this test's own folder, where nothing has created such a file.
    const std::string missing = Path("no-such-module.so");
    const kest::ModuleLoader::LoadResult absent = Loader()->Load(missing);
    EXPECT_FALSE(absent.Succeeded());
    // rfind with position 0 tests for a prefix. The text after the colon is left open because it
    // depends on the system's dynamic linker.
    EXPECT_EQ(absent.Error.rfind(L"cannot load " + kest::FromUtf8(missing) + L": ", 0), 0u)
        << kest::ToUtf8(absent.Error);

    EXPECT_TRUE(Loader()->Unload(module).Unloaded);
    EXPECT_FALSE(Loader()->Unload(module).Unloaded) << "a handle unloads once";
}

// Load, create, unload, create again, save: unloading waits for the
// documents that hold the module's objects, and what they stored survives
// the time the module is away.
TEST_F(ModuleLoaderTest, UnloadWaitsForDocumentsAndStoredValuesSurvive) {
    // Not const, because the module is loaded twice more below and comes back under another handle
    // each time.
    kest::ModuleLoader::Handle module = Load();
    kest::IDocument* document = CreateDocumentWithModuleObjects(L"图纸");
    ASSERT_NE(document, nullptr);
    const std::string saved = Path("saved.qimdoc");
    // Saved while the module is loaded and both objects are live. This file is opened later, when
    // the module is away.
    ASSERT_TRUE(kest::DocumentFile::Save(document, saved).Succeeded);

    const kest::ModuleLoader::UnloadResult refused = Loader()->Unload(module);
    EXPECT_FALSE(refused.Unloaded);
    // The reason names the document, the element id and the place in the element, which is enough
    // for a user to find what blocks the unload. The text is searched for within the reason, since
    // more may stand around it.
    EXPECT_NE(refused.Reason.find(L"document \"图纸\" holds an object of the module in element " +
                                  std::to_wstring(m_titleId.AsInt64()) + L" (ExternalObject)"),
              std::wstring::npos)
        << kest::ToUtf8(refused.Reason);
    EXPECT_TRUE(IsMapped());
    EXPECT_NE(Schema(kTitleTypeClassId), nullptr) << "a refused unload withdraws nothing";
    ExpectModuleObjects(document);

    // The type element alone still holds one.
    ASSERT_TRUE(document->DeleteElement(m_titleId));
    // With the title gone, the external data of the type is the last holder, which shows that this
    // place blocks an unload by itself.
    EXPECT_FALSE(Loader()->Unload(module).Unloaded);
    m_documents.clear();
    const kest::ModuleLoader::UnloadResult unloaded = Loader()->Unload(module);
    ASSERT_TRUE(unloaded.Unloaded) << kest::ToUtf8(unloaded.Reason);
    ASSERT_FALSE(IsMapped());

    // Without the module its classes cannot be made, and a document that
    // stored them opens with the objects kept as stored.
    EXPECT_EQ(MakeObject<kest::IExternalData>(kTitleTypeClassId, {}), nullptr);
    // The host's own element types do not depend on the module: a new document can still be filled
    // and saved.
    kest::IDocument* fresh = Keep(kest::IDocument::Create(L"新图纸"));
    ASSERT_NE(kest::IGenericType::Create(fresh, L"类型"), nullptr);
    ASSERT_TRUE(kest::DocumentFile::Save(fresh, Path("fresh.qimdoc")).Succeeded);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(saved);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    // Two objects were stored, one on the title and one on the type. The deletion above came after
    // the save, so the file still holds both, and their classes are reported in that order.
    EXPECT_EQ(opened.Report.UnreadObjects.size(), 2u);
    EXPECT_EQ(opened.Report.MissingClasses, (std::vector<std::string>{kTitleClassId, kTitleTypeClassId}));
    kest::IDocument* unread = Keep(std::move(opened.Document));
    // An edit made while the module is away. Finding the new name later shows that the second save
    // wrote the current document and did not just copy the old file.
    unread->GetElement(m_typeId)->GetBasicInformation()->SetName(L"改名");
    const std::string resaved = Path("resaved.qimdoc");
    ASSERT_TRUE(kest::DocumentFile::Save(unread, resaved).Succeeded);

    // Objects kept as stored run no code of the module: they do not hold it.
    module = Load();
    // The unread document is still open in m_documents at this point, and the unload succeeds all
    // the same.
    EXPECT_TRUE(Loader()->Unload(module).Unloaded);

    // Back again, the module reads what was stored with the values it was made with.
    module = Load();
    // Opens the second file, which was written without the module, so the values have passed
    // through a save by a host that could not read them.
    kest::DocumentFileResult reopened = kest::DocumentFile::Open(resaved);
    ASSERT_TRUE(reopened.Succeeded) << kest::ToUtf8(reopened.Error);
    EXPECT_TRUE(reopened.Report.UnreadObjects.empty());
    EXPECT_TRUE(reopened.Report.MissingClasses.empty());
    kest::IDocument* read = Keep(std::move(reopened.Document));
    ExpectModuleObjects(read);
    EXPECT_EQ(read->GetElement(m_typeId)->GetBasicInformation()->GetName(), L"改名");
    // The fresh and the unread document are open as well, but neither blocks an unload. The
    // refusal comes from the one just read with the module present.
    EXPECT_FALSE(Loader()->Unload(module).Unloaded) << "a document opened from a file holds it too";
    m_documents.clear();
    EXPECT_TRUE(Loader()->Unload(module).Unloaded);
}

// The module's object runs its code whoever registered its class last.
TEST_F(ModuleLoaderTest, AnObjectHoldsTheModuleAfterItsClassIsRegisteredAgain) {
    const kest::ModuleLoader::Handle module = Load();
    ASSERT_NE(CreateDocumentWithModuleObjects(L"图纸"), nullptr);
    // Leaves the type's external data as the one module object, so the refusal below can have no
    // other cause.
    ASSERT_TRUE(m_documents.back()->DeleteElement(m_titleId));
    // The test program registers the same class id over the module's entry. The registry then
    // names module 0, the application, although the object in the document was made by the module.
    kest::NdbClassSchemaLibraryOfCode::GetInstance()->CreateClassSchema(
        kest::NdbObjectSchematic::GetClassId(), kest::ClassId(kTitleTypeClassId), "kest::NdbObjectSchematic",
        "ViewportTitleType", nullptr, kest::GuidUtils::GetInvalid(), "Application", 0);
    EXPECT_EQ(kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetRegisteringModule(kest::ClassId(kTitleTypeClassId)),
              0);

    // Going by the registry alone, the loader would find no class of this module in use and unload
    // the code under a living object. It has to judge by the object itself.
    const kest::ModuleLoader::UnloadResult refused = Loader()->Unload(module);
    EXPECT_FALSE(refused.Unloaded);
    // For external data the place includes the key, giving
    // "(ExternalData:QvEntityExternalDataId)".
    EXPECT_NE(refused.Reason.find(L"element " + std::to_wstring(m_typeId.AsInt64()) + L" (ExternalData:" +
                                  kTitleTypeKey + L")"),
              std::wstring::npos)
        << kest::ToUtf8(refused.Reason);
    m_documents.clear();
    EXPECT_TRUE(Loader()->Unload(module).Unloaded);
    // The schema outlasts this test, and a later SetUp in the same process that still finds it
    // runs Cycle().
    EXPECT_NE(Schema(kTitleTypeClassId), nullptr) << "the application's registration is not the module's to withdraw";
}

// What the probe module registers, each with how to find it.
struct ProbeRegistration {
    const char* What;
    // Asks the registry anew at every call, so one table serves to check for absence before the
    // load, presence after it and absence again after the unload.
    std::function<bool()> IsThere;
};
// The ids and the mode name must be the ones the probe module registers. If one differed, the
// check after the load would fail.
const std::vector<ProbeRegistration> kProbeRegistrations = {
    {"schema", [] { return Schema("0B5E0A11 - 0000 - 4000 - 8000 - 00000000A001") != nullptr; }},
    {"layout change",
     [] {
         // One layout change raises the class from version 1 to 2. Once the change is withdrawn
         // the comparison is false again.
         return kest::NdbUpgradeManager::GetInstance()->GetCurrentVersion(
                    kest::ClassId("0B5E0A11 - 0000 - 4000 - 8000 - 00000000A001")) == 2;
     }},
    {"implementation",
     [] {
         return kest::IImplementationUidTreeManager::Get()
             ->GetParent(kest::UniIdentity(kest::GuidUtils::FromString("{0B5E0A11-0000-4000-8000-00000000A002}"), ""))
             .IsValid();
     }},
    {"document upgrader",
     [] {
         return kest::NdbDocUpgradeManager::GetInstance()->Find(
                    kest::GuidUtils::FromString("{0B5E0A11-0000-4000-8000-00000000A003}")) != nullptr;
     }},
    {"parameter definition",
     [] {
         return kest::BuiltInParameterDefinitions::Get()->Find(kest::UniIdentity(
                    kest::GuidUtils::FromString("{0B5E0A11-0000-4000-8000-00000000A004}"), "")) != nullptr;
     }},
    {"debug mode", [] { return kest::DebugModes::Get()->Find(L"ProbeMode") != nullptr; }},
};

// Two modules loaded together: each unload withdraws that module's
// registrations only, and waits only for documents holding its own objects.
TEST_F(ModuleLoaderTest, EachModuleWithdrawsOnlyItsOwn) {
    const RegistrySizes before = Measure();
    const kest::ModuleLoader::Handle qim = Load();
    // A second snapshot with the first module in place. Unloading the probe must lead back to this
    // one, not to the state before both.
    const RegistrySizes withQim = Measure();
    // Finding these entries later proves something about the probe only if they are absent now.
    for (const auto& r : kProbeRegistrations) ASSERT_FALSE(r.IsThere()) << r.What;

    const kest::ModuleLoader::LoadResult probe = Loader()->Load(kProbePath);
    ASSERT_TRUE(probe.Succeeded()) << kest::ToUtf8(probe.Error);
    for (const auto& r : kProbeRegistrations) EXPECT_TRUE(r.IsThere()) << r.What;
    // The object is a temporary that ends with this statement, so it does not hold the probe when
    // that is unloaded below.
    EXPECT_NE(Schema("0B5E0A11 - 0000 - 4000 - 8000 - 00000000A001")->CreateObject(), nullptr);
    // The list follows the order of loading.
    EXPECT_EQ(Loader()->GetLoadedModules(), (std::vector<kest::ModuleLoader::Handle>{qim, probe.Module}));

    // The document holds objects of the first module only, so the probe can be unloaded while it
    // is open.
    ASSERT_NE(CreateDocumentWithModuleObjects(L"图纸"), nullptr);
    const kest::ModuleLoader::UnloadResult unloaded = Loader()->Unload(probe.Module);
    EXPECT_TRUE(unloaded.Unloaded) << kest::ToUtf8(unloaded.Reason);
    for (const auto& r : kProbeRegistrations) EXPECT_FALSE(r.IsThere()) << r.What;
    EXPECT_EQ(Measure(), withQim);
    // The first module's objects must still answer with their values after the other library has
    // left the process.
    ExpectModuleObjects(m_documents.back().get());

    // The same document that did not block the probe does block the module its objects came from.
    EXPECT_FALSE(Loader()->Unload(qim).Unloaded);
    m_documents.clear();
    EXPECT_TRUE(Loader()->Unload(qim).Unloaded);
    EXPECT_EQ(Measure(), before);
}

}  // namespace
