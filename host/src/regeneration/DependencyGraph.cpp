/*
 * Keeps the calculators of a document in reusable slots and indexes them by the data ids they
 * read, so a change can be followed to its readers. Add places a calculator without inputs, and
 * SetInputs then records and indexes what it reads. Index entries carry the node's stamp, and
 * readers are filtered by it, so an entry from an earlier input list or an earlier user of the
 * slot is skipped. A bucket epoch tells nodes when their cached reader list must be looked up
 * again.
 */
#include "regeneration/DependencyGraph.h"

#include <algorithm>

namespace kest {

NodeIndex DependencyGraph::Add(OwnerPtr<ICalculator> calculator, const ElementId& element, bool runWhenAdded) {
    NodeIndex index;
    if (m_free.empty()) {
        index = static_cast<NodeIndex>(m_nodes.size());
        m_nodes.emplace_back();
    } else {
        index = m_free.back();
        m_free.pop_back();
    }
    CalculatorNode& node = m_nodes[index];
    node = CalculatorNode();
    // Must come before the move on the next line, which takes the calculator away. The calculator
    // must not be null.
    node.Output = calculator->GetRegenDataId();
    node.Calculator = std::move(calculator);
    node.Element = element;
    // Stamps are not reused, so index entries left by the slot's former calculator cannot match
    // the new one.
    node.Stamp = m_nextStamp++;
    node.Alive = true;
    node.RunWhenAdded = runWhenAdded;
    m_byElement[element].push_back(index);
    return index;
}

uint64_t DependencyGraph::Fingerprint(const std::vector<RegenDataId>& ids) {
    // The size and the order of the ids both enter the hash. Equal lists give equal values, but
    // equal values do not prove equal lists.
    uint64_t h = 1469598103934665603ull ^ ids.size();
    for (const RegenDataId& id : ids)
        for (int64_t field : {id.ObjectId, id.DataId, id.ExtendedDataId})
            h = (h ^ static_cast<uint64_t>(field)) * 1099511628211ull + (h >> 29);
    return h;
}

void DependencyGraph::SetInputs(NodeIndex index, std::vector<RegenDataId> inputs) {
    CalculatorNode& node = m_nodes[index];
    Unindex(node.Inputs);
    node.Inputs = std::move(inputs);
    node.InputsFingerprint = Fingerprint(node.Inputs);
    // Caps the count to fit 16 bits: 70000 inputs are recorded as 65535.
    node.InputCount = static_cast<uint16_t>(std::min<size_t>(node.Inputs.size(), CalculatorNode::kManyInputs));
    node.Stamp = m_nextStamp++;
    Index(index);
}

void DependencyGraph::Index(NodeIndex index) {
    const CalculatorNode& node = m_nodes[index];
    for (const RegenDataId& id : node.Inputs) {
        auto [it, added] = m_readers.try_emplace(id);
        // A node may have cached that nobody reads its output; the new epoch makes it look again.
        if (added) ++m_bucketEpoch;
        it->second.Entries.push_back({index, node.Stamp});
    }
}

// The entries for `ids` have just gone stale; compact the lists that are half stale.
void DependencyGraph::Unindex(const std::vector<RegenDataId>& ids) {
    for (const RegenDataId& id : ids) {
        auto it = m_readers.find(id);
        if (it == m_readers.end()) continue;
        Bucket& bucket = it->second;
        // With four entries, the first and second stale ones give 2 and 4, not above 4, and the
        // list stays; the third gives 6 and it is compacted.
        if (++bucket.Stale * 2 <= bucket.Entries.size()) continue;
        auto& entries = bucket.Entries;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [&](const Entry& e) { return !IsCurrent(e); }),
                      entries.end());
        bucket.Stale = 0;
        if (!entries.empty()) continue;
        m_readers.erase(it);
        ++m_bucketEpoch;
    }
}

void DependencyGraph::RetireElement(const ElementId& element) {
    auto it = m_byElement.find(element);
    if (it == m_byElement.end()) return;
    // The slots and the m_byElement entry stay, so DropElement can still find and free them.
    for (NodeIndex index : it->second) m_nodes[index].Alive = false;
}

void DependencyGraph::DropElement(const ElementId& element) {
    auto it = m_byElement.find(element);
    if (it == m_byElement.end()) return;
    const std::vector<NodeIndex> nodes = std::move(it->second);
    m_byElement.erase(it);
    for (NodeIndex index : nodes) {
        CalculatorNode& node = m_nodes[index];
        node.Alive = false;
        OwnerPtr<ICalculator> doomed = std::move(node.Calculator);
        std::vector<RegenDataId> inputs = std::move(node.Inputs);
        // Resetting the node first makes its index entries stale, so that Unindex can remove them.
        // The inputs were moved out beforehand because Unindex still needs them.
        node = CalculatorNode();
        Unindex(inputs);
        m_free.push_back(index);
    }
}

void DependencyGraph::Clear() {
    m_readers.clear();
    // Cached bucket pointers now dangle, and the new epoch keeps them from being used.
    ++m_bucketEpoch;
    m_byElement.clear();
    m_free.clear();
    m_nodes.clear();
}

void DependencyGraph::AppendReaders(const RegenDataId& id, std::vector<NodeIndex>& readers) {
    auto it = m_readers.find(id);
    if (it == m_readers.end()) return;
    for (const Entry& e : it->second.Entries)
        if (IsCurrent(e)) readers.push_back(e.Node);
}

void DependencyGraph::AppendReadersOfOutput(NodeIndex node, std::vector<NodeIndex>& readers) {
    ForEachReaderOfOutput(node, [&](NodeIndex reader) { readers.push_back(reader); });
}

const DependencyGraph::Bucket* DependencyGraph::OutputBucket(NodeIndex index) {
    CalculatorNode& node = m_nodes[index];
    // The cached pointer survives rehashing, since std::unordered_map does not move its elements.
    // A fresh node has epoch 0 while m_bucketEpoch starts at 1, so its first call searches; a null
    // result is cached as well.
    if (node.OutputReadersEpoch != m_bucketEpoch) {
        auto it = m_readers.find(node.Output);
        node.OutputReaders = it == m_readers.end() ? nullptr : &it->second;
        node.OutputReadersEpoch = m_bucketEpoch;
    }
    return static_cast<const Bucket*>(node.OutputReaders);
}

}  // namespace kest
