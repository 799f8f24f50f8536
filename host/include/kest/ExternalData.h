/*
 * Lets a module answer for the element its data is attached to: parents, calculators, parameters
 * and copying each have their calls here. The ids given by ReportParameterDefinitions decide which
 * parameter reads and writes come to this object rather than to the host's own parameters; a
 * customizer that reports the same id is asked first.
 */
#pragma once
#include <set>
#include <string>
#include <vector>

#include "kest/DbObject.h"
#include "kest/ElementId.h"
#include "kest/Math.h"
#include "kest/OwnerPtr.h"
#include "kest/Parameter.h"

namespace kest {

class IElement;
class IDocument;
class IElementParentReporter;
class ICalculatorCollection;
class ICopyContext;
class ICopyStrategyReporter;

// Data a module attaches to an element under a key.
class KEST_API IExternalData : public IDbObject {
public:
    ~IExternalData() override;
    static const char* ClassType();
    void* QueryObject(const char* kind) const override;

    virtual bool SetOwnerElement(IElement* owner) = 0;
    virtual IElement* GetOwnerElement() = 0;
    virtual const IElement* GetOwnerElement() const = 0;
    // Concerns the parents given to ReportWeak in ReportParents; deleting a strong one deletes the
    // element itself, which leaves nothing to update.
    virtual void UpdateForWeakParentDeletion(const std::set<ElementId>& deletedElementIds) = 0;
    virtual void ReportParents(IElementParentReporter& reporter) const = 0;
    virtual void GetCalculators(ICalculatorCollection* calculators) const = 0;
    virtual void ReportParameterDefinitions(std::vector<int>* parameterIds) const = 0;
    // The caller owns the result; a new value reaches the element through SetNativeParameter.
    virtual OwnerPtr<IParameter> GetNativeParameter(int parameterId) const = 0;
    virtual bool SetNativeParameter(const IParameter* parameter, std::wstring* errorMessage) = 0;
    virtual bool IsParameterModifiable(int parameterId) const = 0;
    virtual void Report(const ICopyContext& context, ICopyStrategyReporter& reporter) const = 0;
    virtual void UpdateAfterCopy(const ICopyContext& context) = 0;
    virtual void UpdateForWeakParentCopied(const IDocument* document, const IElement* copiedParent,
                                           const IElement* copy) const = 0;
    virtual bool ShouldBeCopiedTogether(const ICopyContext& context) const = 0;
    virtual bool IsStrongParentsNeedCopied() const = 0;
    virtual bool CanBeCopied(std::wstring* reason) const = 0;
    virtual bool Transform(const Matrix4d& matrix) = 0;
};

}  // namespace kest
