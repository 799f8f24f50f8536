#pragma once
#include <vector>

#include "kest/Document.h"
#include "kest/Element.h"
#include "kest/Regeneration.h"
#include "regeneration/DependencyGraph.h"

namespace kest {

// Receives the calculators an element hands over.
class CalculatorCollection final : public ICalculatorCollection {
public:
    struct Item {
        OwnerPtr<ICalculator> Calculator;
        bool RunWhenAdded = false;
    };
    void AddCalculator(OwnerPtr<ICalculator> calculator, bool runWhenAdded) override;
    std::vector<Item>& Items() { return m_items; }

private:
    std::vector<Item> m_items;
};

// Every calculator of the element, created afresh.
void CollectElementCalculators(const IElement& element, ICalculatorCollection& collection);

// Turns calculators into graph relations: the calculators of changed elements
// and the input lists of the calculators about to run.
class RelationBuilder {
public:
    // Replaces the element's calculators by new ones, or drops them when the
    // document no longer has the element. New calculators of an element the
    // graph did not know that asked to run when added go to `runWhenAdded`.
    // The element counts as built afterwards, even with no calculators.
    void RebuildElement(IDocument& document, DependencyGraph& graph, const ElementId& element, RunNumber run,
                        std::vector<NodeIndex>& runWhenAdded);
    // Collects the node's inputs again, once per run.
    void RefreshInputs(DependencyGraph& graph, NodeIndex node, RunNumber run);

private:
    std::vector<RegenDataId> m_scratch;
};

}  // namespace kest
