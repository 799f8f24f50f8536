// Built with optimisation (see tests/CMakeLists.txt): the factory's object must
// read zero where its constructor sets nothing even when the optimiser inlines
// the constructor into the factory.
#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "QimPersistedClass.h"
#include "QimViewportTitle.h"
#include "kest/ExternalObject.h"

namespace zerofilltest {

enum class Side : int32_t { Left = 0, Right = 1 };

}  // namespace zerofilltest

QIM_ENUM_RANGE(zerofilltest::Side, Left, Right);

namespace zerofilltest {

#define ZEROFILL_PROPERTIES(P, C)                                                              \
    P(C, OWNER, kest::IElement*, pOwnerElement, "kest::IElement*", NONE, NONE, STORE(nullptr)) \
    P(C, PLAIN, double, Width, "double", VAL, SET, INIT(2.0))                                  \
    P(C, PLAIN, Side, Position, "ViewportTitlePositionType", VAL_MUT, SET, NONE)               \
    P(C, PLAIN, double, Depth, "double", VAL, SET, NONE)                                       \
    P(C, PLAIN, kest::IDocument*, Document, "kest::IDocument*", NONE, NONE, NONE)

// Like the title: the constructor leaves the position and the depth to the factory.
class Partly : public kest::NdbObjectSchematic, public kest::IExternalObject {
    QIM_PERSISTED_CLASS(Partly, ZEROFILL_PROPERTIES)

public:
    Partly() { InitializeObject(); }
    void UpdateForWeakParentDeletion(const std::set<kest::ElementId>&) override {}
    void ReportParents(kest::IElementParentReporter&) const override {}
    bool FinishEditing() override { return true; }
    kest::IDocument* DocumentLink() const { return Document; }
};

QIM_PERSISTED_CLASS_DEFINE(zerofilltest, Partly, "2F2E2D2C - 2B2A - 4929 - A827 - 262524232221", ZEROFILL_PROPERTIES,
                           QIM_FACE(kest::NdbObjectSchematic, kest::NdbObject),
                           QIM_FACE(kest::IExternalObject, kest::IDbObject))

namespace {

// Leaves a freed block of `size` bytes full of ones, where the next allocation
// of that size is likely to land.
void DirtyTheHeap(size_t size) {
    void* block = ::operator new(size);
    std::memset(block, 0xFF, size);
    ::operator delete(block);
}

TEST(ZeroFill, WhatTheConstructorLeavesReadsZeroOnADirtyHeap) {
    for (int round = 0; round < 8; ++round) {
        DirtyTheHeap(sizeof(Partly));
        kest::OwnerPtr<kest::NdbObject> made = Partly::CreateNdbObject();
        auto* object = kest::ObjectCast<Partly>(made.get());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetPosition(), Side::Left);
        EXPECT_EQ(object->GetDepth(), 0.0);
        EXPECT_EQ(object->DocumentLink(), nullptr);
        EXPECT_EQ(object->GetWidth(), 2.0);
        EXPECT_EQ(object->GetOwnerElement(), nullptr);
    }
}

TEST(ZeroFill, TheTitlesPositionTypeReadsZeroOnADirtyHeap) {
    for (int round = 0; round < 8; ++round) {
        DirtyTheHeap(sizeof(qim::ViewportTitle));
        kest::OwnerPtr<kest::NdbObject> made = qim::ViewportTitle::CreateNdbObject();
        auto* title = kest::ObjectCast<qim::ViewportTitle>(made.get());
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->GetPositionType(), qim::ViewportTitlePositionType::Left);
        EXPECT_EQ(title->GetOffsetFromViewportLeftDownPoint(), kest::Vector3d::Zero);
    }
}

}  // namespace
}  // namespace zerofilltest
