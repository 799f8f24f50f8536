#pragma once
#include <string>

#include "QimDrawingLayoutExport.h"
#include "QimPersistedClass.h"
#include "kest/ElementVisibilityFilter.h"

namespace qim {

class DrawingLayoutVisibilityFilter;

// The filter face of DrawingLayoutVisibilityFilter. The filter's stored flag
// bears the name of the face's IsFilterEnabled, so the face answers that
// operation here, from the flag.
class QIM_DRAWING_LAYOUT_EXPORT DrawingLayoutVisibilityFilterFace : public kest::IElementVisibilityFilter {
public:
    bool IsFilterEnabled() const final;

private:
    DrawingLayoutVisibilityFilterFace() = default;
    friend class DrawingLayoutVisibilityFilter;
};

#define QIM_DRAWING_LAYOUT_VISIBILITY_FILTER_PROPERTIES(P, C) \
    P(C, PLAIN, kest::Bool, IsFilterEnabled, "Bool", VAL, SET, INIT(kest::Bool(true)))

// What a sheet's view shows: the sheet and its viewports, titles, the frame
// of that sheet, annotation, detail elements and plain graphics; nothing else.
// On the concrete class the flag reads as GetIsFilterEnabled().
class QIM_DRAWING_LAYOUT_EXPORT DrawingLayoutVisibilityFilter : public kest::NdbObjectSchematic,
                                                                public DrawingLayoutVisibilityFilterFace {
    QIM_PERSISTED_CLASS(DrawingLayoutVisibilityFilter, QIM_DRAWING_LAYOUT_VISIBILITY_FILTER_PROPERTIES)

public:
    DrawingLayoutVisibilityFilter();
    DrawingLayoutVisibilityFilter(const DrawingLayoutVisibilityFilter&) = default;
    DrawingLayoutVisibilityFilter(DrawingLayoutVisibilityFilter&&) = default;
    DrawingLayoutVisibilityFilter& operator=(const DrawingLayoutVisibilityFilter&) = default;
    DrawingLayoutVisibilityFilter& operator=(DrawingLayoutVisibilityFilter&&) = default;
    ~DrawingLayoutVisibilityFilter() override;

    const std::wstring& GetUniqueName() const override;
    std::wstring GetName() const override;
    // Whatever the flag says: whether to ask at all is the host's decision.
    bool IsElementVisible(const kest::IModelView* modelView, const kest::IElement* element) const override;
    bool IsElementEditable(const kest::IModelView* modelView, const kest::IElement* element) const override;
    void EnableFilter(bool enable) override;
};

}  // namespace qim
