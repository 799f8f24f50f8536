/*
 * Builds calculators on demand: from a marked id it walks to the element and its dependants and
 * has RelationBuilder build those the graph lacks. StartRun must come before the first Reach of a
 * run, because it supplies the run number and empties the set of visited elements. For checking
 * mode it can also build everything and compare a calculator's inputs with the ancestors of its
 * element.
 */
#include "regeneration/ReaderReach.h"

#include <algorithm>
#include <string>

#include "documents/DocumentImpl.h"
#include "documents/ElementDeletion.h"
#include "kest/Diagnostics.h"
#include "kest/ElementParentReporter.h"

namespace kest {

void ReaderReach::StartRun(RunNumber run) {
    m_run = run;
    m_reached.Clear();
}

void ReaderReach::Reach(const RegenDataId& id) {
    m_todo.assign(1, ElementId(id.ObjectId));
    while (!m_todo.empty()) {
        const ElementId element = m_todo.back();
        m_todo.pop_back();
        // An element enters the set once per run, which ends the walk on shared or circular
        // dependants and makes a repeated Reach cheap.
        if (!element.IsValid() || !m_reached.Insert(element)) continue;
        Build(element);
        AppendDependants(element);
    }
}

// A loaded element's calculators did their work before the file was saved:
// built late, they do not run as if new.
void ReaderReach::Build(const ElementId& element) {
    // A queued element must stay unbuilt here: once the graph knew it, the next rebuild would no
    // longer start its calculators that ask to run when added. Its dependants are still walked.
    if (m_graph.HasElement(element) || m_queued(element)) return;
    m_ignored.clear();
    m_builder.RebuildElement(m_document, m_graph, element, m_run, m_ignored);
}

void ReaderReach::AppendDependants(const ElementId& element) {
    if (!m_host) m_host = AsHostDocument(&m_document);
    // Without a host document there is no index of dependants, and only the marked element itself
    // is built.
    if (!m_host) return;
    for (const IElement* child : m_host->GetElementsDependingOn(element)) m_todo.push_back(child->GetElementId());
    for (const IElement* child : m_host->GetWeakDependants(element)) m_todo.push_back(child->GetElementId());
}

void ReaderReach::BuildAll() {
    for (const IElement* element : m_document.GetAllElements()) Build(element->GetElementId());
}

// Everything the element depends on, through strong and weak parents.
std::vector<ElementId> ReaderReach::Ancestors(const ElementId& element) const {
    // The list is both result and queue, walked by index because it grows. It starts with the
    // element, so a calculator may read its own element's data.
    std::vector<ElementId> found{element};
    for (size_t next = 0; next < found.size(); ++next) {
        const IElement* at = m_document.GetElement(found[next]);
        if (!at) continue;
        ElementParentList parents;
        ReportElementParents(*at, parents);
        for (const auto* list : {&parents.Strong, &parents.Weak})
            for (const ElementId& parent : *list)
                if (parent.IsValid() && std::find(found.begin(), found.end(), parent) == found.end())
                    found.push_back(parent);
    }
    return found;
}

// If element 5 has parent 3 and 3 has parent 2, inputs from 5, 3 and 2 pass and one from 9 is
// reported.
void ReaderReach::CheckInputs(const CalculatorNode& node, const std::vector<IRegenerationObserver*>& observers) {
    const std::vector<ElementId> allowed = Ancestors(node.Element);
    for (const RegenDataId& id : node.Inputs) {
        if (std::find(allowed.begin(), allowed.end(), ElementId(id.ObjectId)) != allowed.end()) continue;
        DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn(
            __FILE__, __LINE__, "kest::ReaderReach::CheckInputs",
            node.Calculator->GetCalculatorName() + L"#" + std::to_wstring(node.Element.AsInt64()) + L" reads {" +
                std::to_wstring(id.ObjectId) + L"," + std::to_wstring(id.DataId) + L"," +
                std::to_wstring(id.ExtendedDataId) + L"} of an element it does not depend on",
            L"kest", L"2026-12-25");
        for (IRegenerationObserver* observer : observers) observer->OnInputOutOfReach(*node.Calculator, id);
    }
}

}  // namespace kest
