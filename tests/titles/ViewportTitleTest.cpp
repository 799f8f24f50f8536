/*
 * Checks a viewport title as a stored object and as part of a document. The title holds ids and a
 * few values of its own and looks the rest up on request: sizes through its type and text styles,
 * the view's name and scale through its viewport. Many tests therefore change or remove one source
 * and ask the title again. TitleTest supplies the connected elements, m_regen gathers the data ids
 * marked for regeneration, and Warnings() collects texts until it is cleared, so the order of the
 * calls shows in both lists.
 */
#include <cmath>
#include <limits>

#include "TitleFixture.h"
#include "kest/ElementModelShape.h"
#include "kest/ElementParameters.h"
#include "kest/ElementParentReporter.h"
#include "kest/ElementPosition.h"
#include "kest/GraphicsNode.h"
#include "kest/NdbUpgrade.h"
#include "kest/NdbValue.h"

namespace {

using kest::ElementId;
using kest::Vector3d;
using qim::ViewportTitle;
using qim::ViewportTitleStyle;
using titletest::TitleTest;
using Texts = std::vector<std::wstring>;

TEST(ViewportTitleData, FactoryObjectHasTheDefaults) {
    kest::OwnerPtr<kest::NdbObject> made = ViewportTitle::CreateNdbObject();
    auto* title = kest::ObjectCast<ViewportTitle>(made.get());
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetPositionType(), qim::ViewportTitlePositionType::Left);
    EXPECT_EQ(title->GetTopOffset(), 1.0);
    EXPECT_EQ(title->GetLeftOffset(), 0.0);
    for (const ElementId& id :
         {title->GetModelViewId(), title->GetViewportElementId(), title->GetStyleUpLineElementId(),
          title->GetStyleDownLineElementId(), title->GetNameTextStyleId(), title->GetRatioTextStyleId()})
        EXPECT_EQ(id, ElementId::InvalidID);
    EXPECT_EQ(title->GetName(), L"");
    EXPECT_EQ(title->GetOwnerElement(), nullptr);
    EXPECT_EQ(title->GetTopOwnerObject(), nullptr);
    // The setter takes -7, so ids aren't checked on the way in, and neither setter needs an owner
    // element.
    EXPECT_TRUE(title->SetModelViewId(ElementId(-7)));
    EXPECT_TRUE(title->SetViewportElementId(ElementId(12)));
}

TEST(ViewportTitleData, SchemaAndLayoutChangeMatchTheStoredFormat) {
    // The class id is compared as text, including the spaces around its dashes, and the properties
    // by name, type text and order. A change here touches the stored format, so it calls for an
    // upgrade entry and not just a new expected value.
    const kest::NdbClassSchema* schema = ViewportTitle::GetStaticClassSchema();
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(schema->GetClassId().GetText(), "A4A93C6C - CB6A - 4914 - AD60 - 5C3ABB151778");
    EXPECT_EQ(schema->GetClassName(), "ViewportTitle");
    std::vector<std::pair<std::string, std::string>> properties;
    for (const auto& p : schema->GetProperties()) properties.emplace_back(p.Name, p.TypeString);
    EXPECT_EQ(properties, (std::vector<std::pair<std::string, std::string>>{
                              {"pOwnerElement", "kest::IElement*"},
                              {"ModelViewId", "ElementId"},
                              {"ViewportElementId", "ElementId"},
                              {"OffsetFromViewportLeftDownPoint", "kest::Vector3d"},
                              {"BoundingBox", "kest::Box3d"},
                              {"InsertPoint", "kest::Vector3d"},
                              {"Name", "std::wstring"},
                              {"TopOffset", "double"},
                              {"LeftOffset", "double"},
                              {"PositionType", "ViewportTitlePositionType"},
                              {"StyleUpLineElementId", "ElementId"},
                              {"StyleDownLineElementId", "ElementId"},
                              {"NameTextStyleId", "ElementId"},
                              {"RatioTextStyleId", "ElementId"},
                          }));

    // Layout version 2 added the three ids below and nothing else; the dynamic_cast fails the test
    // for a record of another kind.
    const auto changes = kest::NdbUpgradeManager::GetInstance()->GetChanges(ViewportTitle::GetClassId());
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(changes[0]->GetVersion(), 2);
    std::vector<std::string> added;
    for (const auto& record : changes[0]->GetRecords()) {
        const auto* add = dynamic_cast<const kest::NdbAddPropertyChange*>(record.get());
        ASSERT_NE(add, nullptr);
        EXPECT_EQ(add->Kind, kest::NdbStorageKindOf<ElementId>::value);
        added.push_back(add->Name);
    }
    EXPECT_EQ(added, (std::vector<std::string>{"ModelViewId", "NameTextStyleId", "RatioTextStyleId"}));
    EXPECT_EQ(kest::GuidUtils::ToString(ViewportTitle::GetImplementationUid().GetGuid()),
              "{400E6C91-C49B-4DB5-B876-3D2FD782AF65}");
}

// The numbers and the position differ from the factory's defaults, for instance 2.5 against a top
// offset of 1.0 and Right against Left, so a value lost on the way would show.
TEST_F(TitleTest, StoredFormRestoresAllFourteenValues) {
    m_title->SetName(L"首层");
    m_title->SetBoundingBox(kest::Box3d::Create({1, 2, 0}, {3, 4, 0}));
    m_title->SetOffsetFromViewportLeftDownPoint({5, 6, 0});
    m_title->SetTopOffset(2.5);
    m_title->SetLeftOffset(-1.0);
    m_title->SetPositionType(qim::ViewportTitlePositionType::Right);
    const kest::NdbObjectMemoryModelGroupNode node = m_title->GetSerializationBehavior()->Serialize(m_title);

    kest::OwnerPtr<kest::NdbObject> read = ViewportTitle::CreateNdbObject();
    ASSERT_TRUE(m_title->GetSerializationBehavior()->Unserialize(read.get(), node));
    auto* copy = kest::ObjectCast<ViewportTitle>(read.get());
    // The owner is a registered property, yet it doesn't come back with the data: the object read
    // belongs to no element.
    EXPECT_EQ(copy->GetOwnerElement(), nullptr);
    EXPECT_EQ(copy->GetModelViewId(), m_title->GetModelViewId());
    EXPECT_EQ(copy->GetViewportElementId(), m_title->GetViewportElementId());
    EXPECT_EQ(copy->GetOffsetFromViewportLeftDownPoint(), Vector3d(5, 6, 0));
    EXPECT_EQ(copy->GetBoundingBox(), m_title->GetBoundingBox());
    // Not set by hand: SetBoundingBox took it from the minimum corner of the box.
    EXPECT_EQ(copy->GetInsertPoint(), Vector3d(1, 2, 0));
    EXPECT_EQ(copy->GetName(), L"首层");
    EXPECT_EQ(copy->GetTopOffset(), 2.5);
    EXPECT_EQ(copy->GetLeftOffset(), -1.0);
    EXPECT_EQ(copy->GetPositionType(), qim::ViewportTitlePositionType::Right);
    EXPECT_EQ(copy->GetStyleUpLineElementId(), m_title->GetStyleUpLineElementId());
    EXPECT_EQ(copy->GetStyleDownLineElementId(), m_title->GetStyleDownLineElementId());
    EXPECT_EQ(copy->GetNameTextStyleId(), m_title->GetNameTextStyleId());
    EXPECT_EQ(copy->GetRatioTextStyleId(), m_title->GetRatioTextStyleId());
}

TEST_F(TitleTest, SetBoundingBoxKeepsTheInsertPointAndMarks) {
    // Drops earlier marks, so the list below holds what SetBoundingBox alone marks.
    m_regen->Clear();
    m_title->SetBoundingBox(kest::Box3d::Create({1, 2, 3}, {4, 5, 6}));
    EXPECT_EQ(m_title->GetInsertPoint(), Vector3d(1, 2, 3));
    EXPECT_EQ(m_regen->MarkedIds(), (std::vector<kest::RegenDataId>{m_title->GetBoundingBoxRdId()}));
    EXPECT_EQ(m_title->GetBoundingBoxRdId().ObjectId, TitleId().AsInt64());

    m_regen->Clear();
    // The variant with trailing underscores leaves the insert point at the corner of the earlier
    // box and marks nothing. A caller that needs either has to see to it separately.
    m_title->SetBoundingBox__(kest::Box3d::Create({7, 8, 9}, {10, 11, 12}));
    EXPECT_EQ(m_title->GetInsertPoint(), Vector3d(1, 2, 3));
    EXPECT_TRUE(m_regen->MarkedIds().empty());
    EXPECT_EQ(m_title->GetTopOwnerObject(), kest::ObjectCast<kest::NdbObject>(m_title->GetOwnerElement()));
}

TEST_F(TitleTest, ValuesComeFromTheTypeTheStylesAndTheViewport) {
    EXPECT_EQ(m_title->GetTitleType(), static_cast<const qim::IViewportTitleType*>(m_type));
    m_type->SetIndexCharSize(4.5);
    // The title follows its type at once: the size changed there is the size it gives, with no
    // update call in between.
    EXPECT_EQ(m_title->GetIndexCharSize(), 4.5);
    EXPECT_EQ(m_title->GetNameTextStyle(), m_nameStyle);
    EXPECT_EQ(m_title->GetNameCharSize(), 5.0);
    EXPECT_EQ(m_title->GetRatioCharSize(), 2.5);
    EXPECT_EQ(m_title->GetViewport(), m_viewport);
    EXPECT_EQ(m_title->GetViewportModelView(), m_view);
    EXPECT_EQ(m_title->GetDrawingLayout(), m_layout);
    EXPECT_EQ(m_title->GetDrawingLayoutModelView(), m_layout->GetModelView());
    EXPECT_EQ(m_title->GetAssociatedViewName(), L"一层平面图");
    EXPECT_EQ(m_title->GetAssociatedViewRatio(), L"1:100");
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(TitleTest, MissingSourcesGiveDefaultsAndWarnings) {
    // Without an owner element there is no document either. Of the five warnings, the first is
    // GetTitleType's; GetIndexCharSize adds two, for the missing owner and then the missing type;
    // the name size and the view name add one each for the missing document.
    ViewportTitle loose;
    EXPECT_EQ(loose.GetTitleType(), nullptr);
    EXPECT_EQ(loose.GetIndexCharSize(), 0.0);
    EXPECT_EQ(loose.GetNameCharSize(), 6.0);
    EXPECT_EQ(loose.GetAssociatedViewName(), L"");
    EXPECT_EQ(Warnings(), (Texts{L"pOwnerElement为空", L"pOwnerElement为空", L"pType为空", L"pDoc为空", L"pDoc为空"}));

    // Run again for a fresh title and an empty warning list.
    SetUp();
    // Now the owner exists but its links lead nowhere. A failed lookup can warn twice, once where
    // it fails and once in the method that wanted the result: the line distance gives pGenericType
    // and pType, the ratio pElement and pViewport.
    m_title->GetOwnerElement()->GetBasicInformation()->SetTypeId(ElementId::InvalidID);
    m_title->SetNameTextStyleId(ElementId(4242));
    m_title->SetViewportElementId(ElementId(4343));
    EXPECT_EQ(m_title->GetDistanceBetweenLineLine(), 0.0);
    EXPECT_EQ(m_title->GetNameCharSize(), 6.0);
    EXPECT_EQ(m_title->GetAssociatedViewRatio(), L"");
    EXPECT_EQ(m_title->GetDrawingLayoutModelView(), nullptr);
    EXPECT_EQ(Warnings(), (Texts{L"pGenericType为空", L"pType为空", L"pTextStyle为空", L"pElement为空",
                                 L"pViewport为空", L"pElement为空", L"pLayout为空"}));

    SetUp();
    // Without the manager the name size falls back to 6.0 and the ratio size to 3.0, unlike the
    // 5.0 and 2.5 of the fixture's styles. Three calls give three warnings.
    qimtest::RemoveTextStyleManager(m_document.get());
    EXPECT_EQ(m_title->GetNameCharSize(), 6.0);
    EXPECT_EQ(m_title->GetRatioCharSize(), 3.0);
    EXPECT_EQ(m_title->GetRatioTextStyle(), nullptr);
    EXPECT_EQ(Warnings(), (Texts(3, L"pTextStyleManager为空")));
}

TEST_F(TitleTest, RatioTextOfTheViewScale) {
    struct Case {
        double scale;
        std::wstring ratio;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // A scale below 1 is inverted and printed as 1:N, one above 1 as N:1. N is cut to a whole
    // number unless it is within rounding error of the next: 0.003 gives 333.33 and reads 333, the
    // double just below 3.0 reads 3, but 2.9999 reads 2. An N of 1e9 still prints, while 3e9 and
    // the 1e12 from 1e-12 give no ratio, which fits the 2147483647 limit of a 32-bit int.
    const Case cases[] = {
        {0.01, L"1:100"},
        {0.003, L"1:333"},
        {0.5, L"1:2"},
        {1.0 / 99, L"1:99"},
        {1.0 / 3, L"1:3"},
        {1e-9, L"1:1000000000"},
        {0.0, L""},
        {inf, L""},
        {std::nan(""), L""},
        {1e-12, L""},
        {-1e-12, L""},
        // Near a whole number but far beyond rounding error: truncated.
        {1.0 / 99.99999999, L"1:99"},
        {1.0 / 999999999.7, L"1:999999999"},
        {1.0, L"1:1"},
        // Enlarged: the scale itself, under the same whole-number rule.
        {2.0, L"2:1"},
        {1.5, L"1:1"},
        {2.5, L"2:1"},
        {100.0, L"100:1"},
        {std::nextafter(3.0, 0.0), L"3:1"},
        {2.9999, L"2:1"},
        {3e9, L""},
        // A negative scale has no ratio.
        {-0.01, L""},
        {-2.0, L""},
        {-1.0, L""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        ClearWarnings();
        m_view->SetViewScale(c.scale);
        EXPECT_EQ(m_title->GetAssociatedViewRatio(), c.ratio);
        EXPECT_EQ(Warnings(), c.ratio.empty() ? Texts{L"ViewScale无效"} : Texts{});
    }
}

// 1.0 / n is rounded, and inverting it can land just below n, where plain truncation would read n
// - 1. The long run guards the tolerance against that.
TEST_F(TitleTest, EveryScaleSetAsOneOverNReadsN) {
    std::vector<int> wrong;
    for (int n = 1; n <= 100000; ++n) {
        m_view->SetViewScale(1.0 / n);
        if (m_title->GetAssociatedViewRatio() != L"1:" + std::to_wstring(n)) wrong.push_back(n);
    }
    // front() needs a non-empty list. The streamed part is evaluated only when the expectation
    // fails, and then there is an entry.
    EXPECT_TRUE(wrong.empty()) << wrong.size() << " wrong, the first " << wrong.front();
}

TEST_F(TitleTest, DefaultHeightsGripAndSnapPointsByStyle) {
    struct Case {
        ViewportTitleStyle style;
        double height;
    };
    const Case cases[] = {{ViewportTitleStyle::Style1, 9.0},
                          {ViewportTitleStyle::Style2, 0.0},
                          {ViewportTitleStyle::Style3, 11.0},
                          {ViewportTitleStyle(7), 0.0}};
    // The box is 12.0 high, unlike the default heights, so the two anchors can be told apart. The
    // grip point lies half a default height below the top right corner, the start point half of it
    // above the bottom left one. Style 1 gives 51 - 4.5 = 46.5 and 39 + 4.5 = 43.5; a height of
    // 0.0 leaves both on their corners.
    m_title->SetBoundingBox(kest::Box3d::Create({100, 39, 0}, {146, 51, 0}));
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.style));
        m_type->SetStyleType(c.style);
        EXPECT_EQ(m_title->GetDefaultBoundingBoxHeight(), c.height);
        EXPECT_EQ(m_title->GetGripPointPosition(), Vector3d(146, 51 - 0.5 * c.height, 0));
        EXPECT_EQ(m_title->GetSnapStartPoint(), Vector3d(100, 39 + 0.5 * c.height, 0));
        EXPECT_EQ(m_title->GetSnapEndPoint(), m_title->GetGripPointPosition());
    }
}

TEST_F(TitleTest, ReportsItsParentsInOrder) {
    kest::IElement* owner = m_title->GetOwnerElement();
    const ElementId plane(kest::IModelView::Create(m_document.get(), L"面", L"PlanViewType", 1.0)->GetElementId());
    owner->SetElementPosition(kest::IElementPosition::Create(plane));
    owner->GetElementParameters()->GetParameterBindings()->AddEntry({1, m_view->GetElementId()});
    // The test makes no element for 9999 and expects it in neither list, whereas 77 below is
    // reported without one.
    owner->GetElementParameters()->GetParameterBindings()->AddEntry({2, ElementId(9999)});
    auto parameter = kest::IParameter::CreateParameter(m_document.get(), kest::ParameterStorageType::ElementId, {},
                                                       ViewportTitle::GetImplementationUid(),
                                                       kest::ParameterProcessType::GeneralParameter);
    // The type turns up in both lists: strong as the owner's type, weak because this parameter's
    // value names it. The value is set first, since std::move then gives the parameter away.
    parameter->SetValueAsElementId(m_type->GetElementId());
    owner->GetElementParameters()->AddParameter(std::move(parameter));
    auto shape = kest::IGraphicsElementShape::Create(0);
    shape->SetGraphicsStyleId(ElementId(77));
    owner->GetElementModelShape()->SetGraphicsElementShape(std::move(shape));

    kest::ElementParentList parents;
    // Vectors compare by position, so the order counts. The weak list runs from binding and
    // parameter value through text styles and graphics style to the line styles.
    m_title->ReportParents(parents);
    EXPECT_EQ(parents.Strong,
              (std::vector<ElementId>{plane, m_type->GetElementId(), m_title->GetModelViewId(), ViewportId()}));
    EXPECT_EQ(parents.Weak,
              (std::vector<ElementId>{m_view->GetElementId(), m_type->GetElementId(), m_nameStyle->GetOwnerElementId(),
                                      m_ratioStyle->GetOwnerElementId(), ElementId(77),
                                      m_title->GetStyleUpLineElementId(), m_title->GetStyleDownLineElementId()}));
}

TEST_F(TitleTest, NegativeTextStylesAreNotReportedButLineStylesAlways) {
    m_title->SetNameTextStyleId(ElementId::InvalidID);
    m_title->SetRatioTextStyleId(ElementId(-5));
    // An invalid line style id still enters the weak list, while the two text style ids are left
    // out, so readers of the list must cope with an invalid entry.
    m_title->SetStyleUpLineElementId__(ElementId::InvalidID);
    kest::ElementParentList parents;
    m_title->ReportParents(parents);
    EXPECT_EQ(parents.Weak, (std::vector<ElementId>{ElementId::InvalidID, m_title->GetStyleDownLineElementId()}));

    ViewportTitle loose;
    kest::ElementParentList none;
    loose.ReportParents(none);
    EXPECT_TRUE(none.Weak.empty() && none.Strong.empty());
    EXPECT_EQ(Warnings(), (Texts{L"OwnerElement为空"}));
}

TEST_F(TitleTest, DeletingATextStyleSwitchesToAStyleThatStays) {
    const qim::TextStyle* third = AddTextStyle(L"第三", 4.0);
    const ElementId name = m_nameStyle->GetOwnerElementId();
    const ElementId ratio = m_ratioStyle->GetOwnerElementId();
    // Name and ratio now share a style, so one deletion must replace both. The successor is the
    // former ratio style, though the third is left as well.
    m_title->SetRatioTextStyleId(name);

    // The manager still lists the style while the title is told.
    m_document->DeleteElement(name);
    EXPECT_EQ(m_title->GetNameTextStyleId(), ratio);
    EXPECT_EQ(m_title->GetRatioTextStyleId(), ratio);

    m_title->SetNameTextStyleId(third->GetOwnerElementId());
    m_document->DeleteElement(ratio);
    EXPECT_EQ(m_title->GetRatioTextStyleId(), third->GetOwnerElementId());

    m_regen->Clear();
    // The last style goes and there is no successor: both ids become invalid and are marked, the
    // name's first. The title survives, since a text style is only a weak parent.
    m_document->DeleteElement(third->GetOwnerElementId());
    EXPECT_EQ(m_title->GetNameTextStyleId(), ElementId::InvalidID);
    EXPECT_EQ(m_title->GetRatioTextStyleId(), ElementId::InvalidID);
    EXPECT_EQ(m_regen->MarkedIds(),
              (std::vector<kest::RegenDataId>{m_title->GetNameTextStyleIdRdId(), m_title->GetRatioTextStyleIdRdId()}));
    EXPECT_NE(m_document->GetElement(TitleId()), nullptr);
}

// One warning, and the title untouched, also when the deleted style is both
// the name's and the ratio's.
TEST_F(TitleTest, WithoutATextStyleManagerADeletedStyleStays) {
    const ElementId shared = AddTextStyle(L"共用", 4.0)->GetOwnerElementId();
    qimtest::RemoveTextStyleManager(m_document.get());
    for (bool alsoRatio : {false, true}) {
        SCOPED_TRACE(alsoRatio ? "name and ratio style" : "name style");
        // The second pass uses the shared style and doesn't touch m_nameStyle, whose element the
        // first pass deleted.
        const ElementId deleted = alsoRatio ? shared : m_nameStyle->GetOwnerElementId();
        const ElementId ratio = alsoRatio ? shared : m_ratioStyle->GetOwnerElementId();
        m_title->SetNameTextStyleId(deleted);
        m_title->SetRatioTextStyleId(ratio);
        const kest::Box3d box = m_title->GetBoundingBox();
        // Emptied after the setters, so that what follows comes from the deletion alone.
        m_regen->Clear();
        ClearWarnings();

        m_document->DeleteElement(deleted);
        EXPECT_EQ(m_title->GetNameTextStyleId(), deleted);
        EXPECT_EQ(m_title->GetRatioTextStyleId(), ratio);
        EXPECT_EQ(m_title->GetBoundingBox(), box);
        EXPECT_TRUE(m_regen->MarkedIds().empty());
        EXPECT_EQ(Warnings(), (Texts{L"pTextStyleMgr为空"}));
    }
}

TEST_F(TitleTest, DeletingTheViewportDeletesTheTitle) {
    // Kept because the title can't be asked once it is gone. The viewport is a strong parent, so
    // its deletion takes the title along, unlike that of a text style.
    const ElementId titleId = TitleId();
    m_document->DeleteElement(ViewportId());
    EXPECT_EQ(m_document->GetElement(titleId), nullptr);
}

}  // namespace
