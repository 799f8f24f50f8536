// Type information of the calculator interfaces, kept once, in the host.
#include "foundation/HostClassType.h"
#include "kest/Regeneration.h"
#include "kest/RegenerationComponent.h"

namespace kest {

ICalculator::~ICalculator() = default;
KEST_DEFINE_CLASS_TYPE(ICalculator, "kest::ICalculator")
const char* ICalculator::ObjectKind() const { return ClassType(); }
// Matches by pointer, so the argument must come from ClassType(); the same text at another address
// gives null.
void* ICalculator::QueryObject(const char* kind) const {
    return kind && kind == ClassType() ? const_cast<void*>(static_cast<const void*>(this)) : nullptr;
}

IRegenerationObserver::~IRegenerationObserver() = default;
// These three notifications have empty bodies, so an observer overrides just those it needs. The
// unnamed parameters avoid warnings about unused arguments.
void IRegenerationObserver::OnCycleSkipped(const std::vector<const ICalculator*>&, const std::vector<RegenDataId>&) {}
void IRegenerationObserver::OnUndeclaredDataUse(const ICalculator&, const RegenDataId&, bool) {}
void IRegenerationObserver::OnInputOutOfReach(const ICalculator&, const RegenDataId&) {}

KEST_DEFINE_INTERFACE(IElementRegenerationComponent, "kest::IElementRegenerationComponent", IElementComponent)

}  // namespace kest
