#pragma once
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "QimDrawingLayoutExport.h"
#include "QimPersistedClass.h"
#include "kest/ExternalData.h"
#include "kest/GenericElement.h"
#include "kest/Math.h"
#include "qim/Entity.h"

namespace qim {

// What frame creation needs: the document, the family type of the frame
// instance, where it lies, and the frame's first values.
struct DrawingLayoutFrameInput {
    kest::IDocument* Document = nullptr;
    std::uint64_t Reserved = 0;  // not read
    kest::ElementId InstanceTypeId = kest::ElementId::InvalidID;
    kest::ElementId AssociatedPlaneId = kest::ElementId::InvalidID;
    kest::ElementCreationOptions CreationOptions = kest::ElementCreationOptions::Normal;
    bool InstanceCreationFlag = false;
    // Invalid: the instance keeps the type's category and the host's implementation.
    kest::UniIdentity CategoryUid = kest::UniIdentity::InvalidUid;
    kest::Vector3d Position;
    kest::ElementId LayoutId = kest::ElementId::InvalidID;
    std::wstring LayoutName;
    std::wstring LayoutCode;
    bool IsInPreviewView = false;
};

// The title block of a sheet, as the host application and the frame's
// components see it.
class QIM_DRAWING_LAYOUT_EXPORT IDrawingLayoutFrame : public IDrawingEntity {
public:
    static const char* ClassType();  // "qim::IDrawingLayoutFrame"
    const char* ObjectKind() const override = 0;
    void* QueryObject(const char* kind) const override;
    ~IDrawingLayoutFrame() override;

    // A new frame instance "图框实例" with its frame data; null, after a
    // warning, at the first step that fails (the steps done stay done).
    static IDrawingLayoutFrame* Create(const DrawingLayoutFrameInput* input);

    // The frame data of `instance`; null when the instance carries none (a
    // creation that failed half-way, data deleted or of another class).
    static const IDrawingLayoutFrame* Get(const kest::IInstance* instance);
    static kest::UniIdentity GetImplementationUid();

    virtual const kest::ElementId& GetLayoutId() const = 0;
    virtual void SetLayoutId(kest::ElementId layoutId) = 0;
    virtual std::wstring GetLayoutScale() const = 0;
    virtual void SetLayoutScale(std::wstring scale) = 0;
    virtual std::wstring GetLayoutCode() const = 0;
    virtual void SetLayoutCode(std::wstring code) = 0;
    virtual std::wstring GetLayoutName() const = 0;
    // Renames the sheet too.
    virtual void SetLayoutName(std::wstring name) = 0;
    virtual bool GetIsInPreviewView() const = 0;
};

#define QIM_DRAWING_LAYOUT_FRAME_PROPERTIES(P, C)                                                      \
    P(C, OWNER, kest::IElement*, pOwnerElement, "kest::IElement*", NONE, NONE, STORE(nullptr))         \
    P(C, PLAIN, kest::ElementId, LayoutId, "ElementId", NONE, NONE, STORE(kest::ElementId::InvalidID)) \
    P(C, PLAIN, std::wstring, LayoutScale, "std::wstring", NONE, NONE, INIT(L"-"))                     \
    P(C, PLAIN, std::wstring, LayoutCode, "std::wstring", NONE, NONE, INIT(L"A01"))                    \
    P(C, PLAIN, std::wstring, LayoutName, "std::wstring", NONE, NONE, INIT(L"新图纸（1）"))            \
    P(C, PLAIN, std::wstring, LayoutNumber, "std::wstring", NONE, NONE, NONE)                          \
    P(C, NOATTR, kest::Bool, IsInPreviewView, "Bool", NONE, NONE, STORE(kest::Bool(false)))

// The frame data of a family instance, kept in its external data under
// "QvEntityExternalDataId".
class QIM_DRAWING_LAYOUT_EXPORT DrawingLayoutFrame : public kest::NdbObjectSchematic,
                                                     public kest::IExternalData,
                                                     public IDrawingLayoutFrame {
    QIM_PERSISTED_CLASS(DrawingLayoutFrame, QIM_DRAWING_LAYOUT_FRAME_PROPERTIES)

public:
    DrawingLayoutFrame();
    DrawingLayoutFrame(const DrawingLayoutFrame&) = default;
    DrawingLayoutFrame(DrawingLayoutFrame&&) = default;
    DrawingLayoutFrame& operator=(const DrawingLayoutFrame&) = default;
    DrawingLayoutFrame& operator=(DrawingLayoutFrame&&) = default;
    ~DrawingLayoutFrame() override;

    static kest::UniIdentity GetImplementationUid();
    // See IDrawingLayoutFrame::Create; the data is owned by the instance.
    static DrawingLayoutFrame* Create(const DrawingLayoutFrameInput* input);

    // Entity face, answered from the owner instance.
    kest::ElementId GetElementId() override;
    const kest::UniIdentity& GetCategoryUid() const override;
    const std::wstring& GetName() const override;
    std::vector<kest::ElementId> GetHostElementIds() override;

    // Drawing-entity face. The view is the sheet's own view.
    kest::ElementId GetModelViewId() const override;
    // Binds the frame to the sheet that shows `modelViewId`; no such sheet: no change.
    void SetModelViewId(kest::ElementId modelViewId) override;
    bool CanBeRotated() const override;
    bool CanBeMove() const override;
    bool TransformWithHostElements(const kest::Matrix4d& matrix, const std::set<kest::ElementId>& hostIds) override;

    // Frame face.
    const kest::ElementId& GetLayoutId() const override;
    void SetLayoutId(kest::ElementId layoutId) override;
    std::wstring GetLayoutScale() const override;
    void SetLayoutScale(std::wstring scale) override;
    std::wstring GetLayoutCode() const override;
    void SetLayoutCode(std::wstring code) override;
    std::wstring GetLayoutName() const override;
    void SetLayoutName(std::wstring name) override;
    bool GetIsInPreviewView() const override;

    // Persisted-object face.
    kest::NdbObject* GetTopOwnerObject() const override;

    // External-data face.
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>& deletedElementIds) override;
    void ReportParents(kest::IElementParentReporter& reporter) const override;
    void GetCalculators(kest::ICalculatorCollection* calculators) const override;
    // Number, code and name; nothing without owner document.
    void ReportParameterDefinitions(std::vector<int>* parameterIds) const override;
    kest::OwnerPtr<kest::IParameter> GetNativeParameter(int parameterId) const override;
    // False, with the reason in `message` (when given), when the name could not be stored.
    bool SetNativeParameter(const kest::IParameter* parameter, std::wstring* message) override;
    bool IsParameterModifiable(int parameterId) const override;
    void Report(const kest::ICopyContext& context, kest::ICopyStrategyReporter& reporter) const override;
    void UpdateAfterCopy(const kest::ICopyContext& context) override;
    void UpdateForWeakParentCopied(const kest::IDocument* document, const kest::IElement* copiedParent,
                                   const kest::IElement* copy) const override;
    bool ShouldBeCopiedTogether(const kest::ICopyContext& context) const override;
    bool IsStrongParentsNeedCopied() const override;
    bool CanBeCopied(std::wstring* reason) const override;
    bool Transform(const kest::Matrix4d& matrix) override;

private:
    // Renames the sheet, then the frame; false, with the reason, when nothing was stored.
    bool RenameLayout(const std::wstring& name, std::wstring* reason);
};

}  // namespace qim
