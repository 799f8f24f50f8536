#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kest/ElementId.h"
#include "kest/OwnerPtr.h"
#include "kest/Regeneration.h"

namespace kest {

using NodeIndex = uint32_t;

// One calculator in the graph, with the bookkeeping of the run it was last part of.
struct CalculatorNode {
    OwnerPtr<ICalculator> Calculator;
    ElementId Element;
    RegenDataId Output;
    std::vector<RegenDataId> Inputs;  // as last reported, each once
    uint64_t Stamp = 0;               // changes with every new input list; index entries carry it
    bool Alive = false;               // false for a free slot and once the element is deleted
    bool RunWhenAdded = false;
    uint64_t InputsRun = 0;     // the run that collected Inputs
    uint64_t ScheduledRun = 0;  // the run that must execute it
    uint64_t DoneRun = 0;       // the run that executed or skipped it
    // Ordering pass (Evaluator).
    uint64_t VisitPass = 0;
    uint32_t VisitIndex = 0;
    uint32_t LowLink = 0;
    bool OnStack = false;
    // The index list of the output's readers, found once while no list comes or goes.
    const void* OutputReaders = nullptr;
    uint64_t OutputReadersEpoch = 0;
};

// The calculators of a document by element, and for every data id the
// calculators that read it. Entries of replaced input lists and dropped
// calculators are left in the index and skipped; a list is compacted once
// half of it is stale, so upkeep stays proportional to what changed.
class DependencyGraph {
public:
    NodeIndex Add(OwnerPtr<ICalculator> calculator, const ElementId& element, bool runWhenAdded);
    // Replaces the node's input list and indexes it.
    void SetInputs(NodeIndex node, std::vector<RegenDataId> inputs);
    // Destroys the element's calculators.
    void DropElement(const ElementId& element);
    // The element's calculators stop taking part; they are destroyed by DropElement.
    void RetireElement(const ElementId& element);
    bool HasElement(const ElementId& element) const { return m_byElement.count(element) > 0; }
    void Clear();

    CalculatorNode& Node(NodeIndex node) { return m_nodes[node]; }
    // Appends the live calculators whose current inputs contain `id`.
    void AppendReaders(const RegenDataId& id, std::vector<NodeIndex>& readers);
    // Appends the live calculators that read the node's output.
    void AppendReadersOfOutput(NodeIndex node, std::vector<NodeIndex>& readers);
    // Calls f(reader) for each live reader of the node's output; f must not change the graph.
    template <class F>
    void ForEachReaderOfOutput(NodeIndex node, F&& f) {
        const Bucket* bucket = OutputBucket(node);
        if (!bucket) return;
        for (const Entry& e : bucket->Entries)
            if (IsCurrent(e)) f(e.Node);
    }

private:
    struct Entry {
        NodeIndex Node;
        uint64_t Stamp;
    };
    struct Bucket {
        std::vector<Entry> Entries;
        size_t Stale = 0;
    };
    bool IsCurrent(const Entry& e) const { return m_nodes[e.Node].Alive && m_nodes[e.Node].Stamp == e.Stamp; }
    const Bucket* OutputBucket(NodeIndex node);
    void Index(NodeIndex node);
    void Unindex(const std::vector<RegenDataId>& ids);

    std::vector<CalculatorNode> m_nodes;
    std::vector<NodeIndex> m_free;
    std::unordered_map<RegenDataId, Bucket> m_readers;
    std::unordered_map<ElementId, std::vector<NodeIndex>> m_byElement;
    uint64_t m_nextStamp = 1;
    uint64_t m_bucketEpoch = 1;  // changes whenever a list is added or removed
};

}  // namespace kest
