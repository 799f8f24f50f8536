// The module's whole load sequence, as the host's module loader noted it,
// against the order the module promises.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "kest/ModuleLoader.h"

namespace {

using Registration = kest::ModuleLoader::Registration;
using Sequence = std::vector<Registration>;

// The path is a macro that the build must define. It has to name the same library file for the
// loader and for IsMapped().
const char* const kModulePath = QIM_MODULE_PATH;
// Change() copies these ids into the expected names, and names are compared as text, so the spaces
// around the dashes matter.
const char* const kTitleClassId = "A4A93C6C - CB6A - 4914 - AD60 - 5C3ABB151778";
const char* const kTitleTypeClassId = "52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1";

Registration Schema(const char* name) { return {"class schema", name}; }
// Builds the name in the form the loader notes it: Change(kTitleTypeClassId, 3) ends in
// "7D8363D5B6D1 v3". Two versions of one class are therefore two distinct entries.
Registration Change(const char* classId, int version) {
    return {"layout change", std::string(classId) + " v" + std::to_string(version)};
}

// The full sequence: nineteen schemas, three layout changes, three
// implementations, the debug mode, four upgraders, thirteen definitions.
const Sequence& FullSequence() {
    // Position matters as much as content. A class's layout changes stand before its schema, as
    // versions 2 and 3 do before ViewportTitleType, and an implementation follows the schema of
    // the same name. Names must match to the character, including the double space in "Ratio  -
    // Text Style". A new registration in the module needs its entry here at the matching place.
    static const Sequence s_sequence = {
        Schema("ViewportTitleRegenerationComponent"),
        Schema("ViewportTitleViewSpecificShapeComponent"),
        Schema("ViewportTitleTransformationComponent"),
        Schema("ViewportTitleParametersCustomizer"),
        Schema("ViewportTitleGripPointBehavior"),
        Schema("ViewportTitleUiManipulatorComponent_deprecated"),
        Schema("TitleSnapComponent_deprecated"),
        Schema("ViewPortTitleNameValidator"),
        Schema("ViewPortValidatorCustomizedOverride"),
        Schema("DrawingLayoutFrameViewSpecificShapeComponent"),
        Schema("DrawingLayoutFrame"),
        {"implementation", "DrawingLayoutFrame"},
        Schema("DrawingLayoutFrameParameterCustomizedOverride"),
        Schema("DrawingLayoutFrameTransformationComponent"),
        Schema("DrawingLayoutParameterCustomizedOverride"),
        {"debug mode", "CloseViewPortAutoSize"},
        Schema("DrawingLayoutVisibilityFilter"),
        Schema("ViewPortParametersCustomizer"),
        Change(kTitleClassId, 2),
        Schema("ViewportTitle"),
        {"implementation", "ViewportTitle"},
        Change(kTitleTypeClassId, 2),
        Change(kTitleTypeClassId, 3),
        Schema("ViewportTitleType"),
        {"implementation", "ViewportTitleType"},
        Schema("ViewPortViewParameterCustomizedOverride"),
        {"document upgrader", "DrawingLayoutFrameImplementUid数据升级"},
        {"document upgrader", "视口标题类型数据升级v2"},
        {"document upgrader", "视口标题文字样式升级v3"},
        {"document upgrader", "视口标题文字样式升级v4"},
        {"parameter definition", "PD - Viewport Title Style"},
        {"parameter definition", "PD - Viewport Title Name"},
        {"parameter definition", "PD - Viewport Title Ratio"},
        {"parameter definition", "PD - Viewport Title Name - Text Style"},
        {"parameter definition", "PD - Viewport Title Ratio  - Text Style"},
        {"parameter definition", "PD - Viewport Title Position Type"},
        {"parameter definition", "PD - Drawing Layout Scale"},
        {"parameter definition", "PD - Drawing Layout Number"},
        {"parameter definition", "PD - Drawing Layout Code"},
        {"parameter definition", "PD - Drawing Layout Name"},
        {"parameter definition", "PD - Viewport Code"},
        {"parameter definition", "PD - Viewport Title Visible"},
        {"parameter definition", "PD - Viewport View Name"},
    };
    return s_sequence;
}

// RTLD_NOLOAD yields a handle only when the library is already in the process. Such a handle still
// adds a reference, so it is closed again; otherwise this query would itself keep the library
// mapped after an unload.
bool IsMapped() {
    void* handle = dlopen(kModulePath, RTLD_NOW | RTLD_NOLOAD);
    if (handle) dlclose(handle);
    return handle != nullptr;
}

// Every registration comes in the full sequence's order, each once, and
// nothing is left out.
TEST(LoadSequence, RegistrationsComeInTheModulesOrder) {
    // A library's initialisers run when it is first mapped. Were it mapped already, loading it
    // here would not run them again and the recorded sequence would prove nothing.
    ASSERT_FALSE(IsMapped());
    kest::ModuleLoader::LoadResult loaded = kest::ModuleLoader::Get()->Load(kModulePath);
    ASSERT_TRUE(loaded.Succeeded());
    // Copied before the unload, because the loader's list for this handle is empty afterwards.
    const Sequence actual = kest::ModuleLoader::Get()->GetRegistrations(loaded.Module);
    // Vector equality compares the length and then entry by entry, so one check covers missing,
    // extra, repeated and swapped registrations.
    EXPECT_EQ(actual, FullSequence()) << "a registration missing, out of order, twice, or not in the module's sequence";

    ASSERT_TRUE(kest::ModuleLoader::Get()->Unload(loaded.Module).Unloaded);
    EXPECT_TRUE(kest::ModuleLoader::Get()->GetRegistrations(loaded.Module).empty());
}

}  // namespace
