// Kind queries by interned class-type pointer against dynamic_cast and against
// a plain call into the module library, and the regeneration-data id getter, on
// a title type held by its element.
#include <benchmark/benchmark.h>

#include "QimPersistedClass.h"
#include "QimViewportTitleType.h"
#include "kest/Document.h"

namespace {

struct Fixture {
    Fixture()
        : Document(kest::IDocument::Create(L"bench")),
          Type(kest::ObjectCast<qim::ViewportTitleType>(qim::IViewportTitleType::Create(Document.get(), L"标题类型"))) {
    }
    kest::OwnerPtr<kest::IDocument> Document;
    qim::ViewportTitleType* Type;
};

Fixture& Shared() {
    static Fixture s_fixture;
    return s_fixture;
}

// The object as the host holds it, hidden from the optimiser.
kest::IExternalData* AsExternalData() {
    kest::IExternalData* data = Shared().Type;
    benchmark::DoNotOptimize(data);
    return data;
}

kest::NdbObject* AsNdbObject() {
    kest::NdbObject* object = Shared().Type;
    benchmark::DoNotOptimize(object);
    return object;
}

// The baseline: a call of an exported function of the module that does
// almost nothing (no owner, no document).
void BM_PlainCallAcrossLibraries(benchmark::State& state) {
    const kest::IElement* owner = nullptr;
    for (auto _ : state) {
        benchmark::DoNotOptimize(owner);
        benchmark::DoNotOptimize(qim::persisted::OwnerDocument(owner));
    }
}
BENCHMARK(BM_PlainCallAcrossLibraries);

void BM_QueryObjectHit(benchmark::State& state) {
    kest::IExternalData* data = AsExternalData();
    for (auto _ : state) benchmark::DoNotOptimize(kest::ObjectCast<qim::ViewportTitleType>(data));
}
BENCHMARK(BM_QueryObjectHit);

// The last base is asked only after the class and the other bases answered no.
void BM_QueryObjectThroughBases(benchmark::State& state) {
    kest::NdbObject* object = AsNdbObject();
    for (auto _ : state) benchmark::DoNotOptimize(kest::ObjectCast<kest::IExternalData>(object));
}
BENCHMARK(BM_QueryObjectThroughBases);

void BM_DynamicCastHit(benchmark::State& state) {
    kest::IExternalData* data = AsExternalData();
    for (auto _ : state) benchmark::DoNotOptimize(dynamic_cast<qim::ViewportTitleType*>(data));
}
BENCHMARK(BM_DynamicCastHit);

void BM_DynamicCastAcrossBases(benchmark::State& state) {
    kest::NdbObject* object = AsNdbObject();
    for (auto _ : state) benchmark::DoNotOptimize(dynamic_cast<kest::IExternalData*>(object));
}
BENCHMARK(BM_DynamicCastAcrossBases);

void BM_RegenDataIdGetter(benchmark::State& state) {
    qim::ViewportTitleType* type = Shared().Type;
    benchmark::DoNotOptimize(type);
    for (auto _ : state) benchmark::DoNotOptimize(type->GetStyleTypeRdId());
}
BENCHMARK(BM_RegenDataIdGetter);

}  // namespace
