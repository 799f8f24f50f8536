// Loads the built module library the way the host does and looks at what it
// left in the host's registries. Nothing of the module is linked in.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Recorders.h"
#include "kest/DebugMode.h"
#include "kest/Diagnostics.h"
#include "kest/Document.h"
#include "kest/GenericElement.h"
#include "kest/ImplementationUidTree.h"
#include "kest/NdbClassSchema.h"
#include "kest/NdbUpgrade.h"
#include "kest/ParameterDefinition.h"
#include "kest/Translator.h"

namespace {

// The same path serves the load and the residency check in IsMapped, so both refer to one library
// file.
const char* const kModulePath = QIM_MODULE_PATH;
const char* const kTitleClassId = "A4A93C6C - CB6A - 4914 - AD60 - 5C3ABB151778";
const char* const kTitleTypeClassId = "52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1";
const std::wstring kDebugModeName = L"CloseViewPortAutoSize";
const std::wstring kNoManagerWarning = L"Implementation uid tree manager is null.";

// The static is built on the first call, so no GUID parsing happens before main. The tests compare
// these identities with HasSameGUID.
const kest::UniIdentity& TitleImplementation() {
    static const kest::UniIdentity s_uid(kest::GuidUtils::FromString("{400E6C91-C49B-4DB5-B876-3D2FD782AF65}"),
                                         "ViewportTitle");
    return s_uid;
}

const kest::UniIdentity& FrameImplementation() {
    static const kest::UniIdentity s_uid(kest::GuidUtils::FromString("{91cf098a-0f4f-4f71-6096-ad80315455dc}"),
                                         "DrawingLayoutFrame");
    return s_uid;
}

const kest::UniIdentity& TitleTypeImplementation() {
    static const kest::UniIdentity s_uid(kest::GuidUtils::FromString("{E4521CA9-63FF-4061-838A-8E105E065909}"),
                                         "ViewportTitleType");
    return s_uid;
}

// The definition functions in the order the module registers them, with the
// uid name each answers.
struct DefinitionFunction {
    const char* Symbol;
    const char* UidName;
};
// The list is compared element by element with the host's registry, so its order matters as much
// as its content. The double space in "Ratio  - Text Style" belongs to the uid name and must stay.
const std::vector<DefinitionFunction> kDefinitionFunctions = {
    {"GetParamDef_ViewportTitleStyleBuiltInParameter", "PD - Viewport Title Style"},
    {"GetParamDef_ViewportTitleNameBuiltInParameter", "PD - Viewport Title Name"},
    {"GetParamDef_ViewportTitleRatioBuiltInParameter", "PD - Viewport Title Ratio"},
    {"GetParamDef_ViewportTitleNameTextStyleBuiltInParameter", "PD - Viewport Title Name - Text Style"},
    {"GetParamDef_ViewportTitleRatioTextStyleBuiltInParameter", "PD - Viewport Title Ratio  - Text Style"},
    {"GetParamDef_ViewportTitlePositionTypeBuiltInParameter", "PD - Viewport Title Position Type"},
    {"GetParamDef_DrawingLayoutScaleBuiltInParameter", "PD - Drawing Layout Scale"},
    {"GetParamDef_DrawingLayoutNumberBuiltInParameter", "PD - Drawing Layout Number"},
    {"GetParamDef_DrawingLayoutCodeBuiltInParameter", "PD - Drawing Layout Code"},
    {"GetParamDef_DrawingLayoutNameBuiltInParameter", "PD - Drawing Layout Name"},
    {"GetParamDef_ViewportCodeBuiltInParameter", "PD - Viewport Code"},
    {"GetParamDef_ViewportTitleVisibleBuiltInParameter", "PD - Viewport Title Visible"},
    {"GetParamDef_ViewportViewNameBuiltInParameter", "PD - Viewport View Name"},
};

using DefinitionGetter = const kest::IParameterDefinition* (*)();

// RTLD_NOLOAD maps nothing: it answers a handle only if the library is already resident. Such a
// handle still adds a reference, so it is closed at once; otherwise the check itself would keep
// the library mapped.
bool IsMapped() {
    void* handle = dlopen(kModulePath, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// The module library, opened for the life of the object.
class LoadedModule {
public:
    // dlopen runs the module's static initializers before it returns, so whatever the module
    // registers is in place once this object exists. RTLD_NOW makes an unresolved symbol fail here
    // rather than at a later call, and RTLD_LOCAL keeps the module's symbols out of the global
    // lookup scope.
    LoadedModule() : m_handle(dlopen(kModulePath, RTLD_NOW | RTLD_LOCAL)) {}
    ~LoadedModule() { Unload(); }
    // A copy would hold the same handle and close it a second time.
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    bool IsLoaded() const { return m_handle != nullptr; }
    // dlerror reports the latest dl failure and clears it, so read this once, directly after a
    // failed load.
    const char* Error() const { return m_handle ? "" : dlerror(); }

    // The exported definition function `name` (a C++ function without arguments).
    DefinitionGetter Definition(const char* name) const {
        // dlsym needs the mangled name: "_Z", the length of the name, the name, then "v" for an
        // empty parameter list. GetParamDef_ViewportCodeBuiltInParameter has 40 characters and
        // becomes _Z40GetParamDef_ViewportCodeBuiltInParameterv. The scheme fits only functions
        // outside a namespace; the return type is not part of the symbol.
        const std::string symbol = "_Z" + std::to_string(std::strlen(name)) + name + "v";
        // Null means either that the library is closed or that the symbol is not exported. A
        // pointer found here is valid only until Unload.
        return m_handle ? reinterpret_cast<DefinitionGetter>(dlsym(m_handle, symbol.c_str())) : nullptr;
    }

    // Clearing the handle makes a second call harmless, so a test may unload early and still let
    // the destructor run.
    void Unload() {
        if (m_handle) dlclose(m_handle);
        m_handle = nullptr;
    }

private:
    void* m_handle;
};

// Searches the host's registry, not the module, so it also works after the module is closed. The
// first definition with that uid name wins, and null means there is none.
const kest::IParameterDefinition* HostDefinition(const char* uidName) {
    for (const kest::IParameterDefinition* d : kest::BuiltInParameterDefinitions::Get()->GetAll())
        if (d->GetUid().GetName() == uidName) return d;
    return nullptr;
}

// A creation factory that refuses every request. Its parameters have to follow the signature
// SetCreationFactory takes, although none of them is read.
kest::OwnerPtr<kest::IParameterDefinition> RefuseDefinition(const kest::UniIdentity&, const std::wstring&,
                                                            const std::wstring&, const std::wstring&,
                                                            kest::ParameterStorageType, kest::ParameterUnitType,
                                                            kest::ParameterDisplayType) {
    return nullptr;
}

class ModuleLoading : public ::testing::Test {
protected:
    // If the library were still mapped, dlopen would only add a reference and skip the static
    // initializers. The test would then look at registrations left by an earlier load.
    void SetUp() override { ASSERT_FALSE(IsMapped()) << "the module must not be loaded before the test"; }
    // The factory, the translator and its tables belong to the process and outlive the test, so
    // they are reset here, even after a failed assertion. A null factory brings back the host's
    // own way of making definitions.
    void TearDown() override {
        kest::IParameterDefinition::SetCreationFactory(nullptr);
        kest::TranslatorManager::Get()->SetRecording(false);
        kest::TranslatorManager::Get()->ClearRequests();
        kest::TranslatorManager::Get()->UnloadTable("QimDrawingLayout");
    }

    // As a fixture member it exists before the test body loads the module, so warnings raised
    // during static initialization are caught too.
    qimtest::WarningRecorder m_warnings;
};

TEST_F(ModuleLoading, RegistersInOrderAndUnloadingWithdrawsTheDebugMode) {
    // Recording has to start before the load, because the module translates its texts while its
    // static initializers run.
    kest::TranslatorManager::Get()->SetRecording(true);
    LoadedModule module;
    ASSERT_TRUE(module.IsLoaded()) << module.Error();
    EXPECT_TRUE(m_warnings.All().empty());

    // Each class's layout changes came before its schema, which therefore
    // writes the last version: 2 for the title, 3 for the title type.
    struct Layout {
        const char* classId;
        std::vector<int> versions;
    };
    // GetSchemaByText takes the class id as text, while the changes are looked up with the ClassId
    // that the schema reports. For the title type the changes must read 2, 3 and the schema must
    // stand at 3, the last of them.
    for (const Layout& layout : {Layout{kTitleClassId, {2}}, Layout{kTitleTypeClassId, {2, 3}}}) {
        SCOPED_TRACE(layout.classId);
        const kest::NdbClassSchema* schema =
            kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetSchemaByText(layout.classId);
        ASSERT_NE(schema, nullptr);
        EXPECT_EQ(schema->GetModuleName(), "QimDrawingLayout");
        EXPECT_EQ(schema->GetLayoutVersion(), layout.versions.back());
        std::vector<int> versions;
        for (const auto* change : kest::NdbUpgradeManager::GetInstance()->GetChanges(schema->GetClassId()))
            versions.push_back(change->GetVersion());
        EXPECT_EQ(versions, layout.versions);
    }

    // The title under the generic element, the title type under the generic type.
    kest::IImplementationUidTreeManager* tree = kest::IImplementationUidTreeManager::Get();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->GetParent(TitleImplementation()).HasSameGUID(kest::IGenericElement::GetImplementationUid()));
    EXPECT_TRUE(tree->GetParent(TitleTypeImplementation()).HasSameGUID(kest::IGenericType::GetImplementationUid()));

    const kest::DebugMode* mode = kest::DebugModes::Get()->Find(kDebugModeName);
    ASSERT_NE(mode, nullptr);
    EXPECT_EQ(mode->GetTitle(), L"关闭视口根据不可裁剪对象自动调整大小");
    EXPECT_EQ(static_cast<int>(mode->GetGroup()), 12);
    EXPECT_EQ(mode->GetDescription(), L"开启此mode,视口范围将不会自动调整大小");
    EXPECT_FALSE(mode->IsOn());

    // The thirteen exported functions, in registration order, each translated
    // description first, then group, then name.
    std::vector<std::wstring> expectedRequests;
    // The whole registry is compared, not just its tail, so this test needs a host that holds no
    // definitions besides the module's thirteen.
    std::vector<std::string> registered;
    for (const auto* d : kest::BuiltInParameterDefinitions::Get()->GetAll())
        registered.push_back(d->GetUid().GetName());
    std::vector<std::string> expectedOrder;
    for (const auto& f : kDefinitionFunctions) {
        expectedOrder.push_back(f.UidName);
        DefinitionGetter getter = module.Definition(f.Symbol);
        ASSERT_NE(getter, nullptr) << f.Symbol << " is not exported";
        // Recording is still on here. A getter that built its definition anew would add requests
        // to those of the load and break the comparison below.
        const kest::IParameterDefinition* definition = getter();
        ASSERT_NE(definition, nullptr) << f.Symbol;
        EXPECT_EQ(definition->GetUid().GetName(), f.UidName);
        // The expected requests are taken from the finished definitions. That works only while no
        // translation table is loaded for the module, since the texts then equal the source texts
        // that were requested.
        expectedRequests.insert(expectedRequests.end(),
                                {definition->GetDescription(), definition->GetGroupName(), definition->GetName()});
    }
    EXPECT_EQ(registered, expectedOrder);
    std::vector<std::wstring> requests;
    for (const auto& r : kest::TranslatorManager::Get()->GetRequests()) {
        EXPECT_EQ(r.Module, "QimDrawingLayout");
        requests.push_back(r.Text);
    }
    // Thirteen definitions with three texts each make 39 requests, and their order counts.
    EXPECT_EQ(requests, expectedRequests);

    // The document upgraders with the predecessors that order them: the two
    // text-style upgrades after the type data upgrade, v4 after v3.
    struct Upgrader {
        const char* id;
        std::wstring name;
        std::vector<const char*> predecessors;
    };
    const char* const typeData = "{6AAB9864-05FC-40F3-8DF8-2AC74D825A8C}";
    const char* const textStyles = "{40430573-5BF4-4A6B-B8D8-645340711F6E}";
    const Upgrader expectedUpgraders[] = {
        {"{7E5183C8-91CA-36D0-6FF1-41461F1054DD}", L"DrawingLayoutFrameImplementUid数据升级", {}},
        {typeData, L"视口标题类型数据升级v2", {}},
        {textStyles, L"视口标题文字样式升级v3", {typeData}},
        {"{00782601-3689-4907-ABF9-FE4442E84314}", L"视口标题文字样式升级v4", {textStyles}},
    };
    const auto& registeredUpgraders = kest::NdbDocUpgradeManager::GetInstance()->GetUpgraders();
    // The pointer arithmetic below would start before the array if fewer were registered, so this
    // has to stop the test.
    ASSERT_GE(registeredUpgraders.size(), std::size(expectedUpgraders));
    // The registry may already hold upgraders from elsewhere, so only the last four are examined.
    // With six registered, the comparison starts at index 2.
    const auto* loaded = registeredUpgraders.data() + (registeredUpgraders.size() - std::size(expectedUpgraders));
    for (const Upgrader& expected : expectedUpgraders) {
        SCOPED_TRACE(expected.id);
        // One dereference reaches the owning pointer in the registry, the second the upgrader
        // itself; the increment moves on to the next entry.
        const kest::NdbDocUpgrader& upgrader = **loaded++;
        EXPECT_EQ(upgrader.GetId(), kest::GuidUtils::FromString(expected.id));
        EXPECT_EQ(upgrader.GetName(), expected.name);
        std::vector<kest::Guid> predecessors;
        for (const char* p : expected.predecessors) predecessors.push_back(kest::GuidUtils::FromString(p));
        EXPECT_EQ(upgrader.GetPreIds(), predecessors);
    }

    // Taken as a number before the unload, so that the later comparison does not depend on the
    // live list.
    const size_t upgraders = registeredUpgraders.size();
    // From here on the getters found through Definition point into unmapped code, and the mode
    // found above must not be used either.
    module.Unload();
    EXPECT_EQ(kest::DebugModes::Get()->Find(kDebugModeName), nullptr);
    EXPECT_FALSE(IsMapped()) << "something keeps the library loaded after dlclose";
    // Closed without the host's module loader, the host keeps schemas, layout changes,
    // implementations, upgraders and its copies of the definitions (the loader
    // withdraws them: ModuleLoaderTest.cpp).
    EXPECT_NE(kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetSchemaByText(kTitleTypeClassId), nullptr);
    EXPECT_TRUE(tree->IsDerivedFrom(TitleTypeImplementation(), kest::IGenericType::GetImplementationUid()));
    EXPECT_NE(HostDefinition("PD - Viewport Title Style"), nullptr);
    EXPECT_EQ(kest::NdbDocUpgradeManager::GetInstance()->GetUpgraders().size(), upgraders);
    // These are the changes to versions 2 and 3 checked above.
    EXPECT_EQ(kest::NdbUpgradeManager::GetInstance()->GetChanges(kest::ClassId(kTitleTypeClassId)).size(), 2u);
}

// Puts the application's manager back, whatever the test installed.
class ManagerRestorer {
public:
    // Install hands back the manager it replaces, and this object owns that one until its
    // destructor reinstalls it. Declare it before any LoadedModule, so that the module is closed
    // first and the original manager returns last.
    explicit ManagerRestorer(kest::OwnerPtr<kest::IImplementationUidTreeManager> replacement)
        : m_original(kest::IImplementationUidTreeManager::Install(std::move(replacement))) {}
    ~ManagerRestorer() { kest::IImplementationUidTreeManager::Install(std::move(m_original)); }

private:
    kest::OwnerPtr<kest::IImplementationUidTreeManager> m_original;
};

TEST_F(ModuleLoading, WithoutImplementationTreeManagerEachImplementationWarnsOnce) {
    // Count the implementation registrations with a fresh manager first.
    ManagerRestorer restorer(kest::IImplementationUidTreeManager::Create());
    {
        // The inner scope closes the library, so that the next load runs the static initializers
        // again. The registrations stay with the host's manager.
        LoadedModule module;
        ASSERT_TRUE(module.IsLoaded()) << module.Error();
    }
    // The frame, the title, then the title type.
    const auto registrations = kest::IImplementationUidTreeManager::Get()->GetRegistrations();
    ASSERT_EQ(registrations.size(), 3u);
    EXPECT_TRUE(registrations[0].Child.HasSameGUID(FrameImplementation()));
    EXPECT_TRUE(registrations[0].Parent.HasSameGUID(kest::IInstance::GetImplementationUid()));
    EXPECT_TRUE(registrations[1].Child.HasSameGUID(TitleImplementation()));
    EXPECT_TRUE(registrations[1].Parent.HasSameGUID(kest::IGenericElement::GetImplementationUid()));
    EXPECT_TRUE(registrations[2].Child.HasSameGUID(TitleTypeImplementation()));
    EXPECT_TRUE(registrations[2].Parent.HasSameGUID(kest::IGenericType::GetImplementationUid()));
    const size_t implementations = registrations.size();

    // Leaves the host without a manager. The one that counted is kept alive here until the test
    // ends, and the restorer then puts the original back.
    auto counting = kest::IImplementationUidTreeManager::Install(nullptr);
    {
        LoadedModule module;
        ASSERT_TRUE(module.IsLoaded()) << module.Error();
        // Three registrations without a manager give three warnings. The total on the next line is
        // also three, so nothing else in the load complained.
        EXPECT_EQ(m_warnings.Count(kNoManagerWarning), static_cast<int>(implementations));
        EXPECT_EQ(m_warnings.All().size(), implementations);
        // A missing manager must not cut the load short: the debug mode is still registered.
        EXPECT_NE(kest::DebugModes::Get()->Find(kDebugModeName), nullptr);
        for (const auto& f : kDefinitionFunctions) EXPECT_NE(HostDefinition(f.UidName), nullptr) << f.UidName;
    }
    EXPECT_FALSE(IsMapped());
}

TEST_F(ModuleLoading, TextsComeFromTheModulesTranslationTable) {
    // The table must be in place before the load, because the definitions keep the texts
    // translated at that time. Two entries cover three texts, as the name and the description
    // share one source text.
    kest::TranslatorManager::Get()->LoadTable("QimDrawingLayout",
                                              {{L"标题样式", L"Title style"}, {L"标题表现", L"Display"}});
    // A decoy: it translates a text the module uses, but under another module name, so the drawing
    // layout number must keep its source text.
    kest::TranslatorManager::Get()->LoadTable("Other", {{L"图号", L"Number"}});
    LoadedModule module;
    ASSERT_TRUE(module.IsLoaded()) << module.Error();
    DefinitionGetter getStyle = module.Definition("GetParamDef_ViewportTitleStyleBuiltInParameter");
    ASSERT_NE(getStyle, nullptr);
    const kest::IParameterDefinition* style = getStyle();
    ASSERT_NE(style, nullptr);
    EXPECT_EQ(style->GetName(), L"Title style");
    EXPECT_EQ(style->GetGroupName(), L"Display");
    EXPECT_EQ(style->GetDescription(), L"Title style");
    // The host's own entry has to carry the translated text as well, not only the object inside
    // the module.
    EXPECT_EQ(HostDefinition("PD - Viewport Title Style")->GetName(), L"Title style");
    EXPECT_EQ(HostDefinition("PD - Drawing Layout Number")->GetName(), L"图号");
    // TearDown unloads only the module's table, so this one is removed here.
    kest::TranslatorManager::Get()->UnloadTable("Other");
}

TEST_F(ModuleLoading, DefinitionsThatCannotBeMadeWarnOnEveryCall) {
    // Earlier tests in the same process may have left definitions with the host, so the size is
    // compared with this count and not with zero.
    const size_t known = kest::BuiltInParameterDefinitions::Get()->GetAll().size();
    // Installed before the load, since the module asks for its definitions while it is being
    // loaded.
    kest::IParameterDefinition::SetCreationFactory(&RefuseDefinition);
    LoadedModule module;
    ASSERT_TRUE(module.IsLoaded()) << module.Error();
    // One warning for each of the thirteen definition functions, raised during the load.
    EXPECT_EQ(m_warnings.Count(L"IParameterDefinition为空"), 13);
    EXPECT_EQ(kest::BuiltInParameterDefinitions::Get()->GetAll().size(), known);

    // Not retried: the host makes definitions again, the definition stays null.
    kest::IParameterDefinition::SetCreationFactory(nullptr);
    DefinitionGetter getCode = module.Definition("GetParamDef_ViewportCodeBuiltInParameter");
    ASSERT_NE(getCode, nullptr);
    EXPECT_EQ(getCode(), nullptr);
    // The thirteen warnings of the load plus one for the call just made: a null definition is
    // reported again each time it is asked for.
    EXPECT_EQ(m_warnings.Count(L"IParameterDefinition为空"), 14);
    // The newest warning names the definition function that was called.
    EXPECT_EQ(m_warnings.All().back().Function, "GetParamDef_ViewportCodeBuiltInParameter");
}

// The sizes of the host's registries that loading fills.
struct RegistrySizes {
    size_t Schemas = 0;
    size_t TitleTypeChanges = 0;
    size_t Definitions = 0;
    size_t Implementations = 0;
    size_t DebugModes = 0;
    size_t DocUpgraders = 0;
    size_t Warnings = 0;
    // The defaulted comparison covers each field, so a registry added here is checked too,
    // provided Measure fills it.
    bool operator==(const RegistrySizes&) const = default;
};

// Needs an installed tree manager, which it uses without a null check. The warning count comes
// from the test's own recorder and not from the host.
RegistrySizes Measure(const qimtest::WarningRecorder& warnings) {
    RegistrySizes s;
    s.Schemas = kest::NdbClassSchemaLibraryOfCode::GetInstance()->GetSchemas().size();
    s.TitleTypeChanges = kest::NdbUpgradeManager::GetInstance()->GetChanges(kest::ClassId(kTitleTypeClassId)).size();
    s.Definitions = kest::BuiltInParameterDefinitions::Get()->GetAll().size();
    s.Implementations = kest::IImplementationUidTreeManager::Get()->GetRegistrations().size();
    s.DebugModes = kest::DebugModes::Get()->GetAll().size();
    s.DocUpgraders = kest::NdbDocUpgradeManager::GetInstance()->GetUpgraders().size();
    s.Warnings = warnings.All().size();
    return s;
}

TEST_F(ModuleLoading, LoadingAgainAndAgainLeavesNothingBehind) {
    const size_t modesBefore = kest::DebugModes::Get()->GetAll().size();
    {
        LoadedModule module;
        ASSERT_TRUE(module.IsLoaded()) << module.Error();
        EXPECT_EQ(kest::DebugModes::Get()->GetAll().size(), modesBefore + 1);
    }
    // The baseline is taken after one full load and unload, because the host keeps schemas,
    // changes and definitions once the library is closed. Only the debug modes must be back at
    // their count from before.
    const RegistrySizes afterFirst = Measure(m_warnings);
    EXPECT_EQ(afterFirst.DebugModes, modesBefore);
    // Registering again has to replace or skip what is there. If each load added its changes anew,
    // the title type would go from 2 to 12 after five rounds.
    for (int round = 0; round < 5; ++round) {
        LoadedModule module;
        ASSERT_TRUE(module.IsLoaded()) << module.Error();
        // Closed explicitly, because the destructor would run only after the measurement at the
        // end of the round.
        module.Unload();
        ASSERT_FALSE(IsMapped()) << "round " << round;
        EXPECT_EQ(Measure(m_warnings), afterFirst) << "round " << round;
    }
}

}  // namespace
