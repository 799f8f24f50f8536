#include "regeneration/MarkFlusher.h"

#include <iterator>

namespace kest {

void PendingMarks::TakeInto(std::vector<RegenDataId>& ids) {
    ids.clear();
    ids.swap(m_ids);
    if (!m_seen.empty()) m_seen.clear();
}

void PendingMarks::Clear() {
    m_ids.clear();
    m_seen.clear();
}

void MarkFlusher::Flush(const std::vector<RegenDataId>& ids, uint64_t run, DependencyGraph& graph,
                        RelationBuilder& builder, std::vector<NodeIndex>& scheduled) {
    m_readers.clear();
    for (const RegenDataId& id : ids) graph.AppendReaders(id, m_readers);
    StackClaimed(run, graph);
    Close(run, graph, builder, scheduled);
}

void MarkFlusher::FlushFrom(const std::vector<NodeIndex>& roots, uint64_t run, DependencyGraph& graph,
                            RelationBuilder& builder, std::vector<NodeIndex>& scheduled) {
    m_readers.assign(roots.begin(), roots.end());
    StackClaimed(run, graph);
    Close(run, graph, builder, scheduled);
}

void MarkFlusher::StackClaimed(uint64_t run, DependencyGraph& graph) {
    auto end = m_readers.begin();
    for (NodeIndex index : m_readers) {
        CalculatorNode& node = graph.Node(index);
        if (!node.Alive || node.ScheduledRun == run) continue;
        node.ScheduledRun = run;
        *end++ = index;
    }
    m_stack.insert(m_stack.end(), std::make_reverse_iterator(end), m_readers.rend());
}

void MarkFlusher::Close(uint64_t run, DependencyGraph& graph, RelationBuilder& builder,
                        std::vector<NodeIndex>& scheduled) {
    while (!m_stack.empty()) {
        const NodeIndex index = m_stack.back();
        m_stack.pop_back();
        builder.RefreshInputs(graph, index, run);
        scheduled.push_back(index);
        m_readers.clear();
        graph.AppendReadersOfOutput(index, m_readers);
        StackClaimed(run, graph);
    }
}

}  // namespace kest
