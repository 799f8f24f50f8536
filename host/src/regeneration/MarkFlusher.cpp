/*
 * Gathers marked ids without duplicates and turns them into the unfinished calculators that read
 * them.
 */
#include "regeneration/MarkFlusher.h"

namespace kest {

void PendingMarks::TakeInto(std::vector<RegenDataId>& ids) {
    ids.clear();
    // The caller's old buffer comes back empty for the next marks.
    ids.swap(m_ids);
    if (!m_seen.empty()) m_seen.clear();
}

void PendingMarks::Clear() {
    m_ids.clear();
    m_seen.clear();
}

void MarkFlusher::Flush(const std::vector<RegenDataId>& ids, RunNumber run, DependencyGraph& graph, ReaderReach& reach,
                        std::vector<NodeIndex>& roots) {
    ++m_flush;
    m_readers.clear();
    for (const RegenDataId& id : ids) reach.Reach(id);
    for (const RegenDataId& id : ids) graph.AppendReaders(id, m_readers);
    for (NodeIndex index : m_readers) {
        CalculatorNode& node = graph.Node(index);
        // A calculator reading two of the ids is listed twice; the flush number lets only its
        // first entry through.
        if (node.DoneRun == run || node.FlushSerial == m_flush) continue;
        node.FlushSerial = m_flush;
        roots.push_back(index);
    }
}

}  // namespace kest
