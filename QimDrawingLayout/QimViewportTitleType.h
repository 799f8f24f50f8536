#pragma once
#include <string>
#include <vector>

#include "QimDrawingLayoutExport.h"
#include "QimPersistedClass.h"
#include "kest/ExternalData.h"
#include "qim/Entity.h"

namespace kest {
class IDocument;
}

namespace qim {

// The layout in which the titles of a type are drawn.
enum class ViewportTitleStyle : int32_t {
    Style1 = 0,  // the name and the ratio text over two rule lines
    Style2 = 1,  // has no layout
    Style3 = 2,  // an index tag, then the name and the ratio text over two rule lines
};

}  // namespace qim

QIM_ENUM_RANGE(qim::ViewportTitleStyle, Style1, Style3);

namespace qim {

// What the titles of one kind share.
class QIM_DRAWING_LAYOUT_EXPORT IViewportTitleType : public ITypeEntity {
public:
    static const char* ClassType();  // "IViewportTitleType"
    const char* ObjectKind() const override = 0;
    void* QueryObject(const char* kind) const override;
    ~IViewportTitleType() override;

    // A title type element named `name` with its data; null on failure.
    static IViewportTitleType* Create(kest::IDocument* document, const std::wstring& name);
    static const IViewportTitleType* GetTitleType(kest::IDocument* document, const kest::ElementId& typeId);
    static kest::UniIdentity GetImplementationUid();
};

#define QIM_VIEWPORT_TITLE_TYPE_PROPERTIES(P, C)                                                                  \
    P(C, OWNER, kest::IElement*, pOwnerElement, "kest::IElement*", NONE, NONE, STORE(nullptr))                    \
    P(C, RD, ViewportTitleStyle, StyleType, "ViewportTitleStyle", VAL_MUT, SET, INIT(ViewportTitleStyle::Style1)) \
    P(C, RD, double, IndexCharSize, "double", VAL, SET, INIT(3.0))                                                \
    P(C, RD, double, DistanceBetweenNameLine, "double", VAL, SET, INIT(2.0))                                      \
    P(C, RD, double, DistanceBetweenLineLine, "double", VAL, SET, INIT(1.2))                                      \
    P(C, RD, double, DistanceBetweenNameRatio, "double", VAL, SET, INIT(6.0))

// The data of a title type element, kept in its external data under
// "QvEntityExternalDataId".
class QIM_DRAWING_LAYOUT_EXPORT ViewportTitleType : public kest::NdbObjectSchematic,
                                                    public IViewportTitleType,
                                                    public kest::IExternalData {
    QIM_PERSISTED_CLASS(ViewportTitleType, QIM_VIEWPORT_TITLE_TYPE_PROPERTIES)

public:
    ViewportTitleType();
    ~ViewportTitleType() override;

    static IViewportTitleType* Create(kest::IDocument* document, const std::wstring& name);
    static const IViewportTitleType* GetTitleType(kest::IDocument* document, const kest::ElementId& typeId);
    static kest::UniIdentity GetImplementationUid();

    // Entity face, answered from the type element.
    kest::ElementId GetElementId() override;
    const kest::UniIdentity& GetCategoryUid() const override;
    const std::wstring& GetName() const override;
    std::vector<kest::ElementId> GetHostElementIds() override;

    // External-data face.
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>& deletedElementIds) override;
    void ReportParents(kest::IElementParentReporter& reporter) const override;
    void GetCalculators(kest::ICalculatorCollection* calculators) const override;
    void ReportParameterDefinitions(std::vector<int>* parameterIds) const override;
    kest::OwnerPtr<kest::IParameter> GetNativeParameter(int parameterId) const override;
    bool SetNativeParameter(const kest::IParameter* parameter, std::wstring* errorMessage) override;
    bool IsParameterModifiable(int parameterId) const override;
    void Report(const kest::ICopyContext& context, kest::ICopyStrategyReporter& reporter) const override;
    void UpdateAfterCopy(const kest::ICopyContext& context) override;
    void UpdateForWeakParentCopied(const kest::IDocument* document, const kest::IElement* copiedParent,
                                   const kest::IElement* copy) const override;
    bool ShouldBeCopiedTogether(const kest::ICopyContext& context) const override;
    bool IsStrongParentsNeedCopied() const override;
    bool CanBeCopied(std::wstring* reason) const override;
    bool Transform(const kest::Matrix4d& matrix) override;
};

}  // namespace qim
