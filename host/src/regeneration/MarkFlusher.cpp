#include "regeneration/MarkFlusher.h"

namespace kest {

void PendingMarks::TakeInto(std::vector<RegenDataId>& ids) {
    ids.clear();
    ids.swap(m_ids);
    m_seen.clear();
}

void PendingMarks::Clear() {
    m_ids.clear();
    m_seen.clear();
}

void MarkFlusher::Flush(const std::vector<RegenDataId>& ids, uint64_t run, DependencyGraph& graph,
                        RelationBuilder& builder, std::vector<NodeIndex>& scheduled) {
    m_queue.assign(ids.begin(), ids.end());
    Close(run, graph, builder, scheduled);
}

void MarkFlusher::FlushFrom(const std::vector<NodeIndex>& roots, uint64_t run, DependencyGraph& graph,
                            RelationBuilder& builder, std::vector<NodeIndex>& scheduled) {
    m_queue.clear();
    for (NodeIndex node : roots) Schedule(node, run, graph, builder, scheduled);
    Close(run, graph, builder, scheduled);
}

void MarkFlusher::Schedule(NodeIndex index, uint64_t run, DependencyGraph& graph, RelationBuilder& builder,
                           std::vector<NodeIndex>& scheduled) {
    CalculatorNode& node = graph.Node(index);
    if (!node.Alive || node.ScheduledRun == run) return;
    node.ScheduledRun = run;
    builder.RefreshInputs(graph, index, run);
    scheduled.push_back(index);
    m_queue.push_back(graph.Node(index).Output);
}

// Breadth first over data ids: each scheduled calculator's output is queued in turn.
void MarkFlusher::Close(uint64_t run, DependencyGraph& graph, RelationBuilder& builder,
                        std::vector<NodeIndex>& scheduled) {
    for (size_t head = 0; head < m_queue.size(); ++head) {
        m_readers.clear();
        graph.AppendReaders(m_queue[head], m_readers);
        for (NodeIndex reader : m_readers) Schedule(reader, run, graph, builder, scheduled);
    }
    m_queue.clear();
}

}  // namespace kest
