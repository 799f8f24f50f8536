// What the module announces to the host while it is being loaded, in one
// sequence, so that the order never depends on how the linker orders static
// objects of different files.
#include "QimViewportTitleType.h"

namespace qim {
namespace {

class ModuleRegistration {
public:
    ModuleRegistration() {
        // The title type: its class schema.
        ViewportTitleType::AddNdbSchema();
    }
};

const ModuleRegistration s_registration;

}  // namespace
}  // namespace qim
