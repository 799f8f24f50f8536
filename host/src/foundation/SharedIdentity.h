#pragma once
#include "kest/Guid.h"

namespace kest {

// The one copy of an identity that every holder of it refers to, for the few
// categories and implementations that every element of a document names.
// Copies live as long as the process.
const UniIdentity& SharedIdentity(const UniIdentity& identity);

}  // namespace kest
