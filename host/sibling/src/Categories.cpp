/*
 * Defines the category constants, each built at start-up from a fixed GUID text and a readable
 * name. All of them go through one local helper, so an entry is just a GUID and name pair.
 */
#include "qim/BuiltInCategoryUniIdentities.h"

namespace qim {

namespace {
// Parses the GUID text on each call and pairs the result with the name. It runs during static
// initialisation, before main in an ordinary program, so it must not depend on constants of other
// source files.
kest::UniIdentity Category(const char* guid, const char* name) {
    return kest::UniIdentity::Create(kest::GuidUtils::FromString(guid), name);
}
}  // namespace

using C = BuiltInCategoryUniIdentities;
// The GUIDs differ only in their last two hexadecimal digits, which run from 01 here to 0F for the
// graphics style. A new entry needs a value not used yet, 10 being the next, since a copied one
// would give two categories the same GUID.
const kest::UniIdentity C::BICU_VIEWPORT_TITLE = Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A0001}", "ViewportTitle");
const kest::UniIdentity C::BICU_VIEWPORT_TITLE_TYPE =
    Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A0002}", "ViewportTitleType");
const kest::UniIdentity C::BICU_QIM_DRWAING_LAYOUT_FRAME =
    Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A0003}", "DrawingLayoutFrame");
const kest::UniIdentity C::BICU_QIM_DRWAING_LAYOUT_TITLE_BAR =
    Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A0004}", "DrawingLayoutTitleBar");
const kest::UniIdentity C::BICU_QIM_DRWAING_LAYOUT_COUNTERSIGNATURE_BAR =
    Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A0005}", "DrawingLayoutCountersignatureBar");
const kest::UniIdentity C::BICU_DETAILLIST_TABLE_GRAPH =
    Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A0006}", "DetailListTableGraph");
const kest::UniIdentity C::BICU_DETAIL_LINE = Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A0007}", "DetailLine");
const kest::UniIdentity C::BICU_DOOR_WINDOW_DETAIL =
    Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A0008}", "DoorWindowDetail");
const kest::UniIdentity C::BICU_DOOR_WINDOW_DETAIL_LAYOUT_AREA =
    Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A0009}", "DoorWindowDetailLayoutArea");
const kest::UniIdentity C::BICU_VIEW_SYMBOL_AUXILIARY_BORDER =
    Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A000A}", "ViewSymbolAuxiliaryBorder");
const kest::UniIdentity C::BICU_DRAWING_LAYOUT = Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A000B}", "DrawingLayout");
const kest::UniIdentity C::BICU_DRAWING_VIEWPORT =
    Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A000C}", "DrawingViewport");
const kest::UniIdentity C::BICU_MODEL_VIEW = Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A000D}", "ModelView");
const kest::UniIdentity C::BICU_TEXT_STYLE = Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A000E}", "TextStyle");
const kest::UniIdentity C::BICU_GRAPHICS_STYLE = Category("{C1A0E001-7A51-4C3B-9D10-2F6B8E4A000F}", "GraphicsStyle");

}  // namespace qim
