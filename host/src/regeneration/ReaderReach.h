#pragma once
#include <functional>
#include <vector>

#include "foundation/ElementIdSet.h"
#include "kest/Document.h"
#include "kest/Regeneration.h"
#include "regeneration/DependencyGraph.h"
#include "regeneration/RelationBuilder.h"

namespace kest {

class Document;

// The calculators that may read a data item, built when first needed.
//
// What a calculator may read: the data of its own element and of the
// elements that element depends on, that is, reports as parents (strong or
// weak), directly or through other parents. So whoever reads an element's
// data is the element itself or one of its dependants, which the document's
// index knows; an element no mark reaches keeps no calculators, and the
// first edit after an open costs what depends on it. Checking mode verifies
// the rule for every calculator that runs.
class ReaderReach {
public:
    // `queued` tells the elements left to the next run's rebuild.
    ReaderReach(IDocument& document, DependencyGraph& graph, RelationBuilder& builder,
                std::function<bool(const ElementId&)> queued)
        : m_document(document), m_graph(graph), m_builder(builder), m_queued(std::move(queued)) {}

    void StartRun(RunNumber run);
    // Builds, once per run, the calculators of the id's element and of everything depending on it.
    void Reach(const RegenDataId& id);
    // Builds every element not built yet (checking mode: the whole graph).
    void BuildAll();
    // Reports each input of the node that the rule does not let it read.
    void CheckInputs(const CalculatorNode& node, const std::vector<IRegenerationObserver*>& observers);

private:
    void Build(const ElementId& element);
    void AppendDependants(const ElementId& element);
    std::vector<ElementId> Ancestors(const ElementId& element) const;

    IDocument& m_document;
    const Document* m_host = nullptr;  // found on first use: the engine is made while the document is
    DependencyGraph& m_graph;
    RelationBuilder& m_builder;
    std::function<bool(const ElementId&)> m_queued;
    RunNumber m_run = 0;
    ElementIdSet m_reached;  // in this run
    std::vector<ElementId> m_todo;
    std::vector<NodeIndex> m_ignored;
};

}  // namespace kest
