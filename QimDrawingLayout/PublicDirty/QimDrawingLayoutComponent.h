#pragma once
// The components through which the host works on a viewport title.
#include <string>
#include <vector>

#include "QimDrawingLayoutExport.h"
#include "QimPersistedClass.h"
#include "kest/ElementParametersCustomizer.h"
#include "kest/ElementTransformation.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/Object.h"
#include "kest/Parameter.h"
#include "kest/ParameterOverride.h"
#include "kest/ParameterValidator.h"
#include "kest/RegenerationComponent.h"

namespace qim {

// ---- title parameters and name validation ---------------------------------

#define QIM_VIEWPORT_TITLE_PARAMETERS_CUSTOMIZER_PROPERTIES(P, C) \
    P(C, WEAK_OWNER, kest::IElement*, m_pOwnerElement, "", NONE, NONE, NONE)

// The title element's parameters: name, ratio, the two text styles and the
// position type, read from and written to the element's title.
class ViewportTitleParametersCustomizer : public kest::NdbObjectSchematic, public kest::IElementParametersCustomizer {
    QIM_PERSISTED_CLASS(ViewportTitleParametersCustomizer, QIM_VIEWPORT_TITLE_PARAMETERS_CUSTOMIZER_PROPERTIES)

public:
    ViewportTitleParametersCustomizer() = default;
    explicit ViewportTitleParametersCustomizer(kest::IElement* owner) { SetOwnerElement(owner); }
    kest::OwnerPtr<kest::IParameter> GetNativeParameter(int parameterDefinitionId) const override;
    // The message is not used.
    bool SetNativeParameter(const kest::IParameter* parameter, std::wstring* message) override;
    bool SetNativeParameter(const kest::IParameter* parameter) { return SetNativeParameter(parameter, nullptr); }
    // Without owner (so without document) or list, appends nothing.
    void ReportParameterDefinitions(std::vector<int>* parameterIds) const override;
    bool IsParameterModifiable(int parameterDefinitionId) const override;
    bool IsEnabled() const override { return true; }
    void OnParameterEdited(int) override {}
};

// The title element's override of the name parameter: it only supplies the
// shared name validator.
class ViewPortValidatorCustomizedOverride : public kest::NdbObjectSchematic, public kest::IParameterOverride {
    QIM_PERSISTED_CLASS(ViewPortValidatorCustomizedOverride, QIM_PERSISTED_NO_PROPERTIES)

public:
    kest::UniIdentity GetUniIdentity() const override;
    bool ShouldOverrideIsModifiable() const override { return false; }
    bool IsModifiable() const override { return true; }
    bool ShouldOverrideIsUserVisible() const override { return false; }
    bool IsUserVisible() const override { return true; }
    bool ShouldOverrideGetName() const override { return false; }
    std::wstring GetName() const override { return std::wstring(); }
    bool ShouldOverrideGetValidator() const override { return true; }
    const kest::IParameterValidator* GetValidator() const override;
    kest::IElement* GetOwnerElement() override { return nullptr; }
    const kest::IElement* GetOwnerElement() const override { return nullptr; }
    bool SetOwnerElement(kest::IElement*) override { return true; }
};

// Refuses an empty title name; other parameters pass.
class ViewPortTitleNameValidator : public kest::NdbObjectSchematic, public kest::IParameterValidator {
    QIM_PERSISTED_CLASS(ViewPortTitleNameValidator, QIM_PERSISTED_NO_PROPERTIES)

public:
    // The one instance every title shares, built on first request; callers do not own it.
    static const ViewPortTitleNameValidator* GetSharedInstance();
    // At module unload.
    static void DestroySharedInstance();

    kest::OwnerPtr<kest::IParameterValidator> Clone() const override;
    // `message` is only tested for null.
    bool Validate(const kest::IParameter* parameter, std::wstring* message) const override;
};

// What title creation gives the title's element: a new parameters customizer
// and the name override. False, after a warning, when the element has no
// parameter behaviour or refuses the override (the customizer stays).
bool InstallViewportTitleParameters(kest::IElement* element);

// ---- end of title parameters and name validation ----------------------------

}  // namespace qim

// ---- regeneration, view-specific shape and moving ---------------------------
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
    kest::ElementId GetOnlyModelViewId() const override;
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
