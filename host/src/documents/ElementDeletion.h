#pragma once
#include "kest/ElementId.h"

namespace kest {

class Document;
class IElement;
class IElementParentReporter;

// What an element reports as its parents: its external object's and every
// external data's reports.
void ReportElementParents(const IElement& element, IElementParentReporter& reporter);

// Deletes the element and, transitively, every element that has a deleted
// one as strong parent. Before anything is removed, every remaining element
// that has a deleted one as weak parent gets UpdateForWeakParentDeletion with
// the whole set, while the doomed elements still exist.
bool DeleteElementAndDependents(Document& document, const ElementId& id);

}  // namespace kest
