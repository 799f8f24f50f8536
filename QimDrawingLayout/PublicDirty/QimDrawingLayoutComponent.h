#pragma once
// The components through which the host regenerates, draws and moves a
// viewport title element.
#include "QimPersistedClass.h"
#include "kest/ElementTransformation.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/Object.h"
#include "kest/RegenerationComponent.h"

namespace qim {

// The owner of a title component: a weak reference, not stored.
#define QIM_TITLE_COMPONENT_PROPERTIES(P, C) P(C, WEAK_OWNER, kest::IElement*, m_owner, "", NONE, NONE, NONE)

// ---- regeneration -------------------------------------------------------------

// Hands the host the title's four calculators: graphics, box, name text
// style, ratio text style.
class ViewportTitleRegenerationComponent final : public kest::NdbObjectSchematic,
                                                 public kest::IElementRegenerationComponent {
    QIM_PERSISTED_CLASS(ViewportTitleRegenerationComponent, QIM_TITLE_COMPONENT_PROPERTIES)

public:
    ViewportTitleRegenerationComponent();
    explicit ViewportTitleRegenerationComponent(kest::IElement* owner);
    ~ViewportTitleRegenerationComponent() override;

    bool AreCalculatorsEnabled() const override;
    bool IsCopiedWithElement() const override;
    void GetCalculators(kest::ICalculatorCollection* calculators) const override;
};

// ---- view-specific shape --------------------------------------------------------

// Shows the title only in its own sheet's view.
class ViewportTitleViewSpecificShapeComponent final : public kest::NdbObjectSchematic,
                                                      public kest::IElementViewSpecificShapeComponent {
    QIM_PERSISTED_CLASS(ViewportTitleViewSpecificShapeComponent, QIM_TITLE_COMPONENT_PROPERTIES)

public:
    ViewportTitleViewSpecificShapeComponent();
    ~ViewportTitleViewSpecificShapeComponent() override;

    bool IsVisibleInModelView(const kest::IModelView* modelView) const override;
    kest::OwnerPtr<kest::IGraphicsElementShape> CreateViewSpecificElementShape(
        const kest::IModelView* modelView) const override;
    bool IsPickedByViewSpecificShape() const override;
    void OnViewSpecificShapeInvalidated() override;
};

// ---- moving ---------------------------------------------------------------------

// Moves the title's box and keeps its new place relative to the viewport.
class ViewportTitleTransformationComponent final : public kest::NdbObjectSchematic,
                                                   public kest::IElementTransformationComponent {
    QIM_PERSISTED_CLASS(ViewportTitleTransformationComponent, QIM_TITLE_COMPONENT_PROPERTIES)

public:
    ViewportTitleTransformationComponent();
    ~ViewportTitleTransformationComponent() override;

    bool Translate(const kest::IElementMoveContext& context) override;
    bool CanBeRotated() const override;
    bool CanBeMirrored() const override;
    bool CanBeCopied() const override;
    bool IsMovedByTranslate() const override;
    bool MovesDependentElements() const override;
    bool CanBeScaled() const override;
};

}  // namespace qim
