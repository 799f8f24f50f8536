#pragma once
#include <vector>

#include "kest/Regeneration.h"
#include "regeneration/DependencyGraph.h"
#include "regeneration/MarkFlusher.h"
#include "regeneration/ReaderReach.h"
#include "regeneration/RelationBuilder.h"

namespace kest {

// What one run works with; the engine owns all of it.
struct RunContext {
    DependencyGraph& Graph;
    RelationBuilder& Builder;
    ReaderReach& Reach;
    MarkFlusher& Flusher;
    // Marks made while a calculator executes, filled by the engine.
    std::vector<RegenDataId>& MarksInRun;
    const std::vector<IRegenerationObserver*>& Observers;
    RunNumber Run;
    bool Checking = false;
    // The node executing now, or -1.
    int64_t Current = -1;
};

// Runs the calculators reachable from the roots through outputs and readers,
// each once, writer before reader. Calculators that read each other's
// outputs in a circle are reported and skipped; what depends on them still
// runs. A mark made while running adds the readers that have not run yet.
class Evaluator {
public:
    void Run(RunContext& context, const std::vector<NodeIndex>& roots);

private:
    // Plans what `roots` reach and has not run, in dependency order, into m_plan.
    void Plan(RunContext& context, const std::vector<NodeIndex>& roots);
    void StrongConnect(RunContext& context, NodeIndex root);
    void Enter(RunContext& context, NodeIndex node);
    void EmitComponent(RunContext& context, NodeIndex root);
    void ReportCycle(RunContext& context, const std::vector<NodeIndex>& nodes);
    // Adds to the plan the readers of the marks made by the last calculator.
    bool TakeMarks(RunContext& context, size_t next);

    struct Frame {
        NodeIndex Node;
        size_t Next;  // its successors are m_successors[Next, End)
        size_t End;
    };
    std::vector<NodeIndex> m_plan;
    std::vector<NodeIndex> m_roots;
    std::vector<NodeIndex> m_marked;
    std::vector<Frame> m_frames;
    std::vector<NodeIndex> m_successors;
    std::vector<NodeIndex> m_stack;
    std::vector<NodeIndex> m_component;
    RunNumber m_pass = 0;
    uint32_t m_visitIndex = 0;
};

}  // namespace kest
