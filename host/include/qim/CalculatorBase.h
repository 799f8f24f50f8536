#pragma once
#include "kest/Regeneration.h"

namespace qim {

// A calculator that keeps its document and its output id.
class KEST_API QimCalculatorBase : public kest::ICalculator {
public:
    QimCalculatorBase(kest::IDocument* document, const kest::RegenDataId& outputId);
    ~QimCalculatorBase() override;

    kest::IDocument* GetDocument() const override { return m_document; }
    kest::RegenDataId GetRegenDataId() const override { return m_outputId; }

private:
    kest::IDocument* m_document;
    kest::RegenDataId m_outputId;
};

}  // namespace qim
