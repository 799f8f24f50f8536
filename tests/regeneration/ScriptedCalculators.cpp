/*
 * Runs regenerations whose calculators do what a test's list of steps says, and records what the
 * regenerator reports back. AddScripted puts the steps in one shared vector that the fixture, the
 * element's external data and the calculators made from it all hold, so a step edited through
 * ScriptOf is seen by calculators that already exist. The observer callbacks append to the
 * fixture's lists. Regenerate empties only the list of calculators that ran, so cycles, undeclared
 * uses and out-of-reach inputs add up over a whole test.
 */
#include "ScriptedCalculators.h"

#include "qim/BuiltInCategoryUniIdentities.h"

namespace qimtest {

// The base class is initialised before m_script, so the output id is read from the script before
// the pointer is moved away. The step must be a valid index, because operator[] does not check it.
ScriptedCalculator::ScriptedCalculator(kest::IDocument* document, Script script, size_t step)
    : QimCalculatorBase(document, (*script)[step].Output), m_script(std::move(script)), m_step(step) {
    ++Living();
}

ScriptedCalculator::~ScriptedCalculator() { --Living(); }

int& ScriptedCalculator::Living() {
    static int s_living = 0;
    return s_living;
}

void ScriptedCalculator::ReportInputDataIds(std::vector<kest::RegenDataId>& inputIds) const {
    const Step& step = (*m_script)[m_step];
    // With three inputs and a ReportLimit of 1 only the first id is reported; the default limit,
    // the largest size_t, lets the whole list through.
    for (size_t i = 0; i < step.Inputs.size() && i < step.ReportLimit; ++i) inputIds.push_back(step.Inputs[i]);
}

void ScriptedCalculator::Execute() {
    // Calling an empty std::function would throw, so a step without Work does nothing. The
    // reference points into the shared vector, so Work must not add or remove steps while it runs.
    if (const auto& work = (*m_script)[m_step].Work) work();
}

kest::IElement* ScriptedCalculator::GetTargetElement() const {
    return GetDocument()->GetElement(kest::ElementId(GetRegenDataId().ObjectId));
}

void ScriptedData::GetCalculators(kest::ICalculatorCollection* calculators) const {
    // Data not yet attached to an element hands its calculators a null document.
    kest::IDocument* document = m_owner ? m_owner->GetDocument() : nullptr;
    for (size_t i = 0; i < m_script->size(); ++i)
        calculators->AddCalculator(kest::OwnerPtr<kest::ICalculator>(new ScriptedCalculator(document, m_script, i)),
                                   (*m_script)[i].RunWhenAdded);
}

void RegenerationTest::SetUp() {
    DocumentTest::SetUp();
    m_document->AddRegenerationObserver(this);
    m_holder =
        kest::IGenericElement::Create(m_document.get(), L"holder", qim::BuiltInCategoryUniIdentities::BICU_DETAIL_LINE);
}

void RegenerationTest::TearDown() {
    // The observer is taken off while m_document is still there to be asked.
    m_document->RemoveRegenerationObserver(this);
    DocumentTest::TearDown();
    m_scripts.clear();
    // The count is static and shared by the tests of the process, so a calculator left over here
    // would also upset the count of later tests.
    EXPECT_EQ(ScriptedCalculator::Living(), 0) << "the document destroys its calculators";
}

void RegenerationTest::OnCalculatorExecuted(const kest::ICalculator& calculator) {
    m_ran.push_back(calculator.GetCalculatorName());
}

void RegenerationTest::OnCycleSkipped(const std::vector<const kest::ICalculator*>& calculators,
                                      const std::vector<kest::RegenDataId>& ids) {
    std::vector<std::wstring> names;
    names.reserve(calculators.size());
    for (const kest::ICalculator* calculator : calculators) names.push_back(calculator->GetCalculatorName());
    m_cycles.push_back(names);
    m_cycleIds.push_back(ids);
}

void RegenerationTest::OnUndeclaredDataUse(const kest::ICalculator& calculator, const kest::RegenDataId& id,
                                           bool isOutput) {
    m_undeclared.push_back(calculator.GetCalculatorName() + (isOutput ? L" writes " : L" reads ") +
                           std::to_wstring(id.DataId));
}

void RegenerationTest::OnInputOutOfReach(const kest::ICalculator& calculator, const kest::RegenDataId& id) {
    m_outOfReach.push_back(calculator.GetCalculatorName() + L" " + std::to_wstring(id.DataId));
}

kest::IGenericElement* RegenerationTest::AddScripted(std::vector<Step> steps) {
    auto* element = kest::IGenericElement::Create(m_document.get(), L"scripted",
                                                  qim::BuiltInCategoryUniIdentities::BICU_DETAIL_LINE);
    auto script = std::make_shared<std::vector<Step>>(std::move(steps));
    // The holder's id becomes the weak parent of the new element, so m_holder must exist first;
    // SetUp creates it.
    element->GetExternalDataComponent()->SetExternalData(
        L"script", kest::OwnerPtr<kest::IExternalData>(new ScriptedData(script, m_holder->GetElementId())));
    m_scripts.emplace_back(element, script);
    return element;
}

Script RegenerationTest::ScriptOf(const kest::IElement* element) {
    // Elements are matched by address, and one not made by AddScripted gives a null script.
    for (const auto& [owner, script] : m_scripts)
        if (owner == element) return script;
    return nullptr;
}

kest::RegenDataId RegenerationTest::Data(const std::string& name) const {
    return {m_holder->GetElementId().AsInt64(), kest::IRegeneratorDataIdCreator::CreateRegenDataId(name, "RegenTest"),
            -1};
}

std::vector<std::wstring> RegenerationTest::Regenerate() {
    // Clearing first makes the answer cover this run alone, even when calculators ran earlier in
    // the test.
    m_ran.clear();
    m_document->Regenerate();
    return m_ran;
}

}  // namespace qimtest
