/*
 * Checks the object that holds a title type's style, index size and three distances, and its tie
 * to a document element. Create makes the element, gives it a name, category and implementation
 * id, and attaches the object as external data; GetTitleType goes the other way, from an element
 * id to the object. Loose objects show which answers remain without an element. Schema and upgrade
 * tests cover the stored form, and the setter test ties a changed value to the data id it marks.
 */
#include <gtest/gtest.h>

#include "QimViewportTitleType.h"
#include "QimViewportTitleTypeUpgrade.h"
#include "TestSupport.h"
#include "kest/ElementParentReporter.h"
#include "kest/GenericElement.h"
#include "kest/NdbValue.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace {

using qim::ViewportTitleStyle;
using qim::ViewportTitleType;
using C = qim::BuiltInCategoryUniIdentities;

class TitleType : public qimtest::DocumentTest {
protected:
    ViewportTitleType* CreateType(const std::wstring& name = L"标题类型") {
        // Create returns the interface; the cast gives the class behind it, whose regeneration ids
        // the tests use.
        return kest::ObjectCast<ViewportTitleType>(qim::IViewportTitleType::Create(m_document.get(), name));
    }
};

// The owner has to be null too, so the check suits loose objects and not one from CreateType.
void ExpectDefaults(ViewportTitleType& type) {
    EXPECT_EQ(type.GetStyleType(), ViewportTitleStyle::Style1);
    EXPECT_EQ(type.GetIndexCharSize(), 3.0);
    EXPECT_EQ(type.GetDistanceBetweenNameLine(), 2.0);
    EXPECT_EQ(type.GetDistanceBetweenLineLine(), 1.2);
    EXPECT_EQ(type.GetDistanceBetweenNameRatio(), 6.0);
    EXPECT_EQ(type.GetOwnerElement(), nullptr);
}

TEST_F(TitleType, ConstructorAndFactoryGiveTheDefaults) {
    ViewportTitleType constructed;
    ExpectDefaults(constructed);
    kest::OwnerPtr<kest::NdbObject> made = ViewportTitleType::CreateNdbObject();
    ASSERT_NE(kest::ObjectCast<ViewportTitleType>(made.get()), nullptr);
    ExpectDefaults(*kest::ObjectCast<ViewportTitleType>(made.get()));
}

TEST_F(TitleType, SchemaMatchesTheStoredFormat) {
    // Names, type texts and order must match exactly. A renamed property fails here because types
    // already stored carry the old name.
    const kest::NdbClassSchema* schema = ViewportTitleType::GetStaticClassSchema();
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(schema->GetClassId().GetText(), "52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1");
    EXPECT_EQ(schema->GetClassName(), "ViewportTitleType");
    std::vector<std::pair<std::string, std::string>> properties;
    for (const auto& p : schema->GetProperties()) properties.emplace_back(p.Name, p.TypeString);
    EXPECT_EQ(properties, (std::vector<std::pair<std::string, std::string>>{
                              {"pOwnerElement", "kest::IElement*"},
                              {"StyleType", "ViewportTitleStyle"},
                              {"IndexCharSize", "double"},
                              {"DistanceBetweenNameLine", "double"},
                              {"DistanceBetweenLineLine", "double"},
                              {"DistanceBetweenNameRatio", "double"},
                          }));
}

TEST_F(TitleType, CreateMakesATypeElementThatGetTitleTypeFinds) {
    ViewportTitleType* type = CreateType(L"详图标题");
    ASSERT_NE(type, nullptr);
    const kest::IElement* element = m_document->GetElement(type->GetElementId());
    ASSERT_NE(kest::ObjectCast<kest::IGenericType>(element), nullptr);
    const kest::IElementBasicInformation* info = element->GetBasicInformation();
    EXPECT_EQ(info->GetName(), L"详图标题");
    EXPECT_EQ(info->GetCategoryUid(), C::BICU_VIEWPORT_TITLE_TYPE);
    EXPECT_EQ(kest::GuidUtils::ToString(info->GetImplementationUid().GetGuid()),
              "{E4521CA9-63FF-4061-838A-8E105E065909}");
    EXPECT_EQ(info->GetImplementationUid().GetName(), "ViewportTitleType");
    // The external data under this exact key has to be the object itself, not a copy. The cast
    // picks one base class, so that both sides compare as the same pointer type.
    EXPECT_EQ(element->GetExternalDataComponent()->GetExternalData(L"QvEntityExternalDataId"),
              static_cast<kest::IExternalData*>(type));
    EXPECT_EQ(qim::IViewportTitleType::GetTitleType(m_document.get(), type->GetElementId()),
              static_cast<qim::IViewportTitleType*>(type));
    EXPECT_EQ(type->GetName(), L"详图标题");
    EXPECT_EQ(type->GetCategoryUid(), C::BICU_VIEWPORT_TITLE_TYPE);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(TitleType, CreateFailuresWarnAndLeaveTheElement) {
    struct Case {
        const char* what;
        kest::IGenericType::Factory factory;
        std::vector<std::wstring> warnings;
        size_t elementsLeft;
    };
    // A refused type leaves no element behind. The other two cases leave one, since Create gives
    // up without removing the element it has made.
    const Case cases[] = {
        {"no generic type", &qimtest::RefuseType, {}, 0},
        {"no basic information", &qimtest::TypeWithout<kest::IElementBasicInformation>, {L"pTypeBasicInfo无效"}, 1},
        {"no external data",
         &qimtest::TypeWithout<kest::IExternalDataComponent>,
         {L"不是一个pTypeExternalDataComponent"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts over, so warnings and elements of the previous case don't count. The total is
        // taken before Create because a new document already has standard elements.
        SetUp();
        const size_t standardElements = m_document->GetAllElements().size();
        const qimtest::ScopedTypeFactory factory(c.factory);
        EXPECT_EQ(qim::IViewportTitleType::Create(m_document.get(), L"t"), nullptr);
        EXPECT_EQ(Warnings(), c.warnings);
        EXPECT_EQ(m_document->GetAllElements().size() - standardElements, c.elementsLeft);
    }
    // Without external data the element keeps what step 4 gave it.
    const kest::IElementBasicInformation* info = m_document->GetAllElements().back()->GetBasicInformation();
    // The document is still that of the last case, so the case without external data has to stay
    // at the end of the table. Its element is the newest, hence back().
    EXPECT_EQ(info->GetName(), L"t");
    EXPECT_EQ(info->GetCategoryUid(), C::BICU_VIEWPORT_TITLE_TYPE);
    EXPECT_EQ(info->GetImplementationUid(), ViewportTitleType::GetImplementationUid());
}

TEST_F(TitleType, CreateWithoutDocumentWarns) {
    EXPECT_EQ(ViewportTitleType::Create(nullptr, L"t"), nullptr);
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"输入文档为空"}));
    // The warning must name Create itself, not a helper it might call.
    EXPECT_EQ(WarningFunctions(), (std::vector<std::string>{"qim::ViewportTitleType::Create"}));
}

TEST_F(TitleType, GetTitleTypeOutcomes) {
    ViewportTitleType* type = CreateType();
    // A generic type without title data is an ordinary answer: null and no warning. An element
    // that isn't a type and an id without an element both give null with the same warning, so the
    // warning doesn't tell them apart.
    auto* bareType = kest::IGenericType::Create(m_document.get(), L"bare");
    auto* other = kest::IGenericElement::Create(m_document.get(), L"other", kest::UniIdentity::InvalidUid);

    EXPECT_NE(ViewportTitleType::GetTitleType(m_document.get(), type->GetElementId()), nullptr);
    EXPECT_EQ(ViewportTitleType::GetTitleType(m_document.get(), bareType->GetElementId()), nullptr);
    EXPECT_TRUE(Warnings().empty());

    EXPECT_EQ(ViewportTitleType::GetTitleType(m_document.get(), other->GetElementId()), nullptr);
    EXPECT_EQ(ViewportTitleType::GetTitleType(m_document.get(), kest::ElementId(12345)), nullptr);
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"不是一个GenericType", L"不是一个GenericType"}));
}

TEST_F(TitleType, ReportsItsElementAsTheOneStrongParent) {
    ViewportTitleType* type = CreateType();
    kest::ElementParentList parents;
    // The object reports the element it sits on. A loose one has none to report, so the lists stay
    // empty and it warns.
    type->ReportParents(parents);
    EXPECT_EQ(parents.Strong, (std::vector<kest::ElementId>{type->GetElementId()}));
    EXPECT_TRUE(parents.Weak.empty());

    ViewportTitleType loose;
    kest::ElementParentList none;
    loose.ReportParents(none);
    EXPECT_TRUE(none.Strong.empty() && none.Weak.empty());
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"pOwnerElement为空"}));
}

TEST_F(TitleType, EachPublicSetterMarksItsOwnData) {
    struct Case {
        // Also the data name from which the expected id is computed, so it has to match the
        // property name exactly.
        const char* what;
        // The lambdas in the table capture nothing, which lets them convert to a plain function
        // pointer.
        void (*set)(ViewportTitleType&);
        kest::RegenDataId (ViewportTitleType::*id)() const;
    };
    const Case cases[] = {
        {"StyleType", [](ViewportTitleType& t) { t.SetStyleType(ViewportTitleStyle::Style3); },
         &ViewportTitleType::GetStyleTypeRdId},
        {"IndexCharSize", [](ViewportTitleType& t) { t.SetIndexCharSize(4.5); },
         &ViewportTitleType::GetIndexCharSizeRdId},
        {"DistanceBetweenNameLine", [](ViewportTitleType& t) { t.SetDistanceBetweenNameLine(2.5); },
         &ViewportTitleType::GetDistanceBetweenNameLineRdId},
        {"DistanceBetweenLineLine", [](ViewportTitleType& t) { t.SetDistanceBetweenLineLine(1.5); },
         &ViewportTitleType::GetDistanceBetweenLineLineRdId},
        {"DistanceBetweenNameRatio", [](ViewportTitleType& t) { t.SetDistanceBetweenNameRatio(7.5); },
         &ViewportTitleType::GetDistanceBetweenNameRatioRdId},
    };
    ViewportTitleType* type = CreateType();
    std::set<int64_t> dataIndices;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so a setter that marks a second piece of data fails in its own
        // case.
        m_regen->Clear();
        c.set(*type);
        const kest::RegenDataId id = (type->*c.id)();
        EXPECT_EQ(m_regen->MarkedIds(), (std::vector<kest::RegenDataId>{id}));
        EXPECT_EQ(id.ObjectId, type->GetElementId().AsInt64());
        EXPECT_EQ(id.DataId, kest::IRegeneratorDataIdCreator::CreateRegenDataId(c.what, "ViewportTitleType"));
        dataIndices.insert(id.DataId);
    }
    // A set drops duplicates: two setters sharing a data id would leave four entries instead of
    // five.
    EXPECT_EQ(dataIndices.size(), std::size(cases));
    // Read after the last setter, so one that overwrote another's value would show.
    EXPECT_EQ(type->GetStyleType(), ViewportTitleStyle::Style3);
    EXPECT_EQ(type->GetIndexCharSize(), 4.5);
    EXPECT_EQ(type->GetDistanceBetweenNameLine(), 2.5);
    EXPECT_EQ(type->GetDistanceBetweenLineLine(), 1.5);
    EXPECT_EQ(type->GetDistanceBetweenNameRatio(), 7.5);
}

// A stored title type of layout version 1 as the layout upgrader sees it,
// without the property `missing`.
kest::NdbObjectMemoryModelGroupNode StoredVersionOne(const std::string& missing) {
    // The distances are stored as 9.0, unlike the 2.0, 1.2 and 6.0 of the upgrade, so a rewritten
    // one can be told from one left alone.
    kest::NdbObjectMemoryModelGroupNode node;
    node.ClassIdText = "52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1";
    const kest::NdbStorageKind number = kest::NdbStorageKindOf<double>::value;
    // The comparison is by text, as missing is a std::string; an empty one leaves nothing out.
    for (const char* name : {"DistanceBetweenNameLine", "DistanceBetweenLineLine", "DistanceBetweenNameRatio"})
        if (name != missing) node.Properties.push_back({name, "double", number, kest::NdbValue(9.0)});
    return node;
}

TEST_F(TitleType, LayoutUpgraderStopsAtTheFirstDistanceItCannotSet) {
    struct Case {
        std::string missing;
        bool upgraded;
        std::vector<std::wstring> warnings;
        // The three distances afterwards; 0 for the missing one.
        std::vector<double> distances;
    };
    // The distances are written in order up to the first failure. With DistanceBetweenLineLine
    // missing the result is 2.0, 0, 9.0: the first is already new, the third still old. A false
    // result can therefore come with a partly changed node. A failure gives two warnings, one for
    // the property lookup and one for the upgrade step.
    const Case cases[] = {
        {"", true, {}, {2.0, 1.2, 6.0}},
        {"DistanceBetweenNameLine",
         false,
         {L"没有这个double属性: DistanceBetweenNameLine",
          L"设置CustomizedInternalObject版本2中属性dDistanceBetweenNameLine的新值失败"},
         {0, 9.0, 9.0}},
        {"DistanceBetweenLineLine",
         false,
         {L"没有这个double属性: DistanceBetweenLineLine",
          L"设置CustomizedInternalObject版本2中属性DistanceBetweenLineLine的新值失败"},
         {2.0, 0, 9.0}},
        {"DistanceBetweenNameRatio",
         false,
         {L"没有这个double属性: DistanceBetweenNameRatio",
          L"设置CustomizedInternalObject版本2中属性DistanceBetweenNameRatio的新值失败"},
         {2.0, 1.2, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.missing);
        ClearWarnings();
        const kest::NdbObjectMemoryModelGroupNode old = StoredVersionOne(c.missing);
        // Begins as a copy of the old node, because the upgrade changes distances that are present
        // and fails on an absent one instead of adding it.
        kest::NdbObjectMemoryModelGroupNode upgraded = old;
        EXPECT_EQ(qim::UpgradeViewportTitleTypeLayout_v2(old, upgraded), c.upgraded);
        EXPECT_EQ(Warnings(), c.warnings);
        std::vector<double> distances;
        for (const char* name : {"DistanceBetweenNameLine", "DistanceBetweenLineLine", "DistanceBetweenNameRatio"}) {
            const kest::NdbPropertyValue* p = upgraded.Find(name);
            // Find gives null for an absent property; 0.0 then marks the gap, a value no stored or
            // upgraded distance here has.
            distances.push_back(p ? std::get<double>(p->Value) : 0.0);
        }
        EXPECT_EQ(distances, c.distances);
    }
}

TEST_F(TitleType, EntityFaceWithAndWithoutOwner) {
    ViewportTitleType* type = CreateType();
    // Without a host the list is empty, rather than holding an invalid id.
    EXPECT_TRUE(type->GetHostElementIds().empty());
    m_document->GetElement(type->GetElementId())->SetHostElementId(kest::ElementId(7));
    EXPECT_EQ(type->GetHostElementIds(), (std::vector<kest::ElementId>{kest::ElementId(7)}));

    // The element would answer these questions, so a loose object falls back to invalid ids, an
    // empty name, no hosts and a null document.
    ViewportTitleType loose;
    EXPECT_EQ(loose.GetElementId(), kest::ElementId::InvalidID);
    EXPECT_EQ(loose.GetCategoryUid(), kest::UniIdentity::InvalidUid);
    EXPECT_EQ(loose.GetName(), L"");
    EXPECT_TRUE(loose.GetHostElementIds().empty());
    EXPECT_EQ(loose.GetDocument(), nullptr);
}

TEST_F(TitleType, KindQueriesReachEveryFace) {
    ViewportTitleType type;
    // Starts from the external data face, the form in which an element hands the object out. With
    // several base classes the addresses may differ, so static_cast supplies the pointer to
    // expect.
    const kest::IExternalData* data = &type;
    EXPECT_EQ(kest::ObjectCast<qim::IViewportTitleType>(data), static_cast<qim::IViewportTitleType*>(&type));
    EXPECT_EQ(kest::ObjectCast<qim::ITypeEntity>(data), static_cast<qim::ITypeEntity*>(&type));
    EXPECT_EQ(kest::ObjectCast<kest::NdbObject>(data), static_cast<kest::NdbObject*>(&type));
    EXPECT_STREQ(qim::IViewportTitleType::ClassType(), "IViewportTitleType");
    EXPECT_STREQ(type.ObjectKind(), "qim::ViewportTitleType");
}

TEST_F(TitleType, CopyAndTransformAnswers) {
    ViewportTitleType type;
    std::wstring reason = L"untouched";
    // A positive answer leaves the reason as it was, so its text means nothing unless copying is
    // refused.
    EXPECT_TRUE(type.CanBeCopied(&reason));
    EXPECT_EQ(reason, L"untouched");
    EXPECT_FALSE(type.IsStrongParentsNeedCopied());
    // Reports success but changes none of the sizes, as the defaults checked at the end confirm.
    EXPECT_TRUE(type.Transform(kest::Matrix4d::Translation({5, 0, 0})));
    EXPECT_TRUE(type.IsParameterModifiable(12345));
    ExpectDefaults(type);
}

TEST_F(TitleType, CloneCopiesTheRegisteredProperties) {
    ViewportTitleType* type = CreateType();
    type->SetIndexCharSize(4.5);
    // The copy carries the changed 4.5 and not the default 3.0. It has no owner, although the
    // owner is a registered property, so a clone isn't tied to the element of its source.
    kest::OwnerPtr<kest::NdbObject> copy = type->GetCloneBehavior()->Clone(type);
    auto* cloned = kest::ObjectCast<ViewportTitleType>(copy.get());
    ASSERT_NE(cloned, nullptr);
    EXPECT_EQ(cloned->GetIndexCharSize(), 4.5);
    EXPECT_EQ(cloned->GetOwnerElement(), nullptr);
}

}  // namespace
