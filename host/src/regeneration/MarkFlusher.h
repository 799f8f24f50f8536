#pragma once
#include <unordered_set>
#include <vector>

#include "kest/Regeneration.h"
#include "regeneration/DependencyGraph.h"
#include "regeneration/RelationBuilder.h"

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

// Turns marks into calculators to run: the readers of the marked ids, closed
// over their outputs, each scheduled once per run. The closure is depth
// first, so that what reads a calculator's output follows it closely (the
// next steps often use the same element), and readers of one id keep their
// order. Scheduled calculators have their inputs collected again.
class MarkFlusher {
public:
    // Schedules the readers of `ids` and what reads their outputs; appends the newly scheduled to `scheduled`.
    void Flush(const std::vector<RegenDataId>& ids, uint64_t run, DependencyGraph& graph, RelationBuilder& builder,
               std::vector<NodeIndex>& scheduled);
    // Schedules `roots` themselves and what reads their outputs.
    void FlushFrom(const std::vector<NodeIndex>& roots, uint64_t run, DependencyGraph& graph, RelationBuilder& builder,
                   std::vector<NodeIndex>& scheduled);

private:
    // Claims the not yet scheduled of m_readers and stacks them, first on top.
    void StackClaimed(uint64_t run, DependencyGraph& graph);
    void Close(uint64_t run, DependencyGraph& graph, RelationBuilder& builder, std::vector<NodeIndex>& scheduled);

    std::vector<NodeIndex> m_readers;
    std::vector<NodeIndex> m_stack;
};

}  // namespace kest
