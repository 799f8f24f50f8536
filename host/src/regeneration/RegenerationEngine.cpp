/*
 * Collects marks and element changes between runs and turns them into one evaluation in
 * Regenerate. Changed elements are rebuilt first, then the pending marks are flushed into roots,
 * then the evaluator runs. While a calculator executes, m_context points to the run and Current
 * names its node, which is how the hooks tell its marks and data uses from those made outside.
 */
#include "regeneration/RegenerationEngine.h"

#include <algorithm>
#include <string>

#include "kest/Diagnostics.h"

namespace kest {

void RegenerationEngine::OnMarked(const RegenDataId& id) {
    if (m_loading) return;
    if (m_context && m_context->Current >= 0) {
        m_marksInRun.push_back(id);
        return;
    }
    m_pending.Add(id);
}

// An element not built yet is read afresh when it is reached.
void RegenerationEngine::OnElementChanged(const ElementId& id) {
    if (!m_graph.HasElement(id)) return;
    if (m_context && m_context->Current >= 0 && m_graph.Node(static_cast<NodeIndex>(m_context->Current)).Element == id)
        return;
    Queue(id);
}

void RegenerationEngine::OnElementRemoved(const ElementId& id) {
    // An element added and removed again before a run stays queued; RebuildElement then finds
    // nothing in the document and builds nothing.
    if (!m_graph.HasElement(id)) return;
    // The calculators are only retired here, as a running plan may still hold their indices; the
    // queued rebuild drops them.
    m_graph.RetireElement(id);
    Queue(id);
}

// A queued element is not queued again: it is in the set once removed (or
// changed), and the document holds an id once while present.
void RegenerationEngine::OnElementAdded(const ElementId& id, bool loaded) {
    if (!loaded && !m_dirty.Contains(id)) m_dirtyOrder.push_back(id);
}

void RegenerationEngine::Queue(const ElementId& id) {
    // Added elements may be in the list but not yet in the set, so the set must catch up before it
    // can rule out a duplicate. With 4 and 5 just added, Queue(5) indexes both and appends
    // nothing; Queue(6) then makes the list 4, 5, 6 with a count of 3.
    IndexQueued();
    if (!m_dirty.Insert(id)) return;
    m_dirtyOrder.push_back(id);
    ++m_dirtyIndexed;
}

void RegenerationEngine::IndexQueued() {
    for (; m_dirtyIndexed < m_dirtyOrder.size(); ++m_dirtyIndexed) m_dirty.Insert(m_dirtyOrder[m_dirtyIndexed]);
}

void RegenerationEngine::AddObserver(IRegenerationObserver* observer) {
    if (observer && std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void RegenerationEngine::RemoveObserver(IRegenerationObserver* observer) {
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

void RegenerationEngine::Clear() {
    m_graph.Clear();
    m_pending.Clear();
    m_dirty.Clear();
    m_dirtyOrder.clear();
    // The count must fall with the list, or IndexQueued would skip the first elements queued
    // later.
    m_dirtyIndexed = 0;
}

void RegenerationEngine::Regenerate() {
    if (m_running || (m_pending.Empty() && m_dirtyOrder.empty())) return;
    m_running = true;
    ++m_run;
    m_roots.clear();
    m_reach.StartRun(m_run);
    // Comes before the flush: it empties the queue, whose elements ReaderReach refuses to build,
    // and gives changed elements their new readers for the marks to find.
    Rebuild(m_roots);
    if (m_checking) m_reach.BuildAll();
    m_pending.TakeInto(m_marks);
    m_flusher.Flush(m_marks, m_run, m_graph, m_reach, m_roots);

    RunContext context{m_graph, m_builder, m_reach, m_flusher, m_marksInRun, m_observers, m_run, m_checking};
    m_context = &context;
    m_evaluator.Run(context, m_roots);
    m_context = nullptr;
    m_marksInRun.clear();
    m_running = false;
}

// Elements changed since the last run get new calculators; deleted ones lose theirs.
void RegenerationEngine::Rebuild(std::vector<NodeIndex>& runWhenAdded) {
    if (m_dirtyOrder.empty()) return;
    std::vector<ElementId> dirty;
    // The queue is taken out first, so an element queued during the loop waits for the next
    // rebuild.
    dirty.swap(m_dirtyOrder);
    m_dirty.Clear();
    m_dirtyIndexed = 0;
    for (const ElementId& id : dirty) m_builder.RebuildElement(m_document, m_graph, id, m_run, runWhenAdded);
}

void RegenerationEngine::OnDataUse(const RegenDataId& id, bool isOutput) {
    if (!m_checking || !m_context || m_context->Current < 0) return;
    const CalculatorNode& node = m_graph.Node(static_cast<NodeIndex>(m_context->Current));
    // A calculator may both read and write its own output. A write to any other id is reported,
    // even if that id is one of its inputs.
    if (id == node.Output) return;
    if (!isOutput && std::find(node.Inputs.begin(), node.Inputs.end(), id) != node.Inputs.end()) return;
    ReportUndeclaredUse(node, id, isOutput);
}

void RegenerationEngine::ReportUndeclaredUse(const CalculatorNode& node, const RegenDataId& id, bool isOutput) {
    const std::wstring what = isOutput ? L" writes " : L" reads ";
    DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn(
        __FILE__, __LINE__, "kest::RegenerationEngine::ReportUndeclaredUse",
        node.Calculator->GetCalculatorName() + L"#" + std::to_wstring(node.Element.AsInt64()) + what + L"{" +
            std::to_wstring(id.ObjectId) + L"," + std::to_wstring(id.DataId) + L"," +
            std::to_wstring(id.ExtendedDataId) + L"}" + (isOutput ? L", not its output" : L", not reported"),
        L"kest", L"2026-12-23");
    for (IRegenerationObserver* observer : m_observers) observer->OnUndeclaredDataUse(*node.Calculator, id, isOutput);
}

}  // namespace kest
