#pragma once
#include <vector>

#include "QimDrawingLayoutComponent.h"
#include "QimPersistedClass.h"
#include "kest/ElementUiManipulator.h"

namespace qim {

// A retired component of titles from earlier documents: gives the title its
// grip handle. Nothing creates it any more; documents that hold it load it.
class ViewportTitleUiManipulatorComponent_deprecated final : public kest::NdbObjectSchematic,
                                                             public kest::IElementUiManipulatorComponent {
    QIM_PERSISTED_CLASS(ViewportTitleUiManipulatorComponent_deprecated, QIM_TITLE_COMPONENT_PROPERTIES)

public:
    ViewportTitleUiManipulatorComponent_deprecated();
    ~ViewportTitleUiManipulatorComponent_deprecated() override;

    // The grip handle's id in a view where the title is visible; empty
    // otherwise, and when no handle could be made.
    std::vector<kest::ElementId> CreateAuxiliaryElements(const kest::IModelView* modelView) override;
    // The title's grip handle at its grip point: the one already in the
    // document for this title, or a new one. Invalid when there is none.
    kest::ElementId CreateGripPoint();
};

}  // namespace qim
