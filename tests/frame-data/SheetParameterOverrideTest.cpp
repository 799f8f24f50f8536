/*
 * Checks what parameter override objects answer when asked whether a parameter can be edited, is
 * visible, or has its name or validator overridden, and how those objects behave once attached to
 * an element. A table compares the sheet's override, the retired viewport override and the frame's
 * override for several parameter ids. Further tests follow the owner link, which the sheet's
 * override keeps and the other two drop. The last one saves and opens a document twice through two
 * temporary files, to show that a stored retired override is still read as its own class.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimDrawingLayoutFrameBehavior.h"
#include "QimDrawingLayoutParameterCustomizedOverride.h"
#include "QimViewPortViewParameterCustomizedOverride.h"
#include "TestSupport.h"
#include "kest/DocumentFile.h"
#include "kest/ElementParameters.h"
#include "kest/ElementPosition.h"
#include "kest/GenericElement.h"
#include "kest/ParameterDefinition.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace {

using qim::DrawingLayoutParameterCustomizedOverride;
using qim::ViewPortViewParameterCustomizedOverride;

// The flags come in pairs: the first says whether the override speaks on the matter, the second
// what it says. {true, false} for modifiable therefore locks the parameter, while {false, true}
// leaves the question to the host. Rows are filled by position, so the field order here must match
// the order in AnswersOf and in the tables.
struct Answers {
    bool overrideModifiable, modifiable, overrideVisible, visible, overrideName, overrideValidator;
    bool operator==(const Answers&) const = default;
};

// The name and validator are checked here because the expected values are the same for the
// overrides tested. An overrideValidator of true together with this null validator means that the
// parameter is to have no validator.
Answers AnswersOf(const kest::IParameterOverride& o) {
    EXPECT_EQ(o.GetName(), L"");
    EXPECT_EQ(o.GetValidator(), nullptr);
    return {o.ShouldOverrideIsModifiable(),  o.IsModifiable(),
            o.ShouldOverrideIsUserVisible(), o.IsUserVisible(),
            o.ShouldOverrideGetName(),       o.ShouldOverrideGetValidator()};
}

TEST(SheetParameterOverrides, AnswerAsTheirTableSays) {
    const kest::UniIdentity uid = GetParamDef_DrawingLayoutNameBuiltInParameter()->GetUid();
    DrawingLayoutParameterCustomizedOverride sheet(uid, nullptr);
    ViewPortViewParameterCustomizedOverride retired(uid);
    DrawingLayoutParameterCustomizedOverride defaulted;
    const kest::UniIdentity scale = GetParamDef_DrawingLayoutScaleBuiltInParameter()->GetUid();
    const kest::UniIdentity code = GetParamDef_DrawingLayoutCodeBuiltInParameter()->GetUid();
    const kest::UniIdentity number = GetParamDef_DrawingLayoutNumberBuiltInParameter()->GetUid();
    const kest::UniIdentity plane = kest::GetParamDef_AssociatedPlaneBuiltInParameter()->GetUid();
    const kest::UniIdentity offset = kest::GetParamDef_BottomOffsetBuiltInParameter()->GetUid();
    // One frame override per parameter, because its answers depend on the identity it was built
    // with; the sheet's and the retired override are tried with a single parameter.
    const qim::DrawingLayoutFrameParameterCustomizedOverride frameScale(scale), frameCode(code), frameName(uid),
        frameNumber(number), framePlane(plane), frameOffset(offset), frameDefaulted;
    // Has the GUID of the scale but a different name. It must still answer as the scale does, so
    // the choice may not depend on the name.
    const qim::DrawingLayoutFrameParameterCustomizedOverride frameScaleRenamed(
        kest::UniIdentity::Create(scale.GetGuid(), "another name"));
    struct Row {
        const char* what;
        // The row refers to the object and does not copy it, so the overrides must be declared
        // before the table and outlive it.
        const kest::IParameterOverride& o;
        Answers answers;
        kest::UniIdentity uid;
    };
    const Row rows[] = {
        // editable but hidden; name and validator the host's
        {"sheet", sheet, {true, true, true, false, false, false}, uid},
        {"sheet by default", defaulted, {true, true, true, false, false, false}, kest::UniIdentity::InvalidUid},
        // editable, no validator; visibility and name the host's
        {"retired", retired, {true, true, false, true, false, true}, uid},
        // the frame's: the scale shown but locked, code and name shown, the others hidden; never a validator
        {"frame scale", frameScale, {true, false, true, true, false, true}, scale},
        {"frame scale by GUID alone", frameScaleRenamed, {true, false, true, true, false, true}, scale},
        {"frame code", frameCode, {true, true, true, true, false, true}, code},
        {"frame name", frameName, {true, true, true, true, false, true}, uid},
        {"frame number", frameNumber, {true, true, true, false, false, true}, number},
        {"frame associated plane", framePlane, {true, true, true, false, false, true}, plane},
        {"frame bottom offset", frameOffset, {true, true, true, false, false, true}, offset},
        {"frame by default", frameDefaulted, {true, true, true, false, false, true}, kest::UniIdentity::InvalidUid},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(AnswersOf(row.o), row.answers);
        // Compares GUIDs only, which lets the row with the changed name be matched against the
        // plain scale identity.
        EXPECT_TRUE(row.o.GetUniIdentity().HasSameGUID(row.uid));
        // None of the overrides in the table was given an element, the sheet's one being built
        // with an explicit null.
        EXPECT_EQ(row.o.GetOwnerElement(), nullptr);
    }
    EXPECT_EQ(std::string(sheet.ObjectKind()), "qim::DrawingLayoutParameterCustomizedOverride");
    EXPECT_EQ(std::string(retired.ObjectKind()), "qim::ViewPortViewParameterCustomizedOverride");
    // The cast must also give back the same address, not merely something that is not null.
    EXPECT_EQ(kest::ObjectCast<kest::IParameterOverride>(&retired), &retired);

    qim::DrawingLayoutFrameParameterCustomizedOverride loose(code);
    kest::OwnerPtr<kest::IDocument> document = kest::IDocument::Create(L"owner");
    // The call answers true even though nothing is kept, so a true result does not tell the caller
    // that the owner was stored.
    EXPECT_TRUE(loose.SetOwnerElement(kest::IGenericElement::Create(document.get(), L"x", kest::UniIdentity())));
    EXPECT_EQ(loose.GetOwnerElement(), nullptr) << "the frame override keeps no owner";
}

class SheetOverrideOwner : public qimtest::DocumentTest {};

TEST_F(SheetOverrideOwner, TheSheetOverrideKeepsItsOwnerTheRetiredOneNone) {
    kest::IGenericElement* element = kest::IGenericElement::Create(
        m_document.get(), L"建施-01", qim::BuiltInCategoryUniIdentities::BICU_DRAWING_LAYOUT);
    const kest::UniIdentity uid = GetParamDef_DrawingLayoutCodeBuiltInParameter()->GetUid();
    DrawingLayoutParameterCustomizedOverride sheet(uid, element);
    EXPECT_EQ(sheet.GetOwnerElement(), element);
    // A copy takes over the owner as well as the identity, so it points to the same element as the
    // original.
    DrawingLayoutParameterCustomizedOverride copy(sheet);
    EXPECT_EQ(copy.GetOwnerElement(), element);
    EXPECT_TRUE(copy.GetUniIdentity().HasSameGUID(uid));

    // Created after the element, so the events of creating it are not recorded and the list covers
    // the owner calls alone.
    qimtest::ChangeRecorder changes;
    DrawingLayoutParameterCustomizedOverride loose;
    EXPECT_TRUE(loose.SetOwnerElement(element));
    EXPECT_EQ(loose.GetOwnerElement(), element);
    ViewPortViewParameterCustomizedOverride retired(uid);
    EXPECT_TRUE(retired.SetOwnerElement(element));
    EXPECT_EQ(retired.GetOwnerElement(), nullptr);
    // Setting an owner is not a change to the document, whether the override keeps the link or
    // drops it.
    EXPECT_TRUE(changes.Events().empty());
}

class RetiredOverrideFile : public qimtest::DocumentTest {
protected:
    // Removal goes through an error_code, so a file that was never written, because an assertion
    // ended the test early, raises no exception. The base class's own teardown runs last.
    void TearDown() override {
        std::error_code ec;
        for (const std::string& path : {First(), Second()}) std::filesystem::remove(path, ec);
        DocumentTest::TearDown();
    }
    // The process id in the name keeps test processes running side by side from overwriting each
    // other's files. Within one process the paths are the same on every call, so the test and the
    // teardown agree on them.
    static std::string PathOf(const char* name) {
        return (std::filesystem::temp_directory_path() / ("qim-override-" + std::to_string(::getpid()) + name))
            .string();
    }
    static std::string First() { return PathOf("-1.qdoc"); }
    static std::string Second() { return PathOf("-2.qdoc"); }
};

TEST_F(RetiredOverrideFile, ADocumentHoldingTheRetiredOverrideOpensAndSavesItBack) {
    const kest::UniIdentity uid = GetParamDef_ViewportViewNameBuiltInParameter()->GetUid();
    kest::IGenericElement* viewport =
        kest::IGenericElement::Create(m_document.get(), L"1", qim::BuiltInCategoryUniIdentities::BICU_DRAWING_VIEWPORT);
    // The new override is handed over in an OwnerPtr, so the element's parameters take ownership
    // and the test must not delete it.
    ASSERT_TRUE(viewport->GetElementParameters()->AddIndividualParameterOverride(
        kest::OwnerPtr<kest::IParameterOverride>(new ViewPortViewParameterCustomizedOverride(uid))));
    kest::IGenericElement* sheet = kest::IGenericElement::Create(
        m_document.get(), L"建施-01", qim::BuiltInCategoryUniIdentities::BICU_DRAWING_LAYOUT);
    const kest::UniIdentity codeUid = GetParamDef_DrawingLayoutCodeBuiltInParameter()->GetUid();
    // Built without an owner on purpose: the owner seen after opening must then come from the host
    // and not from this constructor.
    ASSERT_TRUE(sheet->GetElementParameters()->AddIndividualParameterOverride(
        kest::OwnerPtr<kest::IParameterOverride>(new DrawingLayoutParameterCustomizedOverride(codeUid, nullptr))));
    // The ids are what links the two documents. An element pointer of the original document says
    // nothing about the opened one, so elements are looked up again by id.
    const kest::ElementId viewportId = viewport->GetElementId();
    const kest::ElementId sheetId = sheet->GetElementId();
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), First()).Succeeded);

    kest::DocumentFileResult opened = kest::DocumentFile::Open(First());
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    const kest::IElement* openedViewport = opened.Document->GetElement(viewportId);
    ASSERT_NE(openedViewport, nullptr);
    const kest::IParameterOverride* retired =
        openedViewport->GetElementParameters()->GetIndividualParameterOverride(uid);
    // Casting to the concrete class shows that the file brought back this very type and not some
    // other override for the same parameter.
    ASSERT_NE(kest::ObjectCast<ViewPortViewParameterCustomizedOverride>(retired), nullptr);
    // The same answers as the "retired" row of the table, now from an object read from a file.
    EXPECT_EQ(AnswersOf(*retired), (Answers{true, true, false, true, false, true}));
    const kest::IParameterOverride* hidden =
        opened.Document->GetElement(sheetId)->GetElementParameters()->GetIndividualParameterOverride(codeUid);
    ASSERT_NE(kest::ObjectCast<DrawingLayoutParameterCustomizedOverride>(hidden), nullptr);
    // The host binds the override it takes to its element.
    EXPECT_EQ(hidden->GetOwnerElement(), opened.Document->GetElement(sheetId));

    // Saved back, it is read again as the same retired override.
    ASSERT_TRUE(kest::DocumentFile::Save(opened.Document.get(), Second()).Succeeded);
    // The second file holds what the opened document wrote, so this reads the result of a full
    // open and save, not the original save again.
    kest::DocumentFileResult again = kest::DocumentFile::Open(Second());
    ASSERT_TRUE(again.Succeeded) << kest::ToUtf8(again.Error);
    const kest::IParameterOverride* back =
        again.Document->GetElement(viewportId)->GetElementParameters()->GetIndividualParameterOverride(uid);
    ASSERT_NE(kest::ObjectCast<ViewPortViewParameterCustomizedOverride>(back), nullptr);
    EXPECT_TRUE(back->GetUniIdentity().HasSameGUID(uid));
    // The name is compared separately because HasSameGUID would also accept an identity whose name
    // was lost.
    EXPECT_EQ(back->GetUniIdentity().GetName(), uid.GetName());
}

}  // namespace
