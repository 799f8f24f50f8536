/*
 * Prepares the setting shared by the frame tests and offers helpers for sheet ids, parameter ids
 * and text parameters. SetUp builds in order of dependency: sheets, type, instance, then the frame
 * data, which receives its owner and sheet id before the instance takes it over. The member
 * pointers own nothing, so they are usable only as long as the objects behind them exist.
 */
#pragma once
#include <gtest/gtest.h>

#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutFrame.h"
#include "TestSupport.h"
#include "kest/Document.h"
#include "kest/DrawingLayout.h"
#include "kest/GenericElement.h"
#include "kest/ModelView.h"
#include "kest/Parameter.h"
#include "kest/ParameterDefinition.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qimtest {

// A document with the sheets "建施-01" and "建施-02" and a frame instance of
// a frame type whose data is bound to the first sheet.
class FrameTest : public DocumentTest {
protected:
    void SetUp() override {
        DocumentTest::SetUp();
        kest::IDocument* doc = m_document.get();
        kest::IDrawingLayoutManager* sheets = kest::IDrawingLayoutManager::Get(doc, nullptr);
        m_sheet = sheets->CreateDrawingLayout(L"建施-01", nullptr);
        m_otherSheet = sheets->CreateDrawingLayout(L"建施-02", nullptr);
        m_type =
            kest::IInstanceType::Create(doc, L"图框", qim::BuiltInCategoryUniIdentities::BICU_QIM_DRWAING_LAYOUT_FRAME);
        m_instance = m_type->CreateInstance(L"图框实例", kest::InstanceCreationFlag::Normal,
                                            kest::ElementCreationOptions::Normal, true);
        auto frame = kest::OwnerPtr<qim::DrawingLayoutFrame>(new qim::DrawingLayoutFrame());
        // The raw pointer has to be taken now, because moving the owner into SetExternalData below
        // leaves it empty.
        m_frame = frame.get();
        m_frame->SetOwnerElement(m_instance);
        m_frame->SetLayoutId(SheetId(m_sheet));
        m_instance->GetExternalDataComponent()->SetExternalData(
            L"QvEntityExternalDataId", kest::TransferOwnership<kest::IExternalData>(std::move(frame)));
        // Messages raised during the setup are dropped, so each test compares its warnings against
        // an empty start.
        ClearWarnings();
    }

    // LayoutId holds the id of the element that owns the sheet, which is not the id of the sheet's
    // model view.
    static kest::ElementId SheetId(const kest::IDrawingLayout* sheet) {
        return sheet->GetOwnerElement()->GetElementId();
    }

    // The answer comes from this document's library; for another document the uid has to be looked
    // up there.
    int IdOf(const kest::IParameterDefinition* definition) const {
        return kest::IParameterDefinitionLibrary::Get(m_document.get())
            ->GetParameterDefinitionIdByUid(definition->GetUid());
    }

    kest::OwnerPtr<kest::IParameter> TextParameter(const kest::IParameterDefinition* definition,
                                                   const std::wstring& value) const {
        // Only the definition's uid goes into the parameter, and the storage type is fixed to
        // String, so the helper suits text definitions only. The caller owns the result.
        auto p = kest::IParameter::CreateParameter(m_document.get(), kest::ParameterStorageType::String,
                                                   {false, false, true}, definition->GetUid(),
                                                   kest::ParameterProcessType::GeneralParameter);
        p->SetValueAsString(value);
        return p;
    }

    kest::IDrawingLayout* m_sheet = nullptr;
    kest::IDrawingLayout* m_otherSheet = nullptr;
    kest::IInstanceType* m_type = nullptr;
    kest::IInstance* m_instance = nullptr;
    // Valid only while the instance keeps this data under its key.
    qim::DrawingLayoutFrame* m_frame = nullptr;
};

}  // namespace qimtest
