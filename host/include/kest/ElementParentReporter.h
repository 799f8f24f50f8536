#pragma once
#include <vector>

#include "kest/ElementId.h"
#include "kest/KestApi.h"

namespace kest {

// Collects the elements an element depends on. Deleting a strong parent
// deletes the child; deleting a weak parent lets the child react.
class KEST_API IElementParentReporter {
public:
    virtual ~IElementParentReporter();
    virtual void ReportWeak(const ElementId& id) = 0;
    virtual void ReportStrong(const ElementId& id) = 0;
};

// A reporter that keeps what it was told, in order.
class KEST_API ElementParentList : public IElementParentReporter {
public:
    void ReportWeak(const ElementId& id) override { Weak.push_back(id); }
    void ReportStrong(const ElementId& id) override { Strong.push_back(id); }
    std::vector<ElementId> Weak;
    std::vector<ElementId> Strong;
};

}  // namespace kest
