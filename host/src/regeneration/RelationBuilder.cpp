/*
 * Asks elements for their calculators and enters them in the graph with their inputs.
 * RebuildElement serves new, changed and deleted elements alike, while RefreshInputs also serves
 * the evaluator just before a calculator is planned.
 */
#include "regeneration/RelationBuilder.h"

#include <algorithm>

#include "kest/Element.h"
#include "kest/ExternalData.h"
#include "kest/RegenerationComponent.h"

namespace kest {

void CalculatorCollection::AddCalculator(OwnerPtr<ICalculator> calculator, bool runWhenAdded) {
    if (calculator) m_items.push_back({std::move(calculator), runWhenAdded});
}

void CollectElementCalculators(const IElement& element, ICalculatorCollection& collection) {
    const auto* regeneration = element.GetComponent<IElementRegenerationComponent>();
    // Disabling calculators silences this component only; those of the external data below are
    // still collected.
    if (regeneration && regeneration->AreCalculatorsEnabled()) regeneration->GetCalculators(&collection);
    const IExternalDataComponent* component = element.GetExternalDataComponent();
    if (!component) return;
    for (const std::wstring& key : component->GetKeys())
        if (const IExternalData* data = component->GetExternalData(key)) data->GetCalculators(&collection);
}

void RelationBuilder::RebuildElement(IDocument& document, DependencyGraph& graph, const ElementId& id, RunNumber run,
                                     std::vector<NodeIndex>& runWhenAdded) {
    // Asked before DropElement, since it separates a new element from a changed one: only a new
    // one starts its run-when-added calculators.
    const bool known = graph.HasElement(id);
    graph.DropElement(id);
    const IElement* element = document.GetElement(id);
    if (!element) return;
    graph.MarkBuilt(id);
    CalculatorCollection collection;
    CollectElementCalculators(*element, collection);
    for (CalculatorCollection::Item& item : collection.Items()) {
        const NodeIndex node = graph.Add(std::move(item.Calculator), id, item.RunWhenAdded);
        RefreshInputs(graph, node, run);
        if (item.RunWhenAdded && !known) runWhenAdded.push_back(node);
    }
}

void RelationBuilder::RefreshInputs(DependencyGraph& graph, NodeIndex index, RunNumber run) {
    CalculatorNode& node = graph.Node(index);
    // Later plans of the same run keep the inputs collected first, including those RebuildElement
    // has just read.
    if (node.InputsRun == run) return;
    node.InputsRun = run;
    m_scratch.clear();
    node.Calculator->ReportInputDataIds(m_scratch);
    // Each id once, in report order.
    auto end = m_scratch.begin();
    // Compacts in place, with `end` behind the last id kept: 7, 9, 7 becomes 7, 9.
    for (auto it = m_scratch.begin(); it != m_scratch.end(); ++it)
        if (std::find(m_scratch.begin(), end, *it) == end) *end++ = *it;
    m_scratch.erase(end, m_scratch.end());
    // The fingerprint spares reading the old list in the common case; equal
    // fingerprints of different lists of one length are left to chance.
    const size_t count = node.InputCount < CalculatorNode::kManyInputs ? node.InputCount : node.Inputs.size();
    // A different length settles it without computing a fingerprint. Unchanged inputs return here
    // and leave the graph's relations untouched.
    if (m_scratch.size() == count && DependencyGraph::Fingerprint(m_scratch) == node.InputsFingerprint) return;
    graph.SetInputs(index, m_scratch);
}

}  // namespace kest
