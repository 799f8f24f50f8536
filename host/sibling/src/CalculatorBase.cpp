/*
 * Stores the document pointer, without owning it, and the output id for derived calculators.
 */
#include "qim/CalculatorBase.h"

namespace qim {

QimCalculatorBase::QimCalculatorBase(kest::IDocument* document, const kest::RegenDataId& outputId)
    : m_document(document), m_outputId(outputId) {}

QimCalculatorBase::~QimCalculatorBase() = default;

}  // namespace qim
