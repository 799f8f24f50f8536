#pragma once
// The components frame creation gives a frame instance: where it shows, how
// it moves, and which of its parameters the property panel shows.
#include <string>

#include "QimPersistedClass.h"
#include "kest/ElementTransformation.h"
#include "kest/ElementViewSpecificShape.h"
#include "kest/ParameterOverride.h"

namespace qim {

#define QIM_FRAME_SHAPE_COMPONENT_PROPERTIES(P, C) \
    P(C, RAW_OWNER, kest::IElement*, m_pOwnerElement, "", NONE, NONE, NONE)

// Shows the frame in its sheet's view, or in every view while it is a preview,
// with the graphics of the instance's model shape.
class DrawingLayoutFrameViewSpecificShapeComponent final : public kest::NdbObjectSchematic,
                                                           public kest::IElementViewSpecificShapeComponent {
    QIM_PERSISTED_CLASS(DrawingLayoutFrameViewSpecificShapeComponent, QIM_FRAME_SHAPE_COMPONENT_PROPERTIES)

public:
    DrawingLayoutFrameViewSpecificShapeComponent();
    ~DrawingLayoutFrameViewSpecificShapeComponent() override;

    // False for an instance without frame data: it is not a frame.
    bool IsVisibleInModelView(const kest::IModelView* modelView) const override;
    kest::OwnerPtr<kest::IGraphicsElementShape> CreateViewSpecificElementShape(
        const kest::IModelView* modelView) const override;
    bool IsPickedByViewSpecificShape() const override;
    void OnViewSpecificShapeInvalidated() override;
    // The view of the frame's sheet; none while the frame is in the preview view.
    kest::ElementId GetOnlyModelViewId() const override;
};

#define QIM_FRAME_TRANSFORMATION_COMPONENT_PROPERTIES(P, C) \
    P(C, WEAK_OWNER, kest::IElement*, m_owner, "", NONE, NONE, NONE)

// Moves the frame and every viewport of its sheet by the same displacement.
class DrawingLayoutFrameTransformationComponent final : public kest::NdbObjectSchematic,
                                                        public kest::IElementTransformationComponent {
    QIM_PERSISTED_CLASS(DrawingLayoutFrameTransformationComponent, QIM_FRAME_TRANSFORMATION_COMPONENT_PROPERTIES)

public:
    DrawingLayoutFrameTransformationComponent();
    ~DrawingLayoutFrameTransformationComponent() override;

    // False after the first failure; viewports moved before it stay moved.
    bool Translate(const kest::IElementMoveContext& context) override;
    bool CanBeRotated() const override;
    bool CanBeMirrored() const override;
    bool CanBeCopied() const override;
    bool IsMovedByTranslate() const override;
    bool MovesDependentElements() const override;
    bool CanBeScaled() const override;
};

#define QIM_FRAME_PARAMETER_OVERRIDE_PROPERTIES(P, C) \
    P(C, PLAIN, kest::UniIdentity, ParameterUid, "kest::UniIdentity", NONE, NONE, STORE(kest::UniIdentity::InvalidUid))

// One parameter of a frame instance in the property panel: the scale is shown
// but locked, code and name are shown, the others are hidden; none has a
// validator. Parameters are told apart by the GUID of their definition.
class DrawingLayoutFrameParameterCustomizedOverride final : public kest::NdbObjectSchematic,
                                                            public kest::IParameterOverride {
    QIM_PERSISTED_CLASS(DrawingLayoutFrameParameterCustomizedOverride, QIM_FRAME_PARAMETER_OVERRIDE_PROPERTIES)

public:
    DrawingLayoutFrameParameterCustomizedOverride();
    explicit DrawingLayoutFrameParameterCustomizedOverride(const kest::UniIdentity& parameterUid);
    ~DrawingLayoutFrameParameterCustomizedOverride() override;

    kest::UniIdentity GetUniIdentity() const override { return ParameterUid; }
    bool ShouldOverrideIsModifiable() const override { return true; }
    bool IsModifiable() const override;
    bool ShouldOverrideIsUserVisible() const override { return true; }
    bool IsUserVisible() const override;
    bool ShouldOverrideGetName() const override { return false; }
    std::wstring GetName() const override { return std::wstring(); }
    bool ShouldOverrideGetValidator() const override { return true; }
    const kest::IParameterValidator* GetValidator() const override { return nullptr; }
    // Keeps no owner.
    kest::IElement* GetOwnerElement() override { return nullptr; }
    const kest::IElement* GetOwnerElement() const override { return nullptr; }
    bool SetOwnerElement(kest::IElement*) override { return true; }
};

}  // namespace qim
