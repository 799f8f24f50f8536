#pragma once
#include "kest/NdbValue.h"

namespace qim {

// Layout version 2 of the title type: writes the three distances of an
// object stored with version 1 (the stored values are not looked at).
bool UpgradeViewportTitleTypeLayout_v2(const kest::NdbObjectMemoryModelGroupNode& oldObject,
                                       kest::NdbObjectMemoryModelGroupNode& newObject);

// Document upgrades of titles and title types; `document` is a
// kest::IDocument. Called by the host only, each once per document.

// Gives every title type element the title type's implementation uid.
void DocUpgradeViewportTitleType_v2(void* document);
// Points every title at its sheet's view and at the two default text styles.
void DocUpgradeViewportTitleTextStyle_v3(void* document);
// Gives the name and ratio texts of every title's kept graphics the
// graphics style of their text style.
void DocUpgradeViewportTitleTextGraphicsStyle_v4(void* document);

}  // namespace qim
