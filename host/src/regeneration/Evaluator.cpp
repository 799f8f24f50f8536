/*
 * Executes calculators so that a writer comes before its readers. Plan walks depth-first from the
 * roots with StrongConnect, Enter and EmitComponent, and leaves an ordered list in m_plan, which
 * Run works through. When a calculator marks further data, TakeMarks plans the unexecuted rest
 * again together with the new readers. The stamps on the nodes carry the state between these
 * steps: DoneRun for finished in this run, ScheduledRun for entered in this run, VisitPass for
 * seen in this planning pass.
 */
#include "regeneration/Evaluator.h"

#include <algorithm>
#include <string>

#include "kest/Diagnostics.h"

namespace kest {

namespace {

// Ids appear in warnings as object, data and extended data: 12, 3 and 0 give "{12,3,0}".
std::wstring Describe(const RegenDataId& id) {
    return L"{" + std::to_wstring(id.ObjectId) + L"," + std::to_wstring(id.DataId) + L"," +
           std::to_wstring(id.ExtendedDataId) + L"}";
}

}  // namespace

void Evaluator::Run(RunContext& context, const std::vector<NodeIndex>& roots) {
    Plan(context, roots);
    for (size_t i = 0; i < m_plan.size(); ++i) {
        CalculatorNode& node = context.Graph.Node(m_plan[i]);
        // A calculator executed earlier may have removed the element of a planned one, so liveness
        // is tested again at its turn.
        if (!node.Alive || node.DoneRun == context.Run) continue;
        node.DoneRun = context.Run;
        // While this is set the engine files marks under MarksInRun. It goes back to -1 before the
        // observers are told, so a mark made by an observer waits for the next run.
        context.Current = m_plan[i];
        node.Calculator->Execute();
        context.Current = -1;
        for (IRegenerationObserver* observer : context.Observers) observer->OnCalculatorExecuted(*node.Calculator);
        // The readers of its own output are planned already.
        auto& marks = context.MarksInRun;
        marks.erase(std::remove(marks.begin(), marks.end(), node.Output), marks.end());
        // The new plan holds only what is left, so the index is set to wrap round to 0 on the next
        // ++i. With plan A, B, C, a mark by A that D reads gives the roots B, C, D and a fresh
        // start.
        if (!marks.empty() && TakeMarks(context, i + 1)) i = static_cast<size_t>(-1);
    }
    m_plan.clear();
}

bool Evaluator::TakeMarks(RunContext& context, size_t next) {
    m_marked.clear();
    context.Flusher.Flush(context.MarksInRun, context.Run, context.Graph, context.Reach, m_marked);
    context.MarksInRun.clear();
    // Flush has left out finished nodes, so a reader already scheduled in this run is still ahead
    // in the plan and needs no new one.
    const bool added = std::any_of(m_marked.begin(), m_marked.end(), [&](NodeIndex index) {
        return context.Graph.Node(index).ScheduledRun != context.Run;
    });
    if (!added) return false;
    // Plan clears m_plan before it reads its roots, so the rest is copied out first.
    m_roots.assign(m_plan.begin() + static_cast<std::ptrdiff_t>(next), m_plan.end());
    m_roots.insert(m_roots.end(), m_marked.begin(), m_marked.end());
    Plan(context, m_roots);
    return true;
}

// Tarjan's strongly connected components over what the roots reach: each
// component comes out after everything it feeds, so the reversed list puts
// writers first. Roots and successors are taken last to first so that
// independent calculators keep their order; a calculator's readers follow it
// closely, which keeps the data of one element warm.
void Evaluator::Plan(RunContext& context, const std::vector<NodeIndex>& roots) {
    // A new pass number makes the visit stamps of earlier passes stale without touching the nodes.
    ++m_pass;
    m_visitIndex = 0;
    m_plan.clear();
    for (auto it = roots.rbegin(); it != roots.rend(); ++it) {
        const CalculatorNode& node = context.Graph.Node(*it);
        if (node.Alive && node.DoneRun != context.Run && node.VisitPass != m_pass) StrongConnect(context, *it);
    }
    std::reverse(m_plan.begin(), m_plan.end());
}

// A first visit collects the calculator's inputs again and lists its open readers.
// Building the readers grows the graph, so it comes before any node is held.
void Evaluator::Enter(RunContext& context, NodeIndex index) {
    DependencyGraph& graph = context.Graph;
    context.Reach.Reach(graph.Node(index).Output);
    context.Builder.RefreshInputs(graph, index, context.Run);
    CalculatorNode& node = graph.Node(index);
    if (context.Checking) context.Reach.CheckInputs(node, context.Observers);
    node.ScheduledRun = context.Run;
    node.VisitPass = m_pass;
    node.VisitIndex = node.LowLink = ++m_visitIndex;
    node.OnStack = true;
    node.ReadsItself = false;
    m_stack.push_back(index);
    const size_t begin = m_successors.size();
    graph.ForEachReaderOfOutput(index, [&](NodeIndex reader) {
        // A component of one node looks the same with or without a loop on itself; this flag lets
        // EmitComponent tell them apart.
        if (reader == index) node.ReadsItself = true;
        if (graph.Node(reader).DoneRun != context.Run) m_successors.push_back(reader);
    });
    std::reverse(m_successors.begin() + static_cast<std::ptrdiff_t>(begin), m_successors.end());
    m_frames.push_back({index, begin, m_successors.size()});
}

// The depth-first recursion is kept in m_frames, so a long chain of readers does not use up the
// call stack.
void Evaluator::StrongConnect(RunContext& context, NodeIndex root) {
    DependencyGraph& graph = context.Graph;
    Enter(context, root);
    while (!m_frames.empty()) {
        Frame& frame = m_frames.back();
        if (frame.Next < frame.End) {
            const NodeIndex next = m_successors[frame.Next++];
            CalculatorNode& successor = graph.Node(next);
            if (successor.VisitPass != m_pass) {
                // Enter pushes a frame and may move the others, so `frame` must not be used after
                // it.
                Enter(context, next);
            } else if (successor.OnStack) {
                CalculatorNode& node = graph.Node(frame.Node);
                node.LowLink = std::min(node.LowLink, successor.VisitIndex);
            }
            continue;
        }
        const NodeIndex done = frame.Node;
        m_frames.pop_back();
        // The finished node's successors lie behind those of its parent, so cutting at the
        // parent's End removes just them.
        m_successors.resize(m_frames.empty() ? 0 : m_frames.back().End);
        CalculatorNode& node = graph.Node(done);
        if (!m_frames.empty()) {
            CalculatorNode& parent = graph.Node(m_frames.back().Node);
            parent.LowLink = std::min(parent.LowLink, node.LowLink);
        }
        // An unchanged LowLink means that nothing from here leads back to an earlier node. If A
        // (1) and B (2) read each other, B ends with LowLink 1 and is passed over; A has 1 and 1
        // and emits both.
        if (node.LowLink == node.VisitIndex) EmitComponent(context, done);
    }
}

// Pops the component rooted at `root`: a single calculator joins the plan, a
// circle is reported and counted as done.
void Evaluator::EmitComponent(RunContext& context, NodeIndex root) {
    DependencyGraph& graph = context.Graph;
    m_component.clear();
    NodeIndex top;
    do {
        top = m_stack.back();
        m_stack.pop_back();
        graph.Node(top).OnStack = false;
        m_component.push_back(top);
    } while (top != root);
    if (m_component.size() == 1 && !graph.Node(root).ReadsItself) {
        m_plan.push_back(root);
        return;
    }
    // Nodes come off the stack last visited first; reversing reports them in visiting order.
    std::reverse(m_component.begin(), m_component.end());
    // Counting them as done keeps later plans of this run from entering the circle and reporting
    // it again.
    for (NodeIndex index : m_component) graph.Node(index).DoneRun = context.Run;
    ReportCycle(context, m_component);
}

// Calculators and ids are handed to observers in matching order: ids[i] is the output of
// calculators[i].
void Evaluator::ReportCycle(RunContext& context, const std::vector<NodeIndex>& nodes) {
    std::vector<const ICalculator*> calculators;
    std::vector<RegenDataId> ids;
    std::wstring names;
    for (NodeIndex index : nodes) {
        const CalculatorNode& node = context.Graph.Node(index);
        calculators.push_back(node.Calculator.get());
        ids.push_back(node.Output);
        names += (names.empty() ? L"" : L", ") + node.Calculator->GetCalculatorName() + L"#" +
                 std::to_wstring(node.Element.AsInt64());
    }
    std::wstring through;
    for (const RegenDataId& id : ids) through += (through.empty() ? L"" : L", ") + Describe(id);
    DebugMessageMgr::GetDebugMessageMgr()->ShowDebugWarn(
        __FILE__, __LINE__, "kest::Evaluator::ReportCycle",
        L"Regeneration cycle skipped: " + names + L" read each other through " + through, L"kest", L"2026-12-23");
    for (IRegenerationObserver* observer : context.Observers) observer->OnCycleSkipped(calculators, ids);
}

}  // namespace kest
