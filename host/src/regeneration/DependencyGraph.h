#pragma once
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "kest/ElementId.h"
#include "kest/OwnerPtr.h"
#include "kest/Regeneration.h"

namespace kest {

using NodeIndex = uint32_t;

// Numbers runs, ordering passes and flushes; wrapping takes 2^32 runs.
using RunNumber = uint32_t;

// One calculator in the graph. The first cache line holds what a run reads
// for every calculator; the second what changes rarely.
struct alignas(64) CalculatorNode {
    OwnerPtr<ICalculator> Calculator;
    const void* OutputReaders = nullptr;  // the readers' index list, found once per epoch
    uint64_t Stamp = 0;                   // changes with every new input list; index entries carry it
    uint64_t InputsFingerprint = 0;       // of Inputs, to see at once that a report is unchanged
    RunNumber InputsRun = 0;              // the run that collected Inputs
    RunNumber ScheduledRun = 0;           // the run that put it in its plan
    RunNumber DoneRun = 0;                // the run that executed or skipped it
    RunNumber VisitPass = 0;              // ordering pass (Evaluator)
    uint32_t VisitIndex = 0;
    uint32_t LowLink = 0;
    RunNumber OutputReadersEpoch = 0;
    bool Alive : 1 = false;  // false for a free slot and once the element is deleted
    bool OnStack : 1 = false;
    bool ReadsItself : 1 = false;
    bool RunWhenAdded : 1 = false;
    uint16_t InputCount = 0;  // of Inputs, saturated at kManyInputs

    RegenDataId Output;
    ElementId Element;
    std::vector<RegenDataId> Inputs;  // as last reported, each once
    RunNumber FlushSerial = 0;        // the mark flush that took it last (MarkFlusher)

    static constexpr uint16_t kManyInputs = 0xFFFF;
};
static_assert(sizeof(CalculatorNode) == 128, "a calculator node is two cache lines");

// The calculators of a document by element, and for every data id the
// calculators that read it. Entries of replaced input lists and dropped
// calculators are left in the index and skipped; a list is compacted once
// half of it is stale, so upkeep stays proportional to what changed.
class DependencyGraph {
public:
    NodeIndex Add(OwnerPtr<ICalculator> calculator, const ElementId& element, bool runWhenAdded);
    // A hash of the list, equal for equal lists.
    static uint64_t Fingerprint(const std::vector<RegenDataId>& ids);
    // Replaces the node's input list and indexes it.
    void SetInputs(NodeIndex node, std::vector<RegenDataId> inputs);
    // Destroys the element's calculators.
    void DropElement(const ElementId& element);
    // The element's calculators stop taking part; they are destroyed by DropElement.
    void RetireElement(const ElementId& element);
    // The element's calculators are in the graph, even if it has none.
    void MarkBuilt(const ElementId& element) { m_byElement.try_emplace(element); }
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
    RunNumber m_bucketEpoch = 1;  // changes whenever a list is added or removed
};

}  // namespace kest
