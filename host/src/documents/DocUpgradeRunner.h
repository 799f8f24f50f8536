#pragma once
#include <string>
#include <vector>

namespace kest {

class Document;

struct DocUpgradeOutcome {
    std::vector<std::wstring> Ran;       // names, in the order they ran
    std::vector<std::wstring> Problems;  // upgraders left out, and why
};

// Runs every registered document upgrader that has not yet run on the
// document, each after its predecessors, and records it as done. Upgraders
// in a cycle, or waiting for a predecessor that is neither registered nor
// done, are reported and left out.
DocUpgradeOutcome RunDocUpgraders(Document& document);

}  // namespace kest
