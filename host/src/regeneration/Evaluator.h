#pragma once
#include <vector>

#include "kest/Regeneration.h"
#include "regeneration/DependencyGraph.h"
#include "regeneration/MarkFlusher.h"
#include "regeneration/RelationBuilder.h"

namespace kest {

// What one run works with; the engine owns all of it.
struct RunContext {
    DependencyGraph& Graph;
    RelationBuilder& Builder;
    MarkFlusher& Flusher;
    // Marks made while a calculator executes, filled by the engine.
    std::vector<RegenDataId>& MarksInRun;
    const std::vector<IRegenerationObserver*>& Observers;
    uint64_t Run;
    // The node executing now, or -1.
    int64_t Current = -1;
};

// Runs scheduled calculators, writer before reader. Calculators that read
// each other's outputs in a circle are reported and skipped; what depends on
// them still runs.
class Evaluator {
public:
    // Executes `scheduled` and whatever marks made meanwhile schedule.
    void Run(RunContext& context, const std::vector<NodeIndex>& scheduled);

private:
    // Puts the open `nodes` in dependency order into m_plan.
    void Order(RunContext& context, const std::vector<NodeIndex>& nodes);
    // Scheduled in this run, not yet executed or skipped.
    bool IsOpen(const RunContext& context, NodeIndex node) const;
    void StrongConnect(RunContext& context, NodeIndex root);
    void EmitComponent(RunContext& context, NodeIndex root);
    void ReportCycle(RunContext& context, const std::vector<NodeIndex>& nodes);

    struct Frame {
        NodeIndex Node;
        size_t Begin;  // its successors are m_successors[Begin, End)
        size_t Next;
        size_t End;
    };
    std::vector<NodeIndex> m_plan;
    std::vector<NodeIndex> m_pending;
    std::vector<NodeIndex> m_newlyScheduled;
    std::vector<Frame> m_frames;
    std::vector<NodeIndex> m_successors;
    std::vector<NodeIndex> m_stack;
    std::vector<NodeIndex> m_component;
    uint64_t m_pass = 0;
    uint32_t m_visitIndex = 0;
};

}  // namespace kest
