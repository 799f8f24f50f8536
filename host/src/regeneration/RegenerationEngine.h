#pragma once
#include <unordered_set>
#include <vector>

#include "foundation/ElementIdSet.h"
#include "kest/Document.h"
#include "kest/Regeneration.h"
#include "regeneration/DependencyGraph.h"
#include "regeneration/Evaluator.h"
#include "regeneration/MarkFlusher.h"
#include "regeneration/ReaderReach.h"
#include "regeneration/RelationBuilder.h"

namespace kest {

// A document's regeneration: keeps the calculators of its elements and, when
// asked, runs every calculator that reads data marked since the last run,
// closed over their outputs, each once, writer before reader.
//
// The graph holds what runs have reached (see ReaderReach for what a
// calculator may read, which makes that enough): an element read from a file
// gets its calculators when a mark first reaches it or what it depends on.
// Otherwise the graph follows the document: an element added, or changed
// once built, has its calculators collected afresh at the start of the next
// run, a deleted element's calculators stop at once and are destroyed then.
// Changes a calculator makes to its own element do not count, so that a run
// does not make the next one rebuild what it just computed. Checking mode
// builds the whole graph and checks what each calculator reads.
class RegenerationEngine {
public:
    explicit RegenerationEngine(IDocument& document)
        : m_document(document), m_reach(document, m_graph, m_builder, [this](const ElementId& id) {
              IndexQueued();
              return m_dirty.Contains(id);
          }) {}
    RegenerationEngine(const RegenerationEngine&) = delete;
    RegenerationEngine& operator=(const RegenerationEngine&) = delete;

    // Hooks of the regenerator and the document.
    void OnMarked(const RegenDataId& id);
    void OnDataUse(const RegenDataId& id, bool isOutput);
    void OnElementChanged(const ElementId& id);
    void OnElementRemoved(const ElementId& id);
    // An element new to the document. It is queued at once and entered in the
    // dirty set only when a later change needs the set, so that the elements
    // of a new document cost one append each. An element read from a file
    // (`loaded`) is left until a run reaches it.
    void OnElementAdded(const ElementId& id, bool loaded);

    // Does nothing when nothing was marked or changed, or while running.
    void Regenerate();
    bool IsRunning() const { return m_running; }

    // Marks made while a file is read are dropped: the file holds what they would recompute.
    void SetLoading(bool loading) { m_loading = loading; }
    void SetChecking(bool checking) { m_checking = checking; }
    bool IsChecking() const { return m_checking; }
    void AddObserver(IRegenerationObserver* observer);
    void RemoveObserver(IRegenerationObserver* observer);

    // Destroys every calculator and forgets every mark (the document is closing).
    void Clear();

private:
    void Rebuild(std::vector<NodeIndex>& runWhenAdded);
    // Queues a changed or removed element once.
    void Queue(const ElementId& id);
    // Enters the queued elements not yet in the dirty set.
    void IndexQueued();
    void ReportUndeclaredUse(const CalculatorNode& node, const RegenDataId& id, bool isOutput);

    IDocument& m_document;
    DependencyGraph m_graph;
    RelationBuilder m_builder;
    ReaderReach m_reach;
    MarkFlusher m_flusher;
    Evaluator m_evaluator;
    PendingMarks m_pending;
    std::vector<RegenDataId> m_marks;
    std::vector<RegenDataId> m_marksInRun;
    ElementIdSet m_dirty;
    std::vector<ElementId> m_dirtyOrder;
    size_t m_dirtyIndexed = 0;  // the leading ids of m_dirtyOrder that are in m_dirty
    std::vector<NodeIndex> m_roots;
    std::vector<IRegenerationObserver*> m_observers;
    RunContext* m_context = nullptr;  // set while running
    RunNumber m_run = 0;
    bool m_running = false;
    bool m_checking = false;
    bool m_loading = false;
};

}  // namespace kest
