/*
 * Saves the fixture's document to a temporary file, opens that file as a second document and
 * checks that the frame, its type, its sheet and the links between them survive. Element ids noted
 * before saving are the bridge between the two documents, since the fixture's pointers still lead
 * into the first one. The frame's texts are changed from their defaults beforehand, so a field
 * lost on the way shows up.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "FrameFixture.h"
#include "kest/DocumentFile.h"

namespace {

namespace fs = std::filesystem;

class FrameFile : public qimtest::FrameTest {
protected:
    void SetUp() override {
        FrameTest::SetUp();
        // The process id keeps test processes that run at the same time from sharing a file.
        m_path = (fs::temp_directory_path() / ("qim-frame-" + std::to_string(::getpid()) + ".qdoc")).string();
    }
    void TearDown() override {
        // With an error_code, remove reports a failure instead of throwing, so the base TearDown
        // still runs.
        std::error_code ec;
        fs::remove(m_path, ec);
        FrameTest::TearDown();
    }
    std::string m_path;
};

TEST_F(FrameFile, SaveAndOpenKeepTheFrame) {
    m_frame->SetLayoutName(L"建施-09");
    m_frame->SetLayoutCode(L"A3");
    m_frame->SetLayoutScale(L"1:100");
    // The temporary owner returned by TextParameter lives until this full expression ends, so its
    // raw pointer is good for this call only.
    ASSERT_TRUE(m_frame->SetNativeParameter(
        TextParameter(GetParamDef_DrawingLayoutNumberBuiltInParameter(), L"JS-01").get(), nullptr));
    const kest::ElementId instanceId = m_instance->GetElementId();
    const kest::ElementId typeId = m_type->GetElementId();
    const kest::ElementId sheetId = SheetId(m_sheet);

    const kest::DocumentFileResult saved = kest::DocumentFile::Save(m_document.get(), m_path);
    ASSERT_TRUE(saved.Succeeded) << kest::ToUtf8(saved.Error);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(m_path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    // The result object keeps owning the document; doc and whatever is fetched through it must not
    // outlive opened.
    kest::IDocument* doc = opened.Document.get();

    const auto* instance = kest::ObjectCast<kest::IInstance>(doc->GetElement(instanceId));
    ASSERT_NE(instance, nullptr);
    EXPECT_EQ(instance->GetBasicInformation()->GetTypeId(), typeId);
    EXPECT_NE(kest::ObjectCast<kest::IInstanceType>(doc->GetElement(typeId)), nullptr);
    const qim::IDrawingLayoutFrame* frame = qim::IDrawingLayoutFrame::Get(instance);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetLayoutId(), sheetId);
    EXPECT_EQ(frame->GetLayoutName(), L"建施-09");
    EXPECT_EQ(frame->GetLayoutCode(), L"A3");
    EXPECT_EQ(frame->GetLayoutScale(), L"1:100");
    EXPECT_FALSE(frame->GetIsInPreviewView());
    // The owner link has to lead to the reopened document, not to the one that was saved.
    EXPECT_EQ(frame->GetDocument(), doc);
    // The parameter id is looked up again by uid in the opened document's own library instead of
    // reusing an id from the first document.
    const int openedNumberId = kest::IParameterDefinitionLibrary::Get(doc)->GetParameterDefinitionIdByUid(
        GetParamDef_DrawingLayoutNumberBuiltInParameter()->GetUid());
    const auto* data = kest::ObjectCast<qim::DrawingLayoutFrame>(frame);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->GetNativeParameter(openedNumberId)->GetValueAsString(), L"JS-01");

    const auto* sheet = kest::ObjectCast<kest::IGenericElement>(doc->GetElement(sheetId));
    ASSERT_NE(sheet, nullptr);
    const auto* layout = kest::ObjectCast<kest::IDrawingLayout>(sheet->GetExternalObject());
    ASSERT_NE(layout, nullptr);
    // The sheet was created as "建施-01"; SetLayoutName on the frame renamed the sheet and its model
    // view too, and both new names have to be stored.
    EXPECT_EQ(layout->GetName(), L"建施-09");
    EXPECT_EQ(layout->GetModelView()->GetName(), L"建施-09");
    EXPECT_EQ(frame->GetModelViewId(), layout->GetModelViewId());
}

}  // namespace
