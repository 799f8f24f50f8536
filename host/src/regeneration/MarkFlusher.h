#pragma once
#include <unordered_set>
#include <vector>

#include "kest/Regeneration.h"
#include "regeneration/DependencyGraph.h"
#include "regeneration/ReaderReach.h"

namespace kest {

// Ids marked and not yet handed to a run, each once, in marking order.
class PendingMarks {
public:
    void Add(const RegenDataId& id) {
        if (m_seen.insert(id).second) m_ids.push_back(id);
    }
    bool Empty() const { return m_ids.empty(); }
    // Hands the ids over into `ids` (cleared first) and starts afresh.
    void TakeInto(std::vector<RegenDataId>& ids);
    void Clear();

private:
    std::vector<RegenDataId> m_ids;
    std::unordered_set<RegenDataId> m_seen;
};

// Turns marks into the calculators a run starts from: the readers of the
// marked ids that have not run in this run, each once, in marking order and
// then in the order they were indexed, built first if need be. What reads
// their outputs the evaluator finds itself.
class MarkFlusher {
public:
    void Flush(const std::vector<RegenDataId>& ids, RunNumber run, DependencyGraph& graph, ReaderReach& reach,
               std::vector<NodeIndex>& roots);

private:
    std::vector<NodeIndex> m_readers;
    RunNumber m_flush = 0;
};

}  // namespace kest
