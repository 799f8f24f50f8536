// The host's parameter machinery with test-defined customizer, override and
// validator classes: who answers a parameter, what the panel shows, and what
// an edit through the panel writes.
#include <gtest/gtest.h>

#include <cstdio>

#include "Fakes.h"
#include "QimDrawingLayoutBuiltInParameterDefinitions.h"
#include "QimViewportTitleType.h"
#include "TestSupport.h"
#include "kest/DocumentFile.h"
#include "kest/ElementParameters.h"
#include "kest/ElementStatus.h"
#include "kest/GenericElement.h"
#include "kest/Parameter.h"
#include "kest/ParameterPanel.h"
#include "kest/ParameterValidator.h"
#include "qim/BuiltInCategoryUniIdentities.h"

namespace {

using kest::OwnerPtr;

// The tests borrow these built-in definitions for their uids, names and groups. The storage type
// is chosen where a parameter is created, so it does not have to follow from the definition.
const kest::IParameterDefinition* TextDefinition() { return GetParamDef_ViewportCodeBuiltInParameter(); }
const kest::IParameterDefinition* NumberDefinition() { return GetParamDef_ViewportTitlePositionTypeBuiltInParameter(); }
const kest::IParameterDefinition* StyleDefinition() { return GetParamDef_ViewportTitleStyleBuiltInParameter(); }

using qimtest::NotStored;

// Supplies a text (modifiable) and a number (read-only, refuses writes with a
// message), and optionally the title type's style.
class TestCustomizer final : public NotStored<kest::IElementParametersCustomizer> {
public:
    // The flag changes only what ReportParameterDefinitions lists. GetNativeParameter answers the
    // style either way, which lets the tests show that the host goes by the reported list.
    explicit TestCustomizer(bool withStyle = false) : m_withStyle(withStyle) {}
    // Called by the host on installing, and with null on removal. The owner must be set before any
    // call that needs a parameter id, because Id reaches the document through it.
    bool SetOwnerElement(kest::IElement* owner) override {
        m_owner = owner;
        return true;
    }
    kest::IElement* GetOwnerElement() override { return m_owner; }
    const kest::IElement* GetOwnerElement() const override { return m_owner; }

    // Builds a new parameter on every call and hands it to the caller, so changing the result has
    // no effect here until it is passed to SetNativeParameter. The values 7 and 42 are fixed and
    // differ from what the tests store elsewhere, which shows who gave an answer. Other ids give
    // null.
    OwnerPtr<kest::IParameter> GetNativeParameter(int id) const override {
        if (id == Id(TextDefinition())) return Make(TextDefinition(), kest::ParameterStorageType::String, m_text);
        if (id == Id(NumberDefinition())) return Make(NumberDefinition(), kest::ParameterStorageType::Int, L"7");
        if (id == Id(StyleDefinition())) return Make(StyleDefinition(), kest::ParameterStorageType::Int, L"42");
        return nullptr;
    }
    // Takes the text and refuses everything else, the style included, with the same message. The
    // message pointer may be null, so it is checked before the text is written.
    bool SetNativeParameter(const kest::IParameter* parameter, std::wstring* message) override {
        if (parameter->GetParameterDefinitionId() == Id(TextDefinition())) {
            m_text = parameter->GetValueAsString();
            return true;
        }
        if (message) *message = L"编号只读";
        return false;
    }
    // The order matters: the element reports these ids first and in this sequence, and the panel
    // lists its entries the same way, so the text is entry 0.
    void ReportParameterDefinitions(std::vector<int>* ids) const override {
        ids->push_back(Id(TextDefinition()));
        ids->push_back(Id(NumberDefinition()));
        if (m_withStyle) ids->push_back(Id(StyleDefinition()));
    }
    bool IsParameterModifiable(int id) const override { return id != Id(NumberDefinition()); }
    bool IsEnabled() const override { return m_enabled; }
    // Keeps a log of the edits the host announces, so that tests can check that an accepted edit
    // is announced once and a refused one is not announced.
    void OnParameterEdited(int id) override { m_edited.push_back(id); }

    std::wstring m_text = L"自定义";
    // While this is false the host passes over the customizer and asks the next source, though it
    // stays installed.
    bool m_enabled = true;
    std::vector<int> m_edited;

private:
    // Parameter ids belong to a document, so the definition's uid is resolved through the library
    // of the owner's document. It cannot be used before the customizer is installed.
    int Id(const kest::IParameterDefinition* d) const {
        return kest::IParameterDefinitionLibrary::Get(m_owner->GetDocument())
            ->GetParameterDefinitionIdByUid(d->GetUid());
    }
    // The value arrives as text for both storage types. For an integer it goes through std::stoi,
    // which throws when the text is not a number, so callers must pass digits such as "7". Any
    // other storage type would leave the new parameter without a value.
    OwnerPtr<kest::IParameter> Make(const kest::IParameterDefinition* d, kest::ParameterStorageType type,
                                    const std::wstring& value) const {
        auto p = kest::IParameter::CreateParameter(m_owner->GetDocument(), type, {false, false, true}, d->GetUid(),
                                                   kest::ParameterProcessType::GeneralParameter);
        if (type == kest::ParameterStorageType::String) p->SetValueAsString(value);
        if (type == kest::ParameterStorageType::Int) p->SetValueAsInt(std::stoi(value));
        return p;
    }
    // Not owned. It is null before installation and again after the host has replaced or removed
    // the customizer.
    kest::IElement* m_owner = nullptr;
    bool m_withStyle;
};

// Refuses an empty text, with a message.
class NonEmptyValidator final : public NotStored<kest::IParameterValidator> {
public:
    OwnerPtr<kest::IParameterValidator> Clone() const override {
        return OwnerPtr<kest::IParameterValidator>(new NonEmptyValidator());
    }
    // Callers must pass a string for the message, since a refusal writes to it. It is left
    // untouched when the text is accepted.
    bool Validate(const kest::IParameter* parameter, std::wstring* message) const override {
        if (!parameter->GetValueAsString().empty()) return true;
        *message = L"不能为空";
        return false;
    }
};

// Each flag that claims an answer stands just before the answer itself. The test table fills these
// fields by position, so {true, false, ...} means that modifiability is overridden and the answer
// is no. Reordering the fields would silently change the meaning of those rows.
struct OverrideAnswers {
    bool overrideModifiable = false, modifiable = false;
    bool overrideVisible = false, visible = false;
    bool overrideName = false;
    std::wstring name;
    bool overrideValidator = false;
    // Not owned, so the validator must live as long as edits can reach the override that carries
    // it.
    const kest::IParameterValidator* validator = nullptr;
};

OverrideAnswers OpenedForWriting() {
    OverrideAnswers answers;
    answers.overrideModifiable = true;
    answers.modifiable = true;
    return answers;
}

// Returns the stored answers as they are, without looking at the matching flag. An answer can
// therefore be set while its flag is off, and the tests can see whether the host respects the
// flag.
class TestOverride final : public NotStored<kest::IParameterOverride> {
public:
    TestOverride(kest::UniIdentity uid, OverrideAnswers answers) : m_uid(std::move(uid)), m_a(std::move(answers)) {}
    kest::UniIdentity GetUniIdentity() const override { return m_uid; }
    bool ShouldOverrideIsModifiable() const override { return m_a.overrideModifiable; }
    bool IsModifiable() const override { return m_a.modifiable; }
    bool ShouldOverrideIsUserVisible() const override { return m_a.overrideVisible; }
    bool IsUserVisible() const override { return m_a.visible; }
    bool ShouldOverrideGetName() const override { return m_a.overrideName; }
    std::wstring GetName() const override { return m_a.name; }
    bool ShouldOverrideGetValidator() const override { return m_a.overrideValidator; }
    const kest::IParameterValidator* GetValidator() const override { return m_a.validator; }
    kest::IElement* GetOwnerElement() override { return m_owner; }
    const kest::IElement* GetOwnerElement() const override { return m_owner; }
    bool SetOwnerElement(kest::IElement* owner) override {
        m_owner = owner;
        return true;
    }

private:
    kest::UniIdentity m_uid;
    OverrideAnswers m_a;
    kest::IElement* m_owner = nullptr;
};

class ParameterMachinery : public qimtest::DocumentTest {
protected:
    void SetUp() override {
        qimtest::DocumentTest::SetUp();
        m_element = kest::IGenericElement::Create(m_document.get(), L"元素",
                                                  qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
        m_parameters = m_element->GetElementParameters();
    }
    // The same lookup as in the customizer but through the fixture's document, so it also works
    // when no customizer is installed.
    int Id(const kest::IParameterDefinition* d) const {
        return kest::IParameterDefinitionLibrary::Get(m_document.get())->GetParameterDefinitionIdByUid(d->GetUid());
    }
    // The raw pointer is taken before ownership moves to the element. The customizer that was
    // there before is returned by the setter and dropped here, which destroys it, so pointers from
    // an earlier Install on the same element are no longer valid.
    TestCustomizer* Install(kest::IElement* element, bool withStyle = false) {
        auto customizer = OwnerPtr<kest::IElementParametersCustomizer>(new TestCustomizer(withStyle));
        auto* raw = static_cast<TestCustomizer*>(customizer.get());
        element->GetElementParameters()->SetElementParametersCustomizer(std::move(customizer));
        return raw;
    }
    OwnerPtr<kest::IParameter> IntParameter(const kest::IParameterDefinition* d, int value) {
        auto p =
            kest::IParameter::CreateParameter(m_document.get(), kest::ParameterStorageType::Int, {true, false, true},
                                              d->GetUid(), kest::ParameterProcessType::GeneralParameter);
        p->SetValueAsInt(value);
        return p;
    }
    // Builds a new panel on each call and so shows the current state. The search uses the
    // definition's name. No application presentations are passed, so texts come from the host
    // alone.
    kest::ParameterPanelEntry Entry(const kest::IParameterDefinition* d) {
        kest::ParameterPanelEntry entry;
        EXPECT_TRUE(kest::ParameterPanel(m_element).FindEntry(d->GetName(), entry));
        return entry;
    }

    kest::IGenericElement* m_element = nullptr;
    kest::IElementParameters* m_parameters = nullptr;
};

TEST_F(ParameterMachinery, InstallingACustomizerBindsItAndAnswersThePreviousOne) {
    TestCustomizer* first = Install(m_element);
    EXPECT_EQ(m_parameters->GetElementParametersCustomizer(), first);
    EXPECT_EQ(first->GetOwnerElement(), m_element);

    // Ownership of the old customizer comes back in previous, which keeps first alive for the
    // checks that follow.
    OwnerPtr<kest::IElementParametersCustomizer> previous = m_parameters->SetElementParametersCustomizer(
        OwnerPtr<kest::IElementParametersCustomizer>(new TestCustomizer()));
    EXPECT_EQ(previous.get(), first);
    EXPECT_EQ(first->GetOwnerElement(), nullptr);
    EXPECT_NE(m_parameters->GetElementParametersCustomizer(), first);

    // Passing null uninstalls and hands back the second customizer. The assignment also destroys
    // the first one, so first must not be dereferenced from here on. Uninstalling when nothing is
    // installed answers null.
    previous = m_parameters->SetElementParametersCustomizer(nullptr);
    EXPECT_NE(previous, nullptr);
    EXPECT_EQ(m_parameters->GetElementParametersCustomizer(), nullptr);
    EXPECT_EQ(m_parameters->SetElementParametersCustomizer(nullptr), nullptr);
}

// The style id is answered by the customizer while it reports it, then by the
// title type's external data, then by the host's stored parameter.
TEST_F(ParameterMachinery, LookUpsAndWritesAskTheCustomizerThenExternalDataThenTheHost) {
    auto* created =
        kest::ObjectCast<qim::ViewportTitleType>(qim::IViewportTitleType::Create(m_document.get(), L"标题类型"));
    ASSERT_NE(created, nullptr);
    kest::IElement* typeElement = created->GetOwnerElement();
    kest::IElementParameters* parameters = typeElement->GetElementParameters();
    auto* type = kest::ObjectCast<qim::ViewportTitleType>(
        typeElement->GetExternalDataComponent()->GetExternalData(L"QvEntityExternalDataId"));
    ASSERT_NE(type, nullptr);
    // The same style id now has three sources with different values: 42 from the customizer, 0
    // from the title type's external data and 9 stored by the host. The number read back tells
    // which source answered.
    ASSERT_TRUE(parameters->AddParameter(IntParameter(StyleDefinition(), 9)));
    TestCustomizer* customizer = Install(typeElement, true);
    const int style = Id(StyleDefinition());

    EXPECT_EQ(parameters->GetParameterById(style)->GetValueAsInt(), 42);
    EXPECT_EQ(parameters->GetParameterByUid(StyleDefinition()->GetUid())->GetValueAsInt(), 42);
    std::wstring message;
    // A refusal by the customizer ends the write. It is not passed on to the next source, so the
    // title type keeps style 0 and the customizer's message reaches the caller.
    EXPECT_FALSE(parameters->SetParameterWithMessage(IntParameter(StyleDefinition(), 2).get(), &message));
    EXPECT_EQ(message, L"编号只读");
    EXPECT_EQ(static_cast<int>(type->GetStyleType()), 0);

    // With the customizer disabled, the read gives the title type's 0 and the write of 2 lands in
    // the title type.
    customizer->m_enabled = false;
    EXPECT_EQ(parameters->GetParameterById(style)->GetValueAsInt(), 0);
    EXPECT_TRUE(parameters->SetParameter(IntParameter(StyleDefinition(), 2).get(), false));
    EXPECT_EQ(static_cast<int>(type->GetStyleType()), 2);

    // With the external data gone the host's own parameter answers. It still holds 9, which shows
    // that the earlier write of 2 went to the title type and nowhere else. The id is still
    // reported, and just once.
    typeElement->GetExternalDataComponent()->DeleteExternalData(L"QvEntityExternalDataId");
    EXPECT_EQ(parameters->GetParameterById(style)->GetValueAsInt(), 9);
    EXPECT_EQ(parameters->ReportParameterDefinitions(), (std::vector<int>{style}));
}

TEST_F(ParameterMachinery, ReportsEachIdOnceInRoutingOrder) {
    // The host stores the style first and the number second, yet the expected order is text,
    // number, style. The customizer's ids lead, the number is not repeated for the host's copy,
    // and the style comes last because this customizer does not report it.
    ASSERT_TRUE(m_parameters->AddParameter(IntParameter(StyleDefinition(), 1)));
    ASSERT_TRUE(m_parameters->AddParameter(IntParameter(NumberDefinition(), 1)));
    Install(m_element);
    EXPECT_EQ(m_parameters->ReportParameterDefinitions(),
              (std::vector<int>{Id(TextDefinition()), Id(NumberDefinition()), Id(StyleDefinition())}));
    EXPECT_TRUE(m_parameters->IsParameterModifiable(Id(TextDefinition())));
    // The host's copy of the number was created with the same flags as the style, which is
    // modifiable. The customizer reports the number too, and its answer decides.
    EXPECT_FALSE(m_parameters->IsParameterModifiable(Id(NumberDefinition())));
    EXPECT_TRUE(m_parameters->IsParameterModifiable(Id(StyleDefinition())));
}

TEST_F(ParameterMachinery, OverridesAreFoundByTheGuidAndOnlyOnePerDefinition) {
    const kest::UniIdentity uid = TextDefinition()->GetUid();
    auto first = OwnerPtr<kest::IParameterOverride>(new TestOverride(uid, {}));
    kest::IParameterOverride* raw = first.get();
    EXPECT_TRUE(m_parameters->AddIndividualParameterOverride(std::move(first)));
    EXPECT_EQ(raw->GetOwnerElement(), m_element);

    // The same guid under another name counts as the same definition: the lookup finds the first
    // override and a second one for it is turned down. The final check confirms that the refused
    // override and the null one left nothing behind.
    const kest::UniIdentity sameGuid = kest::UniIdentity::Create(uid.GetGuid(), "another name");
    EXPECT_EQ(m_parameters->GetIndividualParameterOverride(sameGuid), raw);
    EXPECT_FALSE(m_parameters->AddIndividualParameterOverride(
        OwnerPtr<kest::IParameterOverride>(new TestOverride(sameGuid, {}))));
    EXPECT_FALSE(m_parameters->AddIndividualParameterOverride(nullptr));
    EXPECT_EQ(m_parameters->GetIndividualParameterOverride(NumberDefinition()->GetUid()), nullptr);
    EXPECT_EQ(m_parameters->GetIndividualParameterOverrides(), (std::vector<const kest::IParameterOverride*>{raw}));
}

TEST_F(ParameterMachinery, ThePanelListsTheReportedParametersWithTheirTexts) {
    // Created with all three flags off, which makes the style both hidden and read-only in the
    // panel. Hidden entries are still listed and only marked as not visible.
    auto stored =
        kest::IParameter::CreateParameter(m_document.get(), kest::ParameterStorageType::Int, {false, false, false},
                                          StyleDefinition()->GetUid(), kest::ParameterProcessType::GeneralParameter);
    stored->SetValueAsInt(3);
    ASSERT_TRUE(m_parameters->AddParameter(std::move(stored)));
    Install(m_element);
    const std::vector<kest::ParameterPanelEntry> entries = kest::ParameterPanel(m_element).GetEntries();
    // Fatal on purpose: the loop below indexes the three expected rows by the number of entries,
    // so a longer list would read past their end.
    ASSERT_EQ(entries.size(), 3u);
    struct Row {
        const kest::IParameterDefinition* definition;
        std::wstring value;
        bool visible, modifiable;
    };
    // In reported order, with the customizer's ids before the host's. The style shows the stored 3
    // and not the customizer's 42, because the customizer does not report that id.
    const Row rows[] = {{TextDefinition(), L"自定义", true, true},
                        {NumberDefinition(), L"7", true, false},
                        {StyleDefinition(), L"3", false, false}};
    for (size_t i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(entries[i].ParameterId, Id(rows[i].definition));
        EXPECT_EQ(entries[i].DefinitionName, rows[i].definition->GetName());
        EXPECT_EQ(entries[i].ShownName, rows[i].definition->GetName());
        EXPECT_EQ(entries[i].GroupName, rows[i].definition->GetGroupName());
        EXPECT_EQ(entries[i].ValueText, rows[i].value);
        EXPECT_EQ(entries[i].IsVisible, rows[i].visible);
        EXPECT_EQ(entries[i].IsModifiable, rows[i].modifiable);
    }
}

// Each answer of an override counts only under its ShouldOverride....
TEST_F(ParameterMachinery, AnOverrideReplacesOnlyTheAnswersItOverrides) {
    struct Case {
        const char* what;
        OverrideAnswers answers;
        bool visible, modifiable;
        std::wstring shownName;
    };
    const std::wstring name = TextDefinition()->GetName();
    // The first row gives a new name while its flag is off, and the definition's own name must
    // still be shown. The other rows switch on one flag each and change one answer, leaving the
    // rest at the customizer's values.
    const Case cases[] = {
        {"nothing overridden", {false, false, false, false, false, L"别名"}, true, true, name},
        {"read-only", {true, false, false, false, false, L""}, true, false, name},
        {"hidden", {false, false, true, false, false, L""}, false, true, name},
        {"renamed", {false, false, false, false, true, L"别名"}, true, true, L"别名"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh element is needed for each row, since an element accepts one override per
        // definition and would refuse the next row's.
        SetUp();
        Install(m_element);
        m_parameters->AddIndividualParameterOverride(
            OwnerPtr<kest::IParameterOverride>(new TestOverride(TextDefinition()->GetUid(), c.answers)));
        const kest::ParameterPanelEntry entry = kest::ParameterPanel(m_element).GetEntries().at(0);
        EXPECT_EQ(entry.IsVisible, c.visible);
        EXPECT_EQ(entry.IsModifiable, c.modifiable);
        EXPECT_EQ(entry.ShownName, c.shownName);
    }
    // The number is read-only for the element; an override can open it.
    SetUp();
    Install(m_element);
    m_parameters->AddIndividualParameterOverride(
        OwnerPtr<kest::IParameterOverride>(new TestOverride(NumberDefinition()->GetUid(), OpenedForWriting())));
    EXPECT_TRUE(Entry(NumberDefinition()).IsModifiable);
}

TEST_F(ParameterMachinery, AnEditRunsTheValidatorAndWritesOnlyWhatItAccepts) {
    TestCustomizer* customizer = Install(m_element);
    // Lives in the test body because the override keeps only a pointer to it. It must be declared
    // where it outlasts the edits made through the panel below.
    NonEmptyValidator validator;
    OverrideAnswers answers;
    answers.overrideValidator = true;
    answers.validator = &validator;
    m_parameters->AddIndividualParameterOverride(
        OwnerPtr<kest::IParameterOverride>(new TestOverride(TextDefinition()->GetUid(), answers)));
    kest::ParameterPanel panel(m_element);
    const int text = Id(TextDefinition());

    // The validator runs before anything is written. Its message is returned unchanged, the
    // customizer keeps its text, and no edit is announced.
    kest::ParameterEditResult refused = panel.Edit(text, L"");
    EXPECT_FALSE(refused.Succeeded);
    EXPECT_EQ(refused.Message, L"不能为空");
    EXPECT_EQ(customizer->m_text, L"自定义");
    EXPECT_TRUE(customizer->m_edited.empty());

    // An accepted edit carries no message and is announced once with the parameter's id. The last
    // check reads through a new panel to show that the value came back from the customizer.
    kest::ParameterEditResult accepted = panel.Edit(text, L"新文字");
    EXPECT_TRUE(accepted.Succeeded);
    EXPECT_TRUE(accepted.Message.empty());
    EXPECT_EQ(customizer->m_text, L"新文字");
    EXPECT_EQ(customizer->m_edited, (std::vector<int>{text}));
    EXPECT_EQ(Entry(TextDefinition()).ValueText, L"新文字");
}

TEST_F(ParameterMachinery, RefusedEditsSayWhyAndChangeNothing) {
    TestCustomizer* customizer = Install(m_element);
    ASSERT_TRUE(m_parameters->AddParameter(IntParameter(StyleDefinition(), 3)));
    // A null validator under ShouldOverrideGetValidator means none: the empty text is written.
    OverrideAnswers noValidator;
    noValidator.overrideValidator = true;
    m_parameters->AddIndividualParameterOverride(
        OwnerPtr<kest::IParameterOverride>(new TestOverride(TextDefinition()->GetUid(), noValidator)));
    // The number opened by an override, so that the customizer's own refusal shows.
    m_parameters->AddIndividualParameterOverride(
        OwnerPtr<kest::IParameterOverride>(new TestOverride(NumberDefinition()->GetUid(), OpenedForWriting())));
    kest::ParameterPanel panel(m_element);

    struct Case {
        int id;
        std::wstring value;
        std::wstring message;
    };
    // Letters, a fraction and a number beyond the range of a 32-bit integer all fail as integers,
    // and nothing is cut or rounded to fit. These messages end without a list of allowed values,
    // since the panel has no application presentations. The 8 for the number is a valid integer
    // and gets as far as the customizer, whose own message is returned. The last id is reported by
    // no source.
    const Case cases[] = {
        {Id(StyleDefinition()), L"x", L"\"x\" is not a value of the parameter 标题样式"},
        {Id(StyleDefinition()), L"3.5", L"\"3.5\" is not a value of the parameter 标题样式"},
        {Id(StyleDefinition()), L"99999999999", L"\"99999999999\" is not a value of the parameter 标题样式"},
        {Id(NumberDefinition()), L"8", L"编号只读"},
        {Id(GetParamDef_ViewportViewNameBuiltInParameter()), L"8", L"the element has no such parameter"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(kest::ToUtf8(c.value));
        const kest::ParameterEditResult result = panel.Edit(c.id, c.value);
        EXPECT_FALSE(result.Succeeded);
        EXPECT_EQ(result.Message, c.message);
    }
    EXPECT_EQ(m_parameters->GetParameterById(Id(StyleDefinition()))->GetValueAsInt(), 3);
    EXPECT_TRUE(customizer->m_edited.empty());

    // Made after the check that no edit was announced, because this one succeeds and would add to
    // that log.
    EXPECT_TRUE(panel.Edit(Id(TextDefinition()), L"").Succeeded);
    EXPECT_EQ(customizer->m_text, L"");

    // Read-only for the element, and no override opens the style's stored twin.
    auto readOnly =
        kest::IParameter::CreateParameter(m_document.get(), kest::ParameterStorageType::Int, {true, false, false},
                                          StyleDefinition()->GetUid(), kest::ParameterProcessType::GeneralParameter);
    // Takes the place of the style parameter stored above. The panel was built earlier and still
    // meets the new one, so it reads the element at each edit. The input 4 is a valid integer, so
    // the refusal comes from the parameter being read-only.
    m_parameters->AddParameter(std::move(readOnly));
    EXPECT_EQ(panel.Edit(Id(StyleDefinition()), L"4").Message, L"the parameter 标题样式 cannot be modified");
}

TEST_F(ParameterMachinery, AnElementIsShownUntilItsStatusHidesIt) {
    kest::IElementStatus* status = m_element->GetComponent<kest::IElementStatus>();
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->IsVisible());
    EXPECT_TRUE(kest::IElementStatus::IsElementShown(m_element));
    // Clears what creating the element recorded, so that the changed id found below can only come
    // from hiding it.
    m_document->ClearChangeRecords();
    status->SetIsVisible(false);
    EXPECT_FALSE(kest::IElementStatus::IsElementShown(m_element));
    EXPECT_TRUE(m_document->GetChangedElementIds().count(m_element->GetElementId()));
    // The two empty cases differ: no element counts as not shown, while an element without a
    // status component counts as shown.
    EXPECT_FALSE(kest::IElementStatus::IsElementShown(nullptr));
    m_element->SetComponent<kest::IElementStatus>(nullptr);
    EXPECT_TRUE(kest::IElementStatus::IsElementShown(m_element));
}

TEST_F(ParameterMachinery, TheStatusIsKeptInTheFile) {
    // A second element left as created shows that the file keeps the status per element. With the
    // hidden one alone, a loader that hid everything would pass as well.
    kest::IGenericElement* other = kest::IGenericElement::Create(
        m_document.get(), L"另一个", qim::BuiltInCategoryUniIdentities::BICU_VIEWPORT_TITLE);
    m_element->GetComponent<kest::IElementStatus>()->SetIsVisible(false);
    const std::string path = ::testing::TempDir() + "status.qimdoc";
    ASSERT_TRUE(kest::DocumentFile::Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = kest::DocumentFile::Open(path);
    // Removed as soon as it has been read and before the assertion, so that a failed opening does
    // not leave the file behind.
    std::remove(path.c_str());
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    // The opened document is separate from the one saved, and its elements are found by the ids of
    // the originals, so the ids have to survive saving too.
    EXPECT_FALSE(kest::IElementStatus::IsElementShown(opened.Document->GetElement(m_element->GetElementId())));
    EXPECT_TRUE(kest::IElementStatus::IsElementShown(opened.Document->GetElement(other->GetElementId())));
}

}  // namespace
