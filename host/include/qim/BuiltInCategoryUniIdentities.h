/*
 * Gives each category one shared identity object, declared here and defined in Categories.cpp, so
 * that code filing or looking up elements refers to the same value. The constants are set by
 * function calls at start-up, so a static initialiser in another source file must not read them:
 * it may run first.
 */
#pragma once
#include "kest/Guid.h"
#include "kest/KestApi.h"

namespace qim {

// Category identities of the building model's elements.
struct KEST_API BuiltInCategoryUniIdentities {
    static const kest::UniIdentity BICU_VIEWPORT_TITLE;
    static const kest::UniIdentity BICU_VIEWPORT_TITLE_TYPE;
    static const kest::UniIdentity BICU_QIM_DRWAING_LAYOUT_FRAME;
    static const kest::UniIdentity BICU_QIM_DRWAING_LAYOUT_TITLE_BAR;
    static const kest::UniIdentity BICU_QIM_DRWAING_LAYOUT_COUNTERSIGNATURE_BAR;
    static const kest::UniIdentity BICU_DETAILLIST_TABLE_GRAPH;
    static const kest::UniIdentity BICU_DETAIL_LINE;
    static const kest::UniIdentity BICU_DOOR_WINDOW_DETAIL;
    static const kest::UniIdentity BICU_DOOR_WINDOW_DETAIL_LAYOUT_AREA;
    static const kest::UniIdentity BICU_VIEW_SYMBOL_AUXILIARY_BORDER;
    // Host categories of sheets and viewports.
    static const kest::UniIdentity BICU_DRAWING_LAYOUT;
    static const kest::UniIdentity BICU_DRAWING_VIEWPORT;
    // DrevModelViewUtil::GetModelViewByType collects its candidates by this category.
    static const kest::UniIdentity BICU_MODEL_VIEW;
    // Host categories of styles.
    static const kest::UniIdentity BICU_TEXT_STYLE;
    static const kest::UniIdentity BICU_GRAPHICS_STYLE;
};

}  // namespace qim
