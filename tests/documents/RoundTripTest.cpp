#include <gtest/gtest.h>

#include "DocumentFileFixture.h"
#include "QimViewportTitleType.h"
#include "StoredProbe.h"
#include "kest/GenericElement.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace {

using qim::ViewportTitleStyle;
using qim::ViewportTitleType;
using qimtest::ProbePosition;
using qimtest::StoredProbe;

class RoundTrip : public qimtest::DocumentFileTest {
protected:
    // A generic element holding a probe with none of its defaults.
    StoredProbe* AddProbe(const std::wstring& name) {
        auto* element = kest::IGenericElement::Create(m_document.get(), name, qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
        auto probe = kest::OwnerPtr<StoredProbe>(static_cast<StoredProbe*>(StoredProbe::CreateNdbObject().release()));
        StoredProbe* raw = probe.get();
        element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(probe)));
        return raw;
    }

    static ViewportTitleType* TypeOf(kest::IDocument* document, const kest::ElementId& id) {
        return const_cast<ViewportTitleType*>(kest::ObjectCast<ViewportTitleType>(ViewportTitleType::GetTitleType(document, id)));
    }
    static StoredProbe* ProbeOf(kest::IDocument* document, const kest::ElementId& id) {
        auto* element = kest::ObjectCast<kest::IGenericElement>(document->GetElement(id));
        return element ? kest::ObjectCast<StoredProbe>(element->GetExternalObject()) : nullptr;
    }
};

TEST_F(RoundTrip, EveryPropertyTypeComesBackThroughTheTitleTypeAndAProbe) {
    ViewportTitleType* type = kest::ObjectCast<ViewportTitleType>(qim::IViewportTitleType::Create(m_document.get(), L"详图标题类型"));
    ASSERT_NE(type, nullptr);
    type->SetStyleType(ViewportTitleStyle::Style3);
    type->SetIndexCharSize(4.25);
    type->SetDistanceBetweenNameLine(-0.5);
    type->SetDistanceBetweenLineLine(1e-300);
    type->SetDistanceBetweenNameRatio(12345.678);

    StoredProbe* probe = AddProbe(L"视口标题");
    const kest::UniIdentity uid(kest::GuidUtils::FromString("{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}"), "探针 uid");
    probe->SetWidth(2.75);
    probe->SetFlag(false);
    probe->SetPosition(ProbePosition::Right);
    probe->SetPoint({1.5, -2.25, 3e10});
    probe->SetBox(kest::Box3d({-1, -2, -3}, {4, 5, 6}));
    probe->SetTarget(type->GetElementId());
    probe->SetLabel(L"一层平面图 1:100 ✓");
    probe->SetUid(uid);
    probe->SetDocumentLink(m_document.get());
    kest::IElement* probeElement = probe->GetOwnerElement();
    probeElement->GetBasicInformation()->SetTypeId(type->GetElementId());
    probeElement->SetHostElementId(type->GetElementId());
    const kest::ElementId typeId = type->GetElementId(), probeId = probeElement->GetElementId();

    const std::string path = Path("all.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    kest::IDocument* document = opened.Document.get();

    ViewportTitleType* readType = TypeOf(document, typeId);
    ASSERT_NE(readType, nullptr);
    EXPECT_EQ(readType->GetStyleType(), ViewportTitleStyle::Style3);
    EXPECT_EQ(readType->GetIndexCharSize(), 4.25);
    EXPECT_EQ(readType->GetDistanceBetweenNameLine(), -0.5);
    EXPECT_EQ(readType->GetDistanceBetweenLineLine(), 1e-300);
    EXPECT_EQ(readType->GetDistanceBetweenNameRatio(), 12345.678);
    EXPECT_EQ(readType->GetOwnerElement(), document->GetElement(typeId));
    EXPECT_EQ(readType->GetName(), L"详图标题类型");
    EXPECT_EQ(readType->GetCategoryUid(), qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE_TYPE);
    EXPECT_EQ(document->GetElement(typeId)->GetBasicInformation()->GetImplementationUid(), ViewportTitleType::GetImplementationUid());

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
    EXPECT_EQ(readElement->GetBasicInformation()->GetCategoryUid(), qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
    EXPECT_EQ(readElement->GetBasicInformation()->GetTypeId(), typeId);
    EXPECT_EQ(readElement->GetHostElementId(), typeId);
    EXPECT_TRUE(document->GetChangedElementIds().empty());
    EXPECT_TRUE(Warnings().empty());

    // The stored form is plain rows: the class id, the properties in schema order.
    EXPECT_EQ(Rows(path, "SELECT class_id, class_name, version FROM object WHERE slot = 'ExternalData:QvEntityExternalDataId'"),
              std::vector<std::string>{"52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1|ViewportTitleType|3"});
    EXPECT_EQ(Rows(path, "SELECT name, type, quote(value) FROM property WHERE element_id = " + std::to_string(typeId.AsInt64()) + " ORDER BY ord"),
              (std::vector<std::string>{"pOwnerElement|kest::IElement*|NULL", "StyleType|ViewportTitleStyle|2",
                                        "IndexCharSize|double|4.25", "DistanceBetweenNameLine|double|-0.5",
                                        "DistanceBetweenLineLine|double|1.0e-300",
                                        "DistanceBetweenNameRatio|double|12345.678"}));
}

TEST_F(RoundTrip, ElementsKeepTheirOrderAndIdsAreNotHandedOutAgain) {
    std::vector<kest::ElementId> ids;
    for (const wchar_t* name : {L"甲", L"乙", L"丙", L"丁"})
        ids.push_back(qim::IViewportTitleType::Create(m_document.get(), name)->GetElementId());
    m_document->DeleteElement(ids.back());
    const std::string path = Path("order.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);

    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    std::vector<std::wstring> names;
    for (kest::IElement* e : opened.Document->GetElementsByCategory(qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE_TYPE))
        names.push_back(e->GetBasicInformation()->GetName());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"甲", L"乙", L"丙"}));
    EXPECT_EQ(opened.Document->GetName(), L"test");
    EXPECT_GT(opened.Document->AllocateElementId(), ids.back());
}

// Every public setter writes through the change notifications, so that an
// incremental save picks the change up.
TEST_F(RoundTrip, EveryPublicSetterOfTheTitleTypePersists) {
    struct Case {
        const char* name;
        void (*set)(ViewportTitleType&);
        bool (*check)(ViewportTitleType&);
    };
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
        kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"setters");
        const kest::ElementId id = qim::IViewportTitleType::Create(document.get(), L"类型")->GetElementId();
        ASSERT_TRUE(Save(document.get(), path).Succeeded);
        c.set(*TypeOf(document.get(), id));
        kest::DocumentFileResult saved = Save(document.get(), path);
        ASSERT_TRUE(saved.Succeeded);
        EXPECT_TRUE(saved.Report.Incremental);
        EXPECT_EQ(saved.Report.ElementsWritten, 1);
        kest::DocumentFileResult opened = Open(path);
        ASSERT_TRUE(opened.Succeeded);
        EXPECT_TRUE(c.check(*TypeOf(opened.Document.get(), id)));
    }
}

}  // namespace
