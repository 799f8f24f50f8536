/*
 * Runs the registered document upgraders that a document has not had yet, each one after its
 * predecessors. Every run is marked in the document, which both unlocks dependent upgraders and
 * keeps it from running again. Those that never become ready are reported with a reason.
 */
#include "documents/DocUpgradeRunner.h"

#include <algorithm>

#include "documents/DocumentImpl.h"
#include "kest/Diagnostics.h"
#include "kest/NdbUpgrade.h"

namespace kest {

namespace {

using Pending = std::vector<const NdbDocUpgrader*>;

bool IsPending(const Pending& pending, const Guid& id) {
    return std::any_of(pending.begin(), pending.end(), [&](const NdbDocUpgrader* u) { return u->GetId() == id; });
}

// Without predecessors an upgrader is ready at once, as all_of is true for an empty list.
bool IsReady(const Document& document, const NdbDocUpgrader& upgrader) {
    const auto& pre = upgrader.GetPreIds();
    return std::all_of(pre.begin(), pre.end(), [&](const Guid& id) { return document.IsUpgraderDone(id); });
}

// Whether `start` is reached again by following predecessors among the pending.
bool InCycle(const Pending& pending, const NdbDocUpgrader* start) {
    std::vector<const NdbDocUpgrader*> stack{start};
    std::vector<const NdbDocUpgrader*> seen;
    while (!stack.empty()) {
        const NdbDocUpgrader* u = stack.back();
        stack.pop_back();
        for (const Guid& id : u->GetPreIds()) {
            auto it =
                std::find_if(pending.begin(), pending.end(), [&](const NdbDocUpgrader* p) { return p->GetId() == id; });
            // A predecessor that is done or not registered cannot be part of a cycle.
            if (it == pending.end()) continue;
            if (*it == start) return true;
            // Stops the walk from circling in a loop that does not contain `start`. If A needs B
            // while B and C need each other, the answer for A is false.
            if (std::find(seen.begin(), seen.end(), *it) != seen.end()) continue;
            seen.push_back(*it);
            stack.push_back(*it);
        }
    }
    return false;
}

std::wstring WhyLeftOut(const Document& document, const Pending& pending, const NdbDocUpgrader& upgrader) {
    const std::wstring name = L"\"" + upgrader.GetName() + L"\" was not run: ";
    for (const Guid& id : upgrader.GetPreIds())
        if (!document.IsUpgraderDone(id) && !IsPending(pending, id))
            return name + L"its predecessor " + FromUtf8(GuidUtils::ToString(id)) + L" is not registered";
    if (InCycle(pending, &upgrader)) return name + L"its predecessors form a cycle";
    return name + L"a predecessor could not run";
}

}  // namespace

DocUpgradeOutcome RunDocUpgraders(Document& document) {
    Pending pending;
    for (const auto& u : NdbDocUpgradeManager::GetInstance()->GetUpgraders())
        if (!document.IsUpgraderDone(u->GetId())) pending.push_back(u.get());

    DocUpgradeOutcome outcome;
    // Each round runs the first ready upgrader in registration order.
    for (bool progress = true; progress;) {
        progress = false;
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            if (!IsReady(document, **it)) continue;
            const NdbDocUpgrader* upgrader = *it;
            // The pointer was copied before this, because erasing invalidates the iterator; the
            // break below ends the loop for the same reason.
            pending.erase(it);
            upgrader->Run(static_cast<IDocument*>(&document));
            // Marked only after Run returns, so an upgrader that throws stays undone.
            document.MarkUpgraderDone(upgrader->GetId(), upgrader->GetName());
            outcome.Ran.push_back(upgrader->GetName());
            progress = true;
            // Starting over favours registration order: with A needing B, and then B and C, the
            // runs are B, A, C.
            break;
        }
    }
    for (const NdbDocUpgrader* u : pending) outcome.Problems.push_back(WhyLeftOut(document, pending, *u));
    return outcome;
}

}  // namespace kest
