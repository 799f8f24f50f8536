/*
 * Saves documents to SQLite files, opens them again as second documents and compares the two.
 * Elements are found again by their ElementId, because pointers into the first document say
 * nothing about the second. Some tests also query the file with SQL, or edit its rows before
 * opening it, so the stored form is checked apart from the reading code. The setter tests save
 * twice to one path: the first save creates the file, and the second has to be incremental and
 * write a single element.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>

#include "DocumentFileFixture.h"
#include "QimViewportTitleType.h"
#include "SheetFixture.h"
#include "StoredProbe.h"
#include "kest/GenericElement.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace {

// The first column of the first row as the double SQLite holds.
double StoredDouble(const std::string& path, const std::string& sql) {
    // The three SQLite calls are chained so that the first failure skips the rest and still
    // reaches the cleanup below. A failure, an empty result and a stored NULL all come back as
    // 0.0, so this helper proves something only when the expected value is not zero.
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    double value = 0.0;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
        sqlite3_step(statement) == SQLITE_ROW)
        value = sqlite3_column_double(statement, 0);
    // Finalizing comes first, because sqlite3_close refuses a connection that still has a live
    // statement. Both calls accept null, which covers an open or prepare that failed; a failed
    // open can still leave a handle that needs closing.
    sqlite3_finalize(statement);
    sqlite3_close(db);
    return value;
}

using qim::ViewportTitleStyle;
using qim::ViewportTitleType;
using qimtest::ProbePosition;
using qimtest::StoredProbe;

// The lookups are static and take the document as an argument, so the same code finds an object in
// m_document and in a reopened file.
class RoundTrip : public qimtest::DocumentFileTest {
protected:
    // A generic element holding a probe with none of its defaults.
    StoredProbe* AddProbe(const std::wstring& name) {
        auto* element = kest::IGenericElement::Create(m_document.get(), name,
                                                      qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
        // The new object is released from its general owner and taken at once by a StoredProbe
        // owner, so exactly one owner holds it throughout.
        auto probe = kest::OwnerPtr<StoredProbe>(static_cast<StoredProbe*>(StoredProbe::CreateNdbObject().release()));
        // Taken before the move below, which empties probe. From then on the element owns the
        // object, and the raw pointer is good for as long as the element holds it.
        StoredProbe* raw = probe.get();
        element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(probe)));
        return raw;
    }

    static ViewportTitleType* TypeOf(kest::IDocument* document, const kest::ElementId& id) {
        // The const is cast away because tests use the result for writing through the setters as
        // well as for reading.
        return const_cast<ViewportTitleType*>(
            kest::ObjectCast<ViewportTitleType>(ViewportTitleType::GetTitleType(document, id)));
    }
    static StoredProbe* ProbeOf(kest::IDocument* document, const kest::ElementId& id) {
        auto* element = kest::ObjectCast<kest::IGenericElement>(document->GetElement(id));
        // An element that is no generic element gives null, which the caller has to check before
        // using the result.
        return element ? kest::ObjectCast<StoredProbe>(element->GetExternalObject()) : nullptr;
    }
};

TEST_F(RoundTrip, EveryPropertyTypeComesBackThroughTheTitleTypeAndAProbe) {
    // The title type and the probe share the work: the type brings an enumeration and doubles, the
    // probe adds a bool, a point, a box, an element id, text, a uid and a document pointer.
    ViewportTitleType* type =
        kest::ObjectCast<ViewportTitleType>(qim::IViewportTitleType::Create(m_document.get(), L"详图标题类型"));
    ASSERT_NE(type, nullptr);
    type->SetStyleType(ViewportTitleStyle::Style3);
    // The four doubles all differ, so a value read into its neighbour's property fails the
    // comparison. They also cover a negative number, one with a very small exponent and one with
    // no exact binary form.
    type->SetIndexCharSize(4.25);
    type->SetDistanceBetweenNameLine(-0.5);
    type->SetDistanceBetweenLineLine(1e-300);
    type->SetDistanceBetweenNameRatio(12345.678);

    StoredProbe* probe = AddProbe(L"视口标题");
    // The uid carries text outside ASCII beside its GUID, so both halves go through the file's
    // text encoding.
    const kest::UniIdentity uid(kest::GuidUtils::FromString("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), "探针 uid");
    probe->SetWidth(2.75);
    probe->SetFlag(false);
    probe->SetPosition(ProbePosition::Right);
    probe->SetPoint({1.5, -2.25, 3e10});
    probe->SetBox(kest::Box3d({-1, -2, -3}, {4, 5, 6}));
    // The type's id is stored in three places: here as a property of the probe, below as the
    // element's type id and as its host element id. Each of them has its own check after reading.
    probe->SetTarget(type->GetElementId());
    probe->SetLabel(L"一层平面图 1:100 ✓");
    probe->SetUid(uid);
    // Points at the document being saved, so the check after reading can tell a link set to the
    // opened document from one that kept the old address.
    probe->SetDocumentLink(m_document.get());
    kest::IElement* probeElement = probe->GetOwnerElement();
    probeElement->GetBasicInformation()->SetTypeId(type->GetElementId());
    probeElement->SetHostElementId(type->GetElementId());
    // Ids are copied out now because they are the keys by which both reopened documents are
    // searched.
    const kest::ElementId typeId = type->GetElementId(), probeId = probeElement->GetElementId();

    // Read back from the file as saved, and from the same rows in version 1.
    const std::string path = Path("all.qimdoc"), version1 = Path("all-v1.qimdoc");
    // Both files are written from the same unchanged document, so a single set of expectations
    // serves the two layouts.
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    ASSERT_TRUE(SaveVersion1(m_document.get(), version1).Succeeded);
    for (const std::string& file : {path, version1}) {
        // Puts the file's path into each failure message of this pass, which tells the two layouts
        // apart.
        SCOPED_TRACE(file);
        kest::DocumentFileResult opened = Open(file);
        ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        // Borrowed from opened, which owns the document; the pointers read from it below end with
        // this pass of the loop.
        kest::IDocument* document = opened.Document.get();

        ViewportTitleType* readType = TypeOf(document, typeId);
        ASSERT_NE(readType, nullptr);
        // The doubles are compared for equality with no tolerance: a value that went through text
        // and came back one unit in the last place off is a failure.
        EXPECT_EQ(readType->GetStyleType(), ViewportTitleStyle::Style3);
        EXPECT_EQ(readType->GetIndexCharSize(), 4.25);
        EXPECT_EQ(readType->GetDistanceBetweenNameLine(), -0.5);
        EXPECT_EQ(readType->GetDistanceBetweenLineLine(), 1e-300);
        EXPECT_EQ(readType->GetDistanceBetweenNameRatio(), 12345.678);
        EXPECT_EQ(readType->GetOwnerElement(), document->GetElement(typeId));
        EXPECT_EQ(readType->GetName(), L"详图标题类型");
        EXPECT_EQ(readType->GetCategoryUid(), qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE_TYPE);
        EXPECT_EQ(document->GetElement(typeId)->GetBasicInformation()->GetImplementationUid(),
                  ViewportTitleType::GetImplementationUid());

        // Finding a StoredProbe at all shows that the reader built the object from its stored
        // class, since ObjectCast gives null for another type.
        StoredProbe* readProbe = ProbeOf(document, probeId);
        ASSERT_NE(readProbe, nullptr);
        EXPECT_EQ(readProbe->GetWidth(), 2.75);
        EXPECT_FALSE(readProbe->GetFlag());
        EXPECT_EQ(readProbe->GetPosition(), ProbePosition::Right);
        EXPECT_EQ(readProbe->GetPoint(), kest::Vector3d(1.5, -2.25, 3e10));
        EXPECT_EQ(readProbe->GetBox(), kest::Box3d({-1, -2, -3}, {4, 5, 6}));
        EXPECT_EQ(readProbe->GetTarget(), typeId);
        EXPECT_EQ(readProbe->GetLabel(), L"一层平面图 1:100 ✓");
        EXPECT_EQ(readProbe->GetUid(), uid);
        // Raw pointers are never stored: the owner is the element now holding the
        // object, the document the one opened.
        EXPECT_EQ(readProbe->GetOwnerElement(), document->GetElement(probeId));
        EXPECT_EQ(readProbe->GetDocumentLink(), document);
        EXPECT_EQ(readProbe->GetHostElement__(), document->GetElement(probeId));

        const kest::IElement* readElement = document->GetElement(probeId);
        EXPECT_EQ(readElement->GetBasicInformation()->GetName(), L"视口标题");
        EXPECT_EQ(readElement->GetBasicInformation()->GetCategoryUid(),
                  qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
        EXPECT_EQ(readElement->GetBasicInformation()->GetTypeId(), typeId);
        EXPECT_EQ(readElement->GetHostElementId(), typeId);
        // Reading fills elements through many steps, yet a freshly opened document has to count as
        // unchanged. Pending ids here would make the next incremental save write elements nobody
        // touched.
        EXPECT_TRUE(document->GetChangedElementIds().empty());
        EXPECT_TRUE(Warnings().empty());
    }

    // The stored form is plain rows: the class id, the properties in schema order.
    EXPECT_EQ(
        Rows(path,
             "SELECT class_id, class_name, version FROM object WHERE slot = 'ExternalData:QvEntityExternalDataId'"),
        std::vector<std::string>{"52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1|ViewportTitleType|3"});
    // Version 2 stores the names once per layout and the values as one JSON row.
    EXPECT_EQ(Rows(path,
                   "SELECT l.names, l.types, o.data FROM main.object o JOIN main.layout l ON l.id = o.layout "
                   "WHERE o.slot = 'ExternalData:QvEntityExternalDataId'"),
              std::vector<std::string>{
                  "[\"pOwnerElement\",\"StyleType\",\"IndexCharSize\",\"DistanceBetweenNameLine\","
                  "\"DistanceBetweenLineLine\",\"DistanceBetweenNameRatio\"]|[\"kest::IElement*\","
                  "\"ViewportTitleStyle\",\"double\",\"double\",\"double\",\"double\"]|[null,2,4.25,-0.5,1e-300,"
                  "12345.678]"});
    // 1e-300 is compared as the stored value: SQLite's text for it depends on
    // the precision of long double (it differs under valgrind).
    const std::string typeRows = "FROM property WHERE element_id = " + std::to_string(typeId.AsInt64());
    // Each expected string is one row with its columns joined by a bar. quote() shows the owner
    // pointer as NULL and Style3 as the number 2, while the 1e-300 row shows typeof(), giving
    // "real". Ordering by ord makes the list follow the schema, so a reordered property fails
    // here.
    EXPECT_EQ(
        Rows(path, "SELECT name, type, iif(name = 'DistanceBetweenLineLine', typeof(value), quote(value)) " + typeRows +
                       " ORDER BY ord"),
        (std::vector<std::string>{"pOwnerElement|kest::IElement*|NULL", "StyleType|ViewportTitleStyle|2",
                                  "IndexCharSize|double|4.25", "DistanceBetweenNameLine|double|-0.5",
                                  "DistanceBetweenLineLine|double|real", "DistanceBetweenNameRatio|double|12345.678"}));
    // Version 2 keeps it in the object's JSON row.
    EXPECT_EQ(StoredDouble(path,
                           "SELECT json_extract(o.data, '$[' || j.key || ']') FROM object o JOIN layout l ON "
                           "l.id = o.layout, json_each(l.names) j WHERE j.value = 'DistanceBetweenLineLine' "
                           "AND o.element_id = " +
                               std::to_string(typeId.AsInt64())),
              1e-300);
}

// Covers two things a file must remember beyond the elements themselves: the order they were
// created in, and how far the ids had been handed out.
TEST_F(RoundTrip, ElementsKeepTheirOrderAndIdsAreNotHandedOutAgain) {
    std::vector<kest::ElementId> ids;
    for (const wchar_t* name : {L"甲", L"乙", L"丙", L"丁"})
        ids.push_back(qim::IViewportTitleType::Create(m_document.get(), name)->GetElementId());
    // The deleted element was the last one created, so its id is missing from the saved elements.
    // A next id worked out from the survivors could repeat it; the check at the end asks for an id
    // above it.
    m_document->DeleteElement(ids.back());
    const std::string path = Path("order.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);

    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    std::vector<std::wstring> names;
    for (kest::IElement* e :
         opened.Document->GetElementsByCategory(qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE_TYPE))
        names.push_back(e->GetBasicInformation()->GetName());
    // 丁 was deleted before the save and must stay away, while the other three keep the order of
    // their creation.
    EXPECT_EQ(names, (std::vector<std::wstring>{L"甲", L"乙", L"丙"}));
    EXPECT_EQ(opened.Document->GetName(), L"test");
    EXPECT_GT(opened.Document->AllocateElementId(), ids.back());
}

// Creation order is the stored sequence, whatever the ids: elements whose
// sequence runs against their ids (some out of order, some tied) come back
// in sequence order, ties by id, in both versions of the layout.
TEST_F(RoundTrip, ElementsComeBackInCreationOrderWhenIdsDisagree) {
    std::vector<kest::ElementId> ids;
    for (const wchar_t* name : {L"甲", L"乙", L"丙", L"丁", L"戊"})
        ids.push_back(qim::IViewportTitleType::Create(m_document.get(), name)->GetElementId());
    // The document does not change between the passes, so both layouts start from the same
    // sequence numbers and take the same edits.
    for (const bool version1 : {false, true}) {
        const std::string path = Path(version1 ? "order-v1.qimdoc" : "order-v2.qimdoc");
        ASSERT_TRUE((version1 ? SaveVersion1(m_document.get(), path) : Save(m_document.get(), path)).Succeeded);
        // 甲 last, 丙 first, 乙 and 戊 tied.
        const auto id = [&](size_t i) { return std::to_string(ids[i].AsInt64()); };
        // Worked through with sequence numbers 1 to 5 for 甲 to 戊: adding 10 gives 11 to 15, then 甲
        // becomes 1011, 丙 becomes 0 and 戊 takes 12 from 乙. Sorted, that is 丙 0, 乙 12, 戊 12, 丁 14,
        // 甲 1011, with the tie settled by the lower id. The shift by 10 comes first so that the 0
        // given to 丙 lies below the rest.
        Sql(path, "UPDATE element SET seq = seq + 10; UPDATE element SET seq = seq + 1000 WHERE id = " + id(0) +
                      "; UPDATE element SET seq = 0 WHERE id = " + id(2) +
                      "; UPDATE element SET seq = (SELECT seq FROM element WHERE id = " + id(1) +
                      ") WHERE id = " + id(4));
        kest::DocumentFileResult opened = Open(path);
        ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        std::vector<std::wstring> names, all;
        for (kest::IElement* e :
             opened.Document->GetElementsByCategory(qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE_TYPE))
            names.push_back(e->GetBasicInformation()->GetName());
        EXPECT_EQ(names, (std::vector<std::wstring>{L"丙", L"乙", L"戊", L"丁", L"甲"})) << path;
        // The whole document may hold other elements, so the list is narrowed to the five created
        // here. Both ways of listing elements must agree on the order.
        for (kest::IElement* e : opened.Document->GetAllElements())
            if (std::find(ids.begin(), ids.end(), e->GetElementId()) != ids.end())
                all.push_back(e->GetBasicInformation()->GetName());
        EXPECT_EQ(all, names) << path;
    }
}

// Reals come back bit for bit: short decimals (read by a fast path) and
// arbitrary doubles (read in full) alike.
TEST_F(RoundTrip, RealsComeBackBitForBit) {
    // The seed is fixed and the standard defines this generator's output exactly, so a failing
    // value turns up again on the next run.
    std::mt19937_64 random(20261223);
    // Chosen edges: decimals with no exact binary form, negative zero, a half just above 10^15,
    // the smallest subnormal 5e-324 and the largest finite double.
    std::vector<double> values = {0.1,
                                  0.3,
                                  2.675,
                                  -0.0,
                                  1e15 + 0.5,
                                  123456789.012345,
                                  999999999999999.9,
                                  0.000000000000001,
                                  5e-324,
                                  1.7976931348623157e308,
                                  1.0 / 3.0};
    // Adds 600 values, 40 for each count of decimals. The whole number stays below 10^15 and
    // therefore below 2^53, so its conversion to double is exact; with digits = 2, 12345 becomes
    // 123.45.
    for (int digits = 1; digits <= 15; ++digits)
        for (int i = 0; i < 40; ++i)
            values.push_back(static_cast<double>(static_cast<int64_t>(random() % 1000000000000000)) /
                             std::pow(10.0, digits));
    // The list holds 611 values by now and grows one at a time, so it stops at exactly 1200. It
    // has to be a multiple of four, because the loop below reads values[i + 3] without a bounds
    // check.
    while (values.size() % 4 != 0 || values.size() < 1200) {
        const uint64_t bits = random();
        double d;
        // Reading random bits as a double reaches the whole range of exponents, which scaled
        // random numbers would hardly do. memcpy does this without breaking the aliasing rules.
        std::memcpy(&d, &bits, sizeof d);
        // Infinities and NaNs are dropped, as JSON has no number for them.
        if (std::isfinite(d)) values.push_back(d);
    }
    std::vector<kest::ElementId> ids;
    // Four reals go into each title type, so 1200 values make 300 elements in a single file.
    for (size_t i = 0; i < values.size(); i += 4) {
        ViewportTitleType* type =
            TypeOf(m_document.get(),
                   qim::IViewportTitleType::Create(m_document.get(), L"类型" + std::to_wstring(i))->GetElementId());
        type->SetIndexCharSize(values[i]);
        type->SetDistanceBetweenNameLine(values[i + 1]);
        type->SetDistanceBetweenLineLine(values[i + 2]);
        type->SetDistanceBetweenNameRatio(values[i + 3]);
        ids.push_back(type->GetElementId());
    }
    const std::string path = Path("reals.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    // Compares bit patterns because == holds for -0.0 and 0.0 and would let a lost sign pass.
    const auto bits = [](double d) {
        uint64_t b;
        std::memcpy(&b, &d, sizeof b);
        return b;
    };
    // Element i holds the values from 4 * i on: the third, with i = 2, has values[8] to
    // values[11]. This must match the order in which the setters were called above.
    for (size_t i = 0; i < ids.size(); ++i) {
        const ViewportTitleType* type = TypeOf(opened.Document.get(), ids[i]);
        ASSERT_NE(type, nullptr);
        EXPECT_EQ(bits(type->GetIndexCharSize()), bits(values[4 * i])) << values[4 * i];
        EXPECT_EQ(bits(type->GetDistanceBetweenNameLine()), bits(values[4 * i + 1])) << values[4 * i + 1];
        EXPECT_EQ(bits(type->GetDistanceBetweenLineLine()), bits(values[4 * i + 2])) << values[4 * i + 2];
        EXPECT_EQ(bits(type->GetDistanceBetweenNameRatio()), bits(values[4 * i + 3])) << values[4 * i + 3];
    }
}

// Every public setter writes through the change notifications, so that an
// incremental save picks the change up.
TEST_F(RoundTrip, EveryPublicSetterOfTheTitleTypePersists) {
    // A setter paired with the check of its effect. Plain function pointers are enough because the
    // lambdas capture nothing.
    struct Case {
        const char* name;
        void (*set)(ViewportTitleType&);
        bool (*check)(ViewportTitleType&);
    };
    // The value set must differ from the one a new title type starts with, or a change that never
    // reached the file would still pass its check. A new setter needs its own row here.
    const Case cases[] = {
        {"SetStyleType", [](ViewportTitleType& t) { t.SetStyleType(ViewportTitleStyle::Style2); },
         [](ViewportTitleType& t) { return t.GetStyleType() == ViewportTitleStyle::Style2; }},
        {"SetIndexCharSize", [](ViewportTitleType& t) { t.SetIndexCharSize(9.5); },
         [](ViewportTitleType& t) { return t.GetIndexCharSize() == 9.5; }},
        {"SetDistanceBetweenNameLine", [](ViewportTitleType& t) { t.SetDistanceBetweenNameLine(9.5); },
         [](ViewportTitleType& t) { return t.GetDistanceBetweenNameLine() == 9.5; }},
        {"SetDistanceBetweenLineLine", [](ViewportTitleType& t) { t.SetDistanceBetweenLineLine(9.5); },
         [](ViewportTitleType& t) { return t.GetDistanceBetweenLineLine() == 9.5; }},
        {"SetDistanceBetweenNameRatio", [](ViewportTitleType& t) { t.SetDistanceBetweenNameRatio(9.5); },
         [](ViewportTitleType& t) { return t.GetDistanceBetweenNameRatio() == 9.5; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path(std::string(c.name) + ".qimdoc");
        // Each setter gets a fresh document and file, so the incremental save has one change to
        // find and cannot be helped by an earlier case.
        kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"setters");
        const kest::ElementId id = qim::IViewportTitleType::Create(document.get(), L"类型")->GetElementId();
        ASSERT_TRUE(Save(document.get(), path).Succeeded);
        // Runs after the first save on purpose: a change made before it would be written with the
        // whole document and prove nothing about notifications.
        c.set(*TypeOf(document.get(), id));
        kest::DocumentFileResult saved = Save(document.get(), path);
        ASSERT_TRUE(saved.Succeeded);
        // An incremental save with one element written shows both sides: the setter reported its
        // change, and no other element was rewritten along with it.
        EXPECT_TRUE(saved.Report.Incremental);
        EXPECT_EQ(saved.Report.ElementsWritten, 1);
        // The check runs on a document read from the file, since the one in memory would hold the
        // new value whether or not it was saved.
        kest::DocumentFileResult opened = Open(path);
        ASSERT_TRUE(opened.Succeeded);
        EXPECT_TRUE(c.check(*TypeOf(opened.Document.get(), id)));
    }
}

// Adds nothing to the sheet fixture but gives the title's tests a suite name of their own.
class TitleRoundTrip : public qimtest::SheetFileTest {};

// The same for the title: each setter's change reaches the file in an
// incremental save of the title's element alone.
TEST_F(TitleRoundTrip, EveryPublicSetterOfTheTitlePersists) {
    using qim::ViewportTitle;
    struct Case {
        const char* name;
        void (*set)(ViewportTitle&);
        bool (*check)(ViewportTitle&);
    };
    // The ids 4711 to 4714 are plain numbers to carry: the checks compare them and never look up
    // an element. Each check runs right after its own setter, so a later row may overwrite what an
    // earlier one set.
    const Case cases[] = {
        {"SetModelViewId", [](ViewportTitle& t) { t.SetModelViewId(kest::ElementId(4711)); },
         [](ViewportTitle& t) { return t.GetModelViewId() == kest::ElementId(4711); }},
        {"SetViewportElementId", [](ViewportTitle& t) { t.SetViewportElementId(kest::ElementId(4712)); },
         [](ViewportTitle& t) { return t.GetViewportElementId() == kest::ElementId(4712); }},
        {"SetOffsetFromViewportLeftDownPoint",
         [](ViewportTitle& t) {
             t.SetOffsetFromViewportLeftDownPoint({1, 2, 3});
         },
         [](ViewportTitle& t) { return t.GetOffsetFromViewportLeftDownPoint() == kest::Vector3d(1, 2, 3); }},
        {"SetBoundingBox",
         [](ViewportTitle& t) {
             t.SetBoundingBox(kest::Box3d::Create({1, 2, 0}, {30, 12, 0}));
         },
         [](ViewportTitle& t) {
             // The box also decides the insert point, expected at its lower corner: a box from (1,
             // 2, 0) to (30, 12, 0) gives (1, 2, 0).
             return t.GetBoundingBox().GetMaxPoint() == kest::Vector3d(30, 12, 0) &&
                    t.GetInsertPoint() == kest::Vector3d(1, 2, 0);
         }},
        {"SetName", [](ViewportTitle& t) { t.SetName(L"二层平面图"); },
         [](ViewportTitle& t) { return t.GetName() == L"二层平面图"; }},
        {"SetTopOffset", [](ViewportTitle& t) { t.SetTopOffset(7.5); },
         [](ViewportTitle& t) { return t.GetTopOffset() == 7.5; }},
        {"SetLeftOffset", [](ViewportTitle& t) { t.SetLeftOffset(-2.5); },
         [](ViewportTitle& t) { return t.GetLeftOffset() == -2.5; }},
        {"SetPositionType", [](ViewportTitle& t) { t.SetPositionType(qim::ViewportTitlePositionType::Left); },
         [](ViewportTitle& t) { return t.GetPositionType() == qim::ViewportTitlePositionType::Left; }},
        {"SetNameTextStyleId", [](ViewportTitle& t) { t.SetNameTextStyleId(kest::ElementId(4713)); },
         [](ViewportTitle& t) { return t.GetNameTextStyleId() == kest::ElementId(4713); }},
        {"SetRatioTextStyleId", [](ViewportTitle& t) { t.SetRatioTextStyleId(kest::ElementId(4714)); },
         [](ViewportTitle& t) { return t.GetRatioTextStyleId() == kest::ElementId(4714); }},
    };
    const std::string path = Path("title-setters.qimdoc");
    // The full save that creates the file. It belongs before the loop, so that the first setter
    // already meets an incremental save.
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    // Here one document goes through all the cases, so changes pile up and each save builds on the
    // file left by the one before. The count of one element therefore also shows that a save
    // clears the changes it has written.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.set(*Title());
        kest::DocumentFileResult saved = Save(m_document.get(), path);
        ASSERT_TRUE(saved.Succeeded) << kest::ToUtf8(saved.Error);
        EXPECT_TRUE(saved.Report.Incremental);
        EXPECT_EQ(saved.Report.ElementsWritten, 1);
        kest::DocumentFileResult opened = Open(path);
        ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        EXPECT_TRUE(c.check(*TitleOf(opened.Document.get(), m_titleId)));
    }
}

}  // namespace
