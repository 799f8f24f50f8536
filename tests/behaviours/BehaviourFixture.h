/*
 * Gives title tests a document that has been regenerated once, and a record of the calculators
 * that run afterwards. SetUp equips the title with its components, registers the recorder and
 * regenerates; Regenerate empties the run list first, so what it returns belongs to that run
 * alone. CalculatorList lets a test hold a title's calculators and call them directly, without the
 * document's regeneration.
 */
#pragma once
#include <string>
#include <vector>

#include "../titles/TitleFixture.h"
#include "QimDrawingLayoutComponent.h"
#include "kest/ElementModelShape.h"
#include "kest/Regeneration.h"

namespace behaviourtest {

// What a document's regeneration ran, as "calculator name@element id".
class RunRecorder final : public kest::IRegenerationObserver {
public:
    // The element id keeps calculators of the same name on different titles apart: name X on
    // element 12 becomes "X@12". On builds the same form, so the two must change together.
    void OnCalculatorExecuted(const kest::ICalculator& calculator) override {
        Ran.push_back(calculator.GetCalculatorName() + L"@" + std::to_wstring(calculator.GetRegenDataId().ObjectId));
    }
    // Cycle records pile up over regenerations, since Regenerate clears Ran only. The names carry
    // no element id; CycleIds tells whose data was involved.
    void OnCycleSkipped(const std::vector<const kest::ICalculator*>& calculators,
                        const std::vector<kest::RegenDataId>& ids) override {
        for (const kest::ICalculator* calculator : calculators) CycleNames.push_back(calculator->GetCalculatorName());
        CycleIds.insert(CycleIds.end(), ids.begin(), ids.end());
    }
    std::vector<std::wstring> Ran;
    std::vector<std::wstring> CycleNames;
    std::vector<kest::RegenDataId> CycleIds;
};

// Keeps the calculators a component hands over.
class CalculatorList final : public kest::ICalculatorCollection {
public:
    // Both vectors grow together, so RunWhenAdded[i] belongs to Calculators[i].
    void AddCalculator(kest::OwnerPtr<kest::ICalculator> calculator, bool runWhenAdded) override {
        RunWhenAdded.push_back(runWhenAdded);
        Calculators.push_back(std::move(calculator));
    }
    // Gives the first match or null. The list keeps ownership, so the pointer is good only while
    // the list lives.
    kest::ICalculator* ByName(const std::wstring& name) {
        for (auto& calculator : Calculators)
            if (calculator->GetCalculatorName() == name) return calculator.get();
        return nullptr;
    }
    std::vector<kest::OwnerPtr<kest::ICalculator>> Calculators;
    std::vector<bool> RunWhenAdded;
};

// The title fixture's title with the three components title creation gives,
// placed under its viewport with the offset the box recomputation keeps, and
// regenerated once; a recorder sees every later regeneration.
class BehaviourTest : public titletest::TitleTest {
protected:
    void SetUp() override {
        TitleTest::SetUp();
        // Comes before the regeneration so that the title's calculators take part in it. Warnings
        // are cleared last, so a test starts with none from the set-up.
        Equip(m_title);
        m_document->AddRegenerationObserver(&m_runs);
        Regenerate();
        ClearWarnings();
    }
    void TearDown() override {
        // The document was given a pointer to a member of this fixture, so it is taken back before
        // the base class tears down.
        m_document->RemoveRegenerationObserver(&m_runs);
        TitleTest::TearDown();
    }

    static void Equip(titletest::TitleProbe* title) {
        kest::IElement* element = title->GetOwnerElement();
        element->SetComponent<kest::IElementRegenerationComponent>(
            kest::OwnerPtr<kest::IElementRegenerationComponent>(new qim::ViewportTitleRegenerationComponent(element)));
        element->SetComponent<kest::IElementViewSpecificShapeComponent>(
            kest::OwnerPtr<kest::IElementViewSpecificShapeComponent>(
                new qim::ViewportTitleViewSpecificShapeComponent()));
        element->SetComponent<kest::IElementTransformationComponent>(
            kest::OwnerPtr<kest::IElementTransformationComponent>(new qim::ViewportTitleTransformationComponent()));
        title->SetName(title->GetAssociatedViewName());
        title->SetDefaultBoundingBox();
        // Needs the default box from the line above. With the viewport corner at (100, 50) and the
        // box minimum at (0, 0) the difference is (100, 50), and the next line lowers it to (100,
        // 49).
        kest::Vector3d offset = title->GetViewport()->GetLeftDownPoint() - title->GetBoundingBox().GetMinPoint();
        offset.SetY(offset.Y() - 1.0);
        title->SetOffsetFromViewportLeftDownPoint(offset);
    }

    // The names of the calculators run, in order.
    std::vector<std::wstring> Regenerate() {
        m_runs.Ran.clear();
        m_document->Regenerate();
        return m_runs.Ran;
    }

    std::wstring On(const std::wstring& name, const qim::ViewportTitle* title) const {
        return name + L"@" + std::to_wstring(title->GetOwnerElementId().AsInt64());
    }

    // Meant for a title that has been through Equip, which puts the regeneration component there.
    CalculatorList Calculators(const qim::ViewportTitle* title) const {
        CalculatorList list;
        title->GetOwnerElement()->GetComponent<kest::IElementRegenerationComponent>()->GetCalculators(&list);
        return list;
    }

    const kest::IGraphicsElementShape* ModelGraphics(const qim::ViewportTitle* title) const {
        return title->GetOwnerElement()->GetElementModelShape()->GetGraphicsElementShape();
    }

    // Goes by the style's element id through the manager, which turns a const style into one a
    // test can edit.
    qim::TextStyle* EditableStyle(const qim::TextStyle* style) const {
        return qim::TextStyleManager::Get(m_document.get())->GetTextStyle(style->GetOwnerElementId());
    }

    RunRecorder m_runs;
};

}  // namespace behaviourtest
