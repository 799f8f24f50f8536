/*
 * Checks the frame data class in three settings: its static schema and identity, a bare object on
 * the stack, and data stored in an instance. The plain tests need no document and show what a
 * frame answers without an owner. The fixture tests work on m_frame, which reaches its element id,
 * name, category and document through the owner instance. Warnings are compared as whole ordered
 * lists, so one message too many or too few fails a test even when the returned value is right.
 */
#include <gtest/gtest.h>

#include "FrameFixture.h"
#include "QimViewportTitleType.h"
#include "kest/Copy.h"
#include "kest/ElementParentReporter.h"
#include "kest/ImplementationUidTree.h"
#include "kest/NdbClassSchema.h"

namespace {

using qim::DrawingLayoutFrame;
using qim::IDrawingLayoutFrame;
using qimtest::FrameTest;

// Rows are compared by position, so reordering the properties fails here even if names, types and
// attributes all stay the same.
TEST(FrameClass, StoresItsSevenPropertiesInOrder) {
    const kest::NdbClassSchema* schema = DrawingLayoutFrame::GetStaticClassSchema();
    ASSERT_NE(schema, nullptr);
    EXPECT_EQ(schema->GetClassName(), "DrawingLayoutFrame");
    // This compares the exact text, so the spaces around the dashes count.
    EXPECT_EQ(schema->GetClassId().GetText(), "17C38F8F - 40A0 - 43F3 - 96DC - F46BD0802164");
    struct Row {
        const char* name;
        const char* type;
        unsigned attributes;
    };
    const Row expected[] = {
        {"pOwnerElement", "kest::IElement*", 0x111},
        {"LayoutId", "ElementId", 0x111},
        {"LayoutScale", "std::wstring", 0x111},
        {"LayoutCode", "std::wstring", 0x111},
        {"LayoutName", "std::wstring", 0x111},
        {"LayoutNumber", "std::wstring", 0x111},
        {"IsInPreviewView", "Bool", 0},
    };
    const auto& properties = schema->GetProperties();
    // The size check has to be fatal: with more properties than rows, the loop below would read
    // past the end of the table.
    ASSERT_EQ(properties.size(), std::size(expected));
    for (size_t i = 0; i < properties.size(); ++i) {
        EXPECT_EQ(properties[i].Name, expected[i].name) << i;
        EXPECT_EQ(properties[i].TypeString, expected[i].type) << i;
        EXPECT_EQ(properties[i].Attributes, expected[i].attributes) << i;
    }
}

TEST(FrameClass, ItsImplementationLiesUnderTheInstances) {
    const kest::UniIdentity uid = IDrawingLayoutFrame::GetImplementationUid();
    EXPECT_EQ(uid.GetName(), "DrawingLayoutFrame");
    // Both sides pass through ToString, so the braces in the literal do not have to match the
    // format that ToString writes.
    EXPECT_EQ(kest::GuidUtils::ToString(uid.GetGuid()),
              kest::GuidUtils::ToString(kest::GuidUtils::FromString("{91cf098a-0f4f-4f71-6096-ad80315455dc}")));
    const kest::IImplementationUidTreeManager* tree = kest::IImplementationUidTreeManager::Get();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->GetParent(uid).HasSameGUID(kest::IInstance::GetImplementationUid()));
}

TEST(FrameClass, ANewFrameHasTheDefaults) {
    DrawingLayoutFrame frame;
    EXPECT_EQ(frame.GetOwnerElement(), nullptr);
    EXPECT_EQ(frame.GetLayoutId(), kest::ElementId::InvalidID);
    EXPECT_EQ(frame.GetLayoutScale(), L"-");
    EXPECT_EQ(frame.GetLayoutCode(), L"A01");
    EXPECT_EQ(frame.GetLayoutName(), L"新图纸（1）");
    EXPECT_FALSE(frame.GetIsInPreviewView());
    // Copies keep every field, the owner included.
    frame.SetLayoutCode(L"B07");
    // The frame's own address serves as a recognisable non-null owner. It is not an element, so
    // the pointer may only be compared here; calls that go through the owner must not be added to
    // this test.
    frame.SetOwnerElement(reinterpret_cast<kest::IElement*>(&frame));
    DrawingLayoutFrame copy(frame);
    EXPECT_EQ(copy.GetLayoutCode(), L"B07");
    EXPECT_EQ(copy.GetOwnerElement(), frame.GetOwnerElement());
    copy.SetOwnerElement(nullptr);
}

TEST(FrameClass, AnswersItsKindsAndItsFaces) {
    DrawingLayoutFrame frame;
    // Converting to a base gives the address of that base part, which can differ from the address
    // of the whole object when a class has several bases. QueryObject has to answer the address
    // that fits the kind asked for, so each expectation names its own face.
    const IDrawingLayoutFrame* face = &frame;
    const kest::IExternalData* data = &frame;
    EXPECT_EQ(frame.QueryObject(nullptr), nullptr);
    EXPECT_EQ(frame.QueryObject(DrawingLayoutFrame::ClassType()), &frame);
    EXPECT_EQ(frame.QueryObject(IDrawingLayoutFrame::ClassType()), face);
    EXPECT_EQ(frame.QueryObject(qim::IDrawingEntity::ClassType()), static_cast<const qim::IDrawingEntity*>(face));
    EXPECT_EQ(frame.QueryObject(kest::IExternalData::ClassType()), data);
    // Wrapping in std::string makes the comparison go by characters, not by pointer.
    EXPECT_EQ(std::string(frame.ObjectKind()), "qim::DrawingLayoutFrame");
    EXPECT_EQ(std::string(IDrawingLayoutFrame::ClassType()), "qim::IDrawingLayoutFrame");
    // A kind the frame does not have answers null, just like the null kind above.
    EXPECT_EQ(frame.QueryObject(qim::ITypeEntity::ClassType()), nullptr);
}

TEST_F(FrameTest, EntityFaceComesFromTheInstance) {
    EXPECT_EQ(m_frame->GetElementId(), m_instance->GetElementId());
    EXPECT_EQ(m_frame->GetName(), L"图框实例");
    EXPECT_EQ(m_frame->GetCategoryUid(), qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME);
    EXPECT_EQ(m_frame->GetDocument(), m_document.get());
    EXPECT_TRUE(m_frame->GetHostElementIds().empty());
    EXPECT_EQ(m_frame->GetTopOwnerObject(), kest::ObjectCast<kest::NdbObject>(m_instance));
    EXPECT_EQ(m_instance->GetBasicInformation()->GetTypeId(), m_type->GetElementId());

    // With no owner there is nothing to forward to, so each getter falls back to its empty value:
    // the invalid id, an empty name, the invalid uid or null.
    DrawingLayoutFrame loose;
    EXPECT_EQ(loose.GetElementId(), kest::ElementId::InvalidID);
    EXPECT_EQ(loose.GetName(), L"");
    EXPECT_EQ(loose.GetCategoryUid(), kest::UniIdentity::InvalidUid);
    EXPECT_EQ(loose.GetDocument(), nullptr);
    EXPECT_EQ(loose.GetTopOwnerObject(), nullptr);
}

TEST_F(FrameTest, GetFindsTheFrameDataOrAnswersNotAFrame) {
    EXPECT_EQ(IDrawingLayoutFrame::Get(m_instance), static_cast<const IDrawingLayoutFrame*>(m_frame));
    EXPECT_TRUE(Warnings().empty());

    EXPECT_EQ(IDrawingLayoutFrame::Get(nullptr), nullptr);
    // A frame instance whose creation stopped before its data was stored.
    kest::IInstance* bare = m_type->CreateInstance(L"图框实例", kest::InstanceCreationFlag::Normal,
                                                   kest::ElementCreationOptions::Normal, true);
    EXPECT_EQ(IDrawingLayoutFrame::Get(bare), nullptr);
    // Warnings accumulate across calls: the first entry belongs to the null instance, the second
    // to the instance without data.
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"pInstance为空", L"pData为空"}));

    // Data of another class under the key: not a frame, without a warning.
    ClearWarnings();
    auto other = kest::OwnerPtr<qim::ViewportTitleType>(new qim::ViewportTitleType());
    // This is the same key the fixture stores the frame under, so the lookup finds data and has to
    // reject it by its class.
    bare->GetExternalDataComponent()->SetExternalData(L"QvEntityExternalDataId",
                                                      kest::TransferOwnership<kest::IExternalData>(std::move(other)));
    EXPECT_EQ(IDrawingLayoutFrame::Get(bare), nullptr);
    EXPECT_TRUE(Warnings().empty());

    // Deleted data.
    m_instance->GetExternalDataComponent()->DeleteExternalData(L"QvEntityExternalDataId");
    EXPECT_EQ(IDrawingLayoutFrame::Get(m_instance), nullptr);
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"pData为空"}));
}

TEST_F(FrameTest, TheModelViewIsTheSheetsOwnView) {
    EXPECT_EQ(m_frame->GetModelViewId(), m_sheet->GetModelViewId());
    // The setter takes a view id but what changes is LayoutId: the frame moves to the sheet that
    // shows the view. GetModelViewId then works back from that sheet, so the two ids stay in step.
    m_frame->SetModelViewId(m_otherSheet->GetModelViewId());
    EXPECT_EQ(m_frame->GetLayoutId(), SheetId(m_otherSheet));
    EXPECT_EQ(m_frame->GetModelViewId(), m_otherSheet->GetModelViewId());

    // A view no sheet shows: no change, no warning.
    kest::IModelView* plan = kest::IModelView::Create(m_document.get(), L"一层平面图", L"PlanViewType", 0.01);
    m_frame->SetModelViewId(plan->GetElementId());
    EXPECT_EQ(m_frame->GetLayoutId(), SheetId(m_otherSheet));
    // A missing sheet element: the invalid id without a warning.
    m_frame->SetLayoutId(plan->GetElementId());
    EXPECT_EQ(m_frame->GetModelViewId(), kest::ElementId::InvalidID);
    EXPECT_TRUE(Warnings().empty());

    // A generic element that is no sheet.
    kest::IGenericElement* notSheet = kest::IGenericElement::Create(m_document.get(), L"x", kest::UniIdentity());
    // Unlike the plan view, this element passes as a generic element but carries no layout, and
    // that is the case that warns. The list was still empty just before, so the single entry comes
    // from here.
    m_frame->SetLayoutId(notSheet->GetElementId());
    EXPECT_EQ(m_frame->GetModelViewId(), kest::ElementId::InvalidID);
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"pLayout为空"}));
}

TEST(FrameClass, WithoutOwnerTheViewOperationsWarn) {
    // The recorder is declared before the frame so that it is already listening when the first
    // call is made.
    qimtest::WarningRecorder warnings;
    DrawingLayoutFrame frame;
    EXPECT_EQ(frame.GetModelViewId(), kest::ElementId::InvalidID);
    frame.SetModelViewId(kest::ElementId(3));
    frame.SetLayoutName(L"改名");
    // The id 3 was not stored and the new name was refused: without a document, both setters leave
    // the fields at their defaults.
    EXPECT_EQ(frame.GetLayoutId(), kest::ElementId::InvalidID);
    EXPECT_EQ(frame.GetLayoutName(), L"新图纸（1）");
    EXPECT_EQ(warnings.Messages(), (std::vector<std::wstring>{L"pDoc为空", L"pDrawingLayoutMgr为空", L"pDoc为空"}));
}

// Keeps the ids in the order they are reported, duplicates included, so comparing the vector also
// catches an id reported twice.
class CopyReporter final : public kest::ICopyStrategyReporter {
public:
    void ReportToCopy(const kest::ElementId& id) override { Reported.push_back(id); }
    std::vector<kest::ElementId> Reported;
};

TEST_F(FrameTest, CopyMoveAndParentAnswers) {
    kest::ICopyContext context;
    CopyReporter reporter;
    m_frame->Report(context, reporter);
    // Only the owning instance is reported for copying; the sheet is not, although it appears
    // among the strong parents below.
    EXPECT_EQ(reporter.Reported, (std::vector<kest::ElementId>{m_instance->GetElementId()}));
    // The preset text shows whether CanBeCopied writes to the reason: it refuses, yet leaves the
    // string alone.
    std::wstring reason = L"unchanged";
    EXPECT_FALSE(m_frame->CanBeCopied(&reason));
    EXPECT_EQ(reason, L"unchanged");
    EXPECT_TRUE(m_frame->ShouldBeCopiedTogether(context));
    EXPECT_TRUE(m_frame->IsStrongParentsNeedCopied());

    kest::ElementParentList parents;
    m_frame->ReportParents(parents);
    // The order is part of the check: the owning instance first, then the sheet from LayoutId.
    EXPECT_EQ(parents.Strong, (std::vector<kest::ElementId>{m_instance->GetElementId(), SheetId(m_sheet)}));
    EXPECT_TRUE(parents.Weak.empty());

    const kest::Matrix4d move = kest::Matrix4d::Translation({10, 20, 0});
    EXPECT_TRUE(m_frame->CanBeMove());
    EXPECT_TRUE(m_frame->CanBeRotated());
    EXPECT_TRUE(m_frame->Transform(move));
    EXPECT_TRUE(m_frame->TransformWithHostElements(move, {}));
    // Moving the frame by (10, 20, 0) succeeds but must not detach it from its sheet.
    EXPECT_EQ(m_frame->GetLayoutId(), SheetId(m_sheet));
}

}  // namespace
