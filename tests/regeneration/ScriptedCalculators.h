#pragma once
// Elements whose calculators follow a script: what each reports, writes and
// does when it runs. The script is kept by the test, so it can change
// between runs without the element changing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Fakes.h"
#include "TestSupport.h"
#include "kest/ExternalData.h"
#include "kest/GenericElement.h"
#include "kest/Regeneration.h"
#include "qim/CalculatorBase.h"

namespace qimtest {

struct Step {
    std::wstring Name{};
    kest::RegenDataId Output{};
    std::vector<kest::RegenDataId> Inputs{};
    std::function<void()> Work{};                  // what Execute does besides nothing
    size_t ReportLimit = static_cast<size_t>(-1);  // a report that fails after this many ids
    bool RunWhenAdded = false;
};
using Script = std::shared_ptr<std::vector<Step>>;

class ScriptedCalculator final : public qim::QimCalculatorBase {
public:
    ScriptedCalculator(kest::IDocument* document, Script script, size_t step);
    ~ScriptedCalculator() override;
    void ReportInputDataIds(std::vector<kest::RegenDataId>& inputIds) const override;
    void Execute() override;
    std::wstring GetCalculatorName() const override { return (*m_script)[m_step].Name; }
    kest::IElement* GetTargetElement() const override;

    static int& Living();  // calculators not yet destroyed

private:
    Script m_script;
    size_t m_step;
};

// External data that hands out one new calculator per step. Its element
// depends on the element whose data the steps read.
class ScriptedData final : public qimtest::FakeComponent<kest::IExternalData> {
public:
    ScriptedData(Script script, const kest::ElementId& readsFrom)
        : m_script(std::move(script)), m_readsFrom(readsFrom) {}
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter& reporter) const override { reporter.ReportWeak(m_readsFrom); }
    void GetCalculators(kest::ICalculatorCollection* calculators) const override;
    void ReportParameterDefinitions(std::vector<int>*) const override {}
    kest::OwnerPtr<kest::IParameter> GetNativeParameter(int) const override { return nullptr; }
    bool SetNativeParameter(const kest::IParameter*, std::wstring*) override { return false; }
    bool IsParameterModifiable(int) const override { return false; }
    void Report(const kest::ICopyContext&, kest::ICopyStrategyReporter&) const override {}
    void UpdateAfterCopy(const kest::ICopyContext&) override {}
    void UpdateForWeakParentCopied(const kest::IDocument*, const kest::IElement*,
                                   const kest::IElement*) const override {}
    bool ShouldBeCopiedTogether(const kest::ICopyContext&) const override { return false; }
    bool IsStrongParentsNeedCopied() const override { return false; }
    bool CanBeCopied(std::wstring*) const override { return false; }
    bool Transform(const kest::Matrix4d&) override { return false; }

private:
    Script m_script;
    kest::ElementId m_readsFrom;
};

// A document whose regeneration is watched: which calculators ran, which
// cycles were skipped, which undeclared data uses were seen.
class RegenerationTest : public DocumentTest, public kest::IRegenerationObserver {
protected:
    void SetUp() override;
    void TearDown() override;

    void OnCalculatorExecuted(const kest::ICalculator& calculator) override;
    void OnCycleSkipped(const std::vector<const kest::ICalculator*>& calculators,
                        const std::vector<kest::RegenDataId>& ids) override;
    void OnUndeclaredDataUse(const kest::ICalculator& calculator, const kest::RegenDataId& id, bool isOutput) override;
    void OnInputOutOfReach(const kest::ICalculator& calculator, const kest::RegenDataId& id) override;

    // A new element with the calculators of `steps`; the script stays reachable.
    kest::IGenericElement* AddScripted(std::vector<Step> steps);
    Script ScriptOf(const kest::IElement* element);
    // A data id of the holder element, one per name.
    kest::RegenDataId Data(const std::string& name) const;
    void Mark(const kest::RegenDataId& id) { m_document->GetRegenerator()->MarkRegenDataId(id); }
    // Regenerates and answers the names of the calculators that ran, in order.
    std::vector<std::wstring> Regenerate();

    kest::IGenericElement* m_holder = nullptr;
    std::vector<std::wstring> m_ran;
    std::vector<std::vector<std::wstring>> m_cycles;
    std::vector<std::vector<kest::RegenDataId>> m_cycleIds;
    std::vector<std::wstring> m_undeclared;  // "name reads|writes data-index"
    std::vector<std::wstring> m_outOfReach;  // "name data-index"

private:
    std::vector<std::pair<const kest::IElement*, Script>> m_scripts;
};

}  // namespace qimtest
