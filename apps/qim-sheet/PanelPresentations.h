#pragma once
// How this application's property panel shows the module's parameters.

namespace kest {
class ParameterPresentations;
}

namespace qimsheet {

// Title styles and position types by name, text styles by their names and
// the title switch as 是/否; built once.
const kest::ParameterPresentations& ModulePresentations();

}  // namespace qimsheet
