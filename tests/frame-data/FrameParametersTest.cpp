/*
 * Checks how a drawing frame's name, number and code are read, written and reported as parameters,
 * and how a new name travels on to the frame's sheet and the sheet's model view. The fixture
 * starts with a frame named 新图纸（1） on a sheet named 建施-01, while 建施-02 is held by another sheet,
 * so a test can tell which of the two names was touched. A name the sheet refuses is not stored in
 * the frame either; the reason comes back through SetNativeParameter's message and through a
 * recorded warning. The last test repeats the parameter calls on a frame that has no owner
 * element.
 */
#include <gtest/gtest.h>

#include "FrameFixture.h"

namespace {

using qim::DrawingLayoutFrame;
using qimtest::FrameTest;

TEST_F(FrameTest, RenamingTheFrameRenamesItsSheetAndTheSheetsView) {
    m_frame->SetLayoutName(L"建施-03");
    EXPECT_EQ(m_frame->GetLayoutName(), L"建施-03");
    EXPECT_EQ(m_sheet->GetName(), L"建施-03");
    EXPECT_EQ(m_sheet->GetModelView()->GetName(), L"建施-03");
    // Looking the sheet up by its new name must give the fixture's own sheet, which shows that the
    // rename changed the existing sheet and that the manager finds it under the new name.
    EXPECT_EQ(kest::IDrawingLayoutManager::Get(m_document.get(), nullptr)->GetDrawingLayout(L"建施-03"), m_sheet);
    EXPECT_TRUE(Warnings().empty());
}

TEST_F(FrameTest, ANameAnotherSheetHasIsRefusedWithTheReason) {
    const int nameId = IdOf(GetParamDef_DrawingLayoutNameBuiltInParameter());
    std::wstring message;
    EXPECT_FALSE(m_frame->SetNativeParameter(
        TextParameter(GetParamDef_DrawingLayoutNameBuiltInParameter(), L"建施-02").get(), &message));
    // The message carries the bare reason, while the warning below puts 图纸改名被拒绝： in front of the
    // same text.
    EXPECT_EQ(message, L"图纸名称已存在");
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"图纸改名被拒绝：图纸名称已存在"}));
    // A refusal must leave no half-done rename: sheet, view and frame keep their names, and the
    // parameter reads the frame's old name too.
    EXPECT_EQ(m_sheet->GetName(), L"建施-01");
    EXPECT_EQ(m_sheet->GetModelView()->GetName(), L"建施-01");
    EXPECT_EQ(m_frame->GetLayoutName(), L"新图纸（1）");
    EXPECT_EQ(m_frame->GetNativeParameter(nameId)->GetValueAsString(), L"新图纸（1）");

    // The sheet's own name again is no conflict.
    EXPECT_TRUE(m_frame->SetNativeParameter(
        TextParameter(GetParamDef_DrawingLayoutNameBuiltInParameter(), L"建施-01").get(), &message));
    // The duplicate check has to leave out the sheet itself. The frame still held 新图纸（1） here, so
    // this write brings it in line with a sheet that already has the name.
    EXPECT_EQ(m_frame->GetLayoutName(), L"建施-01");

    std::wstring reason;
    // Asked directly, without the frame, the sheet refuses an empty name with a reason of its own,
    // different from the one for a duplicate.
    EXPECT_FALSE(m_sheet->SetName(L"", &reason));
    EXPECT_EQ(reason, L"图纸名称为空");
}

// The setter has no way to answer, so the sheet's refusal reaches the user as a warning.
TEST_F(FrameTest, ASheetNameTheSheetRefusesIsWarnedWithItsReasonAndNotStored) {
    const struct {
        std::wstring name;
        std::wstring reason;
    } cases[] = {{L"建施-02", L"图纸名称已存在"}, {L"", L"图纸名称为空"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        // The list is compared as a whole below, so warnings of the previous case must be gone
        // first.
        ClearWarnings();
        m_frame->SetLayoutName(c.name);
        EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"图纸改名被拒绝：" + c.reason}));
        // Both refusals leave the names as they were, so the second case starts from the same
        // state as the first without a reset.
        EXPECT_EQ(m_frame->GetLayoutName(), L"新图纸（1）");
        EXPECT_EQ(m_sheet->GetName(), L"建施-01");
        EXPECT_EQ(m_sheet->GetModelView()->GetName(), L"建施-01");
    }
}

TEST_F(FrameTest, TheNameParameterAnswersFalseWhenNothingWasStored) {
    struct Case {
        const char* what;
        bool genericElement;  // the frame's sheet id names a generic element without a sheet
        bool stored;
        std::wstring reason;
        std::vector<std::wstring> warnings;
    };
    // The first two rows expect the same outcome and differ in the id the loop gives the frame, so
    // they show that a missing element and an element of the wrong kind are treated alike.
    const Case cases[] = {
        {"sheet gone", false, false, L"图框的图纸不存在", {L"pElement为空"}},
        {"not a generic element", false, false, L"图框的图纸不存在", {L"pElement为空"}},
        {"generic element without a sheet", true, true, L"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearWarnings();
        // The id 9999 is meant to match no element and stays in force for the first row; the other
        // two rows replace it below.
        m_frame->SetLayoutId(kest::ElementId(9999));
        // The row's text selects this branch, so rewording it in the table would turn the case
        // into a second "sheet gone". The frame type is an element that exists but is not a
        // generic one.
        if (std::string(c.what) == "not a generic element") m_frame->SetLayoutId(m_type->GetElementId());
        if (c.genericElement)
            m_frame->SetLayoutId(
                kest::IGenericElement::Create(m_document.get(), L"x", kest::UniIdentity())->GetElementId());
        std::wstring message;
        const bool answered = m_frame->SetNativeParameter(
            TextParameter(GetParamDef_DrawingLayoutNameBuiltInParameter(), L"改名").get(), &message);
        EXPECT_EQ(answered, c.stored);
        EXPECT_EQ(message, c.reason);
        // With no sheet to object, the third row stores 改名 in the frame alone; the other rows keep
        // the initial name.
        EXPECT_EQ(m_frame->GetLayoutName(), c.stored ? L"改名" : L"新图纸（1）");
        EXPECT_EQ(Warnings(), c.warnings);
        // Puts the initial name back for a row that stored 改名, so that a row added after it would
        // still start from 新图纸（1）. A warning this call may record is dropped by ClearWarnings in
        // the next pass.
        m_frame->SetLayoutName(L"新图纸（1）");
    }
}

TEST_F(FrameTest, ReportsGetsAndSetsNumberCodeAndName) {
    const int numberId = IdOf(GetParamDef_DrawingLayoutNumberBuiltInParameter());
    const int codeId = IdOf(GetParamDef_DrawingLayoutCodeBuiltInParameter());
    const int nameId = IdOf(GetParamDef_DrawingLayoutNameBuiltInParameter());
    const int scaleId = IdOf(GetParamDef_DrawingLayoutScaleBuiltInParameter());

    // The -5 already in the list must survive, which shows that the ids are appended and the
    // caller's entries are kept.
    std::vector<int> ids{-5};
    m_frame->ReportParameterDefinitions(&ids);
    EXPECT_EQ(ids, (std::vector<int>{-5, numberId, codeId, nameId}));

    struct Row {
        const kest::IParameterDefinition* definition;
        std::wstring before;
        std::wstring edited;
    };
    const Row rows[] = {
        {GetParamDef_DrawingLayoutNumberBuiltInParameter(), L"", L"JS-07"},
        {GetParamDef_DrawingLayoutCodeBuiltInParameter(), L"A01", L"A2"},
        {GetParamDef_DrawingLayoutNameBuiltInParameter(), L"新图纸（1）", L"一层平面"},
    };
    // Takes each parameter through read, write and read back. The code, for example, must read
    // A01, accept A2 and then read A2.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.definition->GetUid().GetName());
        const int id = IdOf(row.definition);
        kest::OwnerPtr<kest::IParameter> p = m_frame->GetNativeParameter(id);
        // An assertion that ends the test is needed here, because p is dereferenced in the lines
        // that follow.
        ASSERT_TRUE(kest::IParameter::IsValidParameter(p));
        EXPECT_EQ(p->GetParameterDefinitionId(), id);
        EXPECT_EQ(p->GetStorageType(), kest::ParameterStorageType::String);
        EXPECT_EQ(p->GetAttributes(), kest::ParameterAttributes(false, false, true));
        EXPECT_EQ(p->GetProcessType(), kest::ParameterProcessType::GeneralParameter);
        EXPECT_EQ(p->GetValueAsString(), row.before);
        EXPECT_TRUE(m_frame->IsParameterModifiable(id));
        // The message argument may be null when the caller does not want the reason.
        EXPECT_TRUE(m_frame->SetNativeParameter(TextParameter(row.definition, row.edited).get(), nullptr));
        EXPECT_EQ(m_frame->GetNativeParameter(id)->GetValueAsString(), row.edited);
    }
    EXPECT_EQ(m_frame->GetLayoutCode(), L"A2");
    // Only the name reaches the sheet.
    EXPECT_EQ(m_sheet->GetName(), L"一层平面");

    // The scale is its override's, not the frame's.
    EXPECT_FALSE(kest::IParameter::IsValidParameter(m_frame->GetNativeParameter(scaleId)));
    EXPECT_FALSE(m_frame->SetNativeParameter(
        TextParameter(GetParamDef_DrawingLayoutScaleBuiltInParameter(), L"1:50").get(), nullptr));
    EXPECT_EQ(m_frame->GetLayoutScale(), L"-");
    EXPECT_TRUE(Warnings().empty());

    // A null list is answered with a warning. This comes after the check for no warnings because
    // it adds one.
    m_frame->ReportParameterDefinitions(nullptr);
    EXPECT_EQ(Warnings(), (std::vector<std::wstring>{L"pParamDefIds为空"}));
}

TEST(FrameWithoutOwner, ParameterOperationsWarnAndAnswerNeutrally) {
    qimtest::WarningRecorder warnings;
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"parameters");
    const kest::IParameterDefinition* code = GetParamDef_DrawingLayoutCodeBuiltInParameter();
    // The parameter comes from a separate document, since the frame under test has none to create
    // it with.
    auto parameter =
        kest::IParameter::CreateParameter(document.get(), kest::ParameterStorageType::String, {false, false, true},
                                          code->GetUid(), kest::ParameterProcessType::GeneralParameter);
    parameter->SetValueAsString(L"B2");
    const int codeId = parameter->GetParameterDefinitionId();

    // Default-constructed and bound to no element, the frame has no way to reach a document.
    DrawingLayoutFrame frame;
    std::vector<int> ids;
    frame.ReportParameterDefinitions(&ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(kest::IParameter::IsValidParameter(frame.GetNativeParameter(codeId)));
    EXPECT_FALSE(frame.SetNativeParameter(parameter.get(), nullptr));
    EXPECT_EQ(frame.GetLayoutCode(), L"A01");
    // Reporting, getting and setting add one warning each, and the code stays A01 although B2 was
    // offered.
    EXPECT_EQ(warnings.Messages(), (std::vector<std::wstring>{L"pDoc为空", L"pDoc为空", L"pDoc为空"}));
}

}  // namespace
