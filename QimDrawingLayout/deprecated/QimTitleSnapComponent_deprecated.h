#pragma once
#include <vector>

#include "QimDrawingLayoutComponent.h"
#include "QimPersistedClass.h"
#include "kest/ElementSnap.h"

namespace qim {

// A retired component of titles from earlier documents: offers a snap line
// through the middle of the title. Nothing creates it any more; documents
// that hold it load it.
class TitleSnapComponent_deprecated final : public kest::NdbObjectSchematic, public kest::IElementSnapComponent {
    QIM_PERSISTED_CLASS(TitleSnapComponent_deprecated, QIM_TITLE_COMPONENT_PROPERTIES)

public:
    TitleSnapComponent_deprecated();
    ~TitleSnapComponent_deprecated() override;

    // One line from the title's snap start to its snap end point, in views
    // of the sheet view's type only.
    std::vector<kest::OwnerPtr<kest::IGeometry>> GetRemoteSnappableGeometry(const kest::IModelView* modelView) override;
    void OnSnapped() override {}
};

}  // namespace qim
