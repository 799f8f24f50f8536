/*
 * Drives document upgraders through real document files. Each registered upgrade function appends
 * its name and the document it received to one global list, and the tests compare that list, the
 * open report and the rows in the file with each other. Registration happens once for the suite,
 * while the list is emptied before each test, so a test sees only the runs its own opens cause.
 */
#include <gtest/gtest.h>

#include "DocumentFileFixture.h"
#include "kest/NdbUpgrade.h"

namespace {

// The defaulted comparison covers the pointer too, so an upgrader handed some other document fails
// the test even if its name is right.
struct UpgraderRun {
    std::wstring Name;
    void* Document;
    bool operator==(const UpgraderRun&) const = default;
};
std::vector<UpgraderRun> g_runs;

kest::Guid Id(const char* text) { return kest::GuidUtils::FromString(text); }
const char* const kFirst = "{D0C00000-0000-4000-8000-000000000001}";
const char* const kSecond = "{D0C00000-0000-4000-8000-000000000002}";
const char* const kThird = "{D0C00000-0000-4000-8000-000000000003}";
const char* const kAfterOld = "{D0C00000-0000-4000-8000-000000000004}";
const char* const kCycleA = "{D0C00000-0000-4000-8000-00000000000A}";
const char* const kCycleB = "{D0C00000-0000-4000-8000-00000000000B}";
const char* const kOrphan = "{D0C00000-0000-4000-8000-00000000000C}";
// Recorded as done by an earlier open of the document, no longer registered.
const char* const kOld = "{D0C00000-0000-4000-8000-0000000000FF}";

// Upgrade functions are plain functions; each slot records the name it was registered with.
const wchar_t* g_names[8] = {};
// A plain function cannot carry a captured name, so each slot number makes a separate function
// that looks its name up when it runs. Slots must be distinct and below 8, the size of g_names.
template <int Slot>
void RecordRun(void* document) {
    g_runs.push_back({g_names[Slot], document});
}

template <int Slot>
void Register(const char* id, const wchar_t* name, std::vector<const char*> pre) {
    g_names[Slot] = name;
    auto upgrader = kest::OwnerPtr<kest::NdbDocUpgrader>(new kest::NdbDocUpgrader(Id(id), name, &RecordRun<Slot>));
    // Predecessors go in before the move below, after which this pointer no longer owns the
    // upgrader.
    for (const char* p : pre) upgrader->AddPreId(Id(p));
    kest::NdbDocUpgradeManager::GetInstance()->AddDocUpgrader(std::move(upgrader));
}

class DocUpgraders : public qimtest::DocumentFileTest {
protected:
    static void SetUpTestSuite() {
        DocumentFileTest::SetUpTestSuite();
        // Registered against their order, so that only the predecessors order them.
        Register<0>(kThird, L"丙", {kSecond});
        Register<1>(kSecond, L"乙", {kFirst});
        Register<2>(kFirst, L"甲", {});
        Register<3>(kAfterOld, L"丁", {kOld});
        Register<4>(kCycleA, L"环甲", {kCycleB});
        Register<5>(kCycleB, L"环乙", {kCycleA});
        Register<6>(kOrphan, L"孤", {"{D0C00000-0000-4000-8000-0000000000EE}"});
    }
    void SetUp() override {
        DocumentFileTest::SetUp();
        // Must follow the base SetUp, which turns double opening back on; a second open in
        // read-ahead mode would add every run to g_runs twice.
        OpenOnce();
        g_runs.clear();
    }
    // Keeps the order of the input. Run names are matched whole, but problems are full sentences
    // that quote the name, hence the searches for a single character.
    static std::vector<std::wstring> OursOnly(const std::vector<std::wstring>& names) {
        std::vector<std::wstring> ours;
        for (const auto& n : names)
            if (n == L"甲" || n == L"乙" || n == L"丙" || n == L"丁" || n.find(L'环') != std::wstring::npos ||
                n.find(L'孤') != std::wstring::npos)
                ours.push_back(n);
        return ours;
    }
};

TEST_F(DocUpgraders, RunInPredecessorOrderOnceAcrossSaveAndReopen) {
    const std::string path = Path("old.qimdoc");
    CreateEmptyDocumentFile(path);
    Sql(path, std::string("INSERT INTO doc_upgrader VALUES('") + kOld + "', '旧升级')");

    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    // Converted to IDocument* before the type is dropped, since a void* compares by address and
    // another base of the same object may have a different one.
    void* document = static_cast<kest::IDocument*>(opened.Document.get());
    EXPECT_EQ(OursOnly(opened.Report.UpgradersRun), (std::vector<std::wstring>{L"甲", L"乙", L"丙", L"丁"}));
    EXPECT_EQ(g_runs,
              (std::vector<UpgraderRun>{{L"甲", document}, {L"乙", document}, {L"丙", document}, {L"丁", document}}));
    EXPECT_EQ(OursOnly(opened.Report.UpgraderProblems),
              (std::vector<std::wstring>{
                  L"\"环甲\" was not run: its predecessors form a cycle",
                  L"\"环乙\" was not run: its predecessors form a cycle",
                  L"\"孤\" was not run: its predecessor {D0C00000-0000-4000-8000-0000000000EE} is not registered"}));

    ASSERT_TRUE(Save(opened.Document.get(), path).Succeeded);
    // The cyclic upgrader is asked for but not expected: one that did not run is not recorded.
    // Names sort by their UTF-8 bytes, which puts U+4E19 before U+4E59, U+65E7 and U+7532.
    EXPECT_EQ(Rows(path, std::string("SELECT name FROM doc_upgrader WHERE id IN ('") + kFirst + "', '" + kSecond +
                             "', '" + kThird + "', '" + kOld + "', '" + kCycleA + "') ORDER BY name"),
              (std::vector<std::string>{"丙", "乙", "旧升级", "甲"}));
    g_runs.clear();
    kest::DocumentFileResult reopened = Open(path);
    ASSERT_TRUE(reopened.Succeeded);
    EXPECT_TRUE(OursOnly(reopened.Report.UpgradersRun).empty());
    EXPECT_TRUE(g_runs.empty());
}

TEST_F(DocUpgraders, ANewDocumentCountsEveryRegisteredUpgraderAsDone) {
    const std::string path = Path("new.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded);
    // Compared without OursOnly, so even the cyclic and orphaned upgraders must raise no problem
    // here.
    EXPECT_TRUE(opened.Report.UpgradersRun.empty());
    EXPECT_TRUE(opened.Report.UpgraderProblems.empty());
    EXPECT_TRUE(g_runs.empty());
}

}  // namespace
