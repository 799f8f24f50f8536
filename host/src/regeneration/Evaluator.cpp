#include "regeneration/Evaluator.h"

#include <algorithm>
#include <string>

#include "kest/Diagnostics.h"

namespace kest {

namespace {

std::wstring Describe(const RegenDataId& id) {
    return L"{" + std::to_wstring(id.ObjectId) + L"," + std::to_wstring(id.DataId) + L"," +
           std::to_wstring(id.ExtendedDataId) + L"}";
}

}  // namespace

void Evaluator::Run(RunContext& context, const std::vector<NodeIndex>& scheduled) {
    Order(context, scheduled);
    for (size_t i = 0; i < m_plan.size(); ++i) {
        CalculatorNode& node = context.Graph.Node(m_plan[i]);
        if (!node.Alive || node.DoneRun == context.Run) continue;
        node.DoneRun = context.Run;
        context.Current = m_plan[i];
        node.Calculator->Execute();
        context.Current = -1;
        for (IRegenerationObserver* observer : context.Observers) observer->OnCalculatorExecuted(*node.Calculator);
        // Its own output's readers are scheduled already.
        auto& marks = context.MarksInRun;
        marks.erase(std::remove(marks.begin(), marks.end(), node.Output), marks.end());
        if (marks.empty()) continue;

        // A mark made while running schedules the readers that have not run yet.
        m_newlyScheduled.clear();
        context.Flusher.Flush(context.MarksInRun, context.Run, context.Graph, context.Builder, m_newlyScheduled);
        context.MarksInRun.clear();
        if (m_newlyScheduled.empty()) continue;
        m_pending.assign(m_plan.begin() + static_cast<std::ptrdiff_t>(i) + 1, m_plan.end());
        m_pending.insert(m_pending.end(), m_newlyScheduled.begin(), m_newlyScheduled.end());
        Order(context, m_pending);
        i = static_cast<size_t>(-1);
    }
    m_plan.clear();
}

// Tarjan's strongly connected components over the calculators scheduled in
// this run and not yet executed: each component comes out after everything it
// feeds, so the reversed list puts writers first. Roots are taken last to
// first so that independent calculators keep their scheduling order.
void Evaluator::Order(RunContext& context, const std::vector<NodeIndex>& nodes) {
    ++m_pass;
    m_visitIndex = 0;
    m_plan.clear();
    for (auto it = nodes.rbegin(); it != nodes.rend(); ++it)
        if (IsOpen(context, *it) && context.Graph.Node(*it).VisitPass != m_pass) StrongConnect(context, *it);
    std::reverse(m_plan.begin(), m_plan.end());
}

bool Evaluator::IsOpen(const RunContext& context, NodeIndex index) const {
    const CalculatorNode& node = context.Graph.Node(index);
    return node.Alive && node.ScheduledRun == context.Run && node.DoneRun != context.Run;
}

void Evaluator::StrongConnect(RunContext& context, NodeIndex root) {
    DependencyGraph& graph = context.Graph;
    auto enter = [&](NodeIndex index) {
        CalculatorNode& node = graph.Node(index);
        node.VisitPass = m_pass;
        node.VisitIndex = node.LowLink = ++m_visitIndex;
        node.OnStack = true;
        m_stack.push_back(index);
        const size_t begin = m_successors.size();
        graph.ForEachReaderOfOutput(index, [&](NodeIndex reader) {
            if (IsOpen(context, reader)) m_successors.push_back(reader);
        });
        m_frames.push_back({index, begin, begin, m_successors.size()});
    };
    enter(root);
    while (!m_frames.empty()) {
        Frame& frame = m_frames.back();
        if (frame.Next < frame.End) {
            const NodeIndex next = m_successors[frame.Next++];
            CalculatorNode& successor = graph.Node(next);
            if (successor.VisitPass != m_pass) {
                enter(next);
            } else if (successor.OnStack) {
                CalculatorNode& node = graph.Node(frame.Node);
                node.LowLink = std::min(node.LowLink, successor.VisitIndex);
            }
            continue;
        }
        const Frame done = frame;
        m_frames.pop_back();
        m_successors.resize(done.Begin);
        CalculatorNode& node = graph.Node(done.Node);
        if (!m_frames.empty()) {
            CalculatorNode& parent = graph.Node(m_frames.back().Node);
            parent.LowLink = std::min(parent.LowLink, node.LowLink);
        }
        if (node.LowLink == node.VisitIndex) EmitComponent(context, done.Node);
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
    const CalculatorNode& single = graph.Node(root);
    const bool readsItself =
        std::find(single.Inputs.begin(), single.Inputs.end(), single.Output) != single.Inputs.end();
    if (m_component.size() == 1 && !readsItself) {
        m_plan.push_back(root);
        return;
    }
    std::reverse(m_component.begin(), m_component.end());
    for (NodeIndex index : m_component) graph.Node(index).DoneRun = context.Run;
    ReportCycle(context, m_component);
}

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
