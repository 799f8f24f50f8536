/*
 * Checks the values that identify things in the host: guids, class ids, named identities and
 * interned strings, along with the text helpers for function names and UTF-8. The tests need no
 * document and work on values alone. They pin down which part of each value counts in a
 * comparison: the guid for a class id, guid and name for an identity, and the address for an
 * interned string.
 */
#include <gtest/gtest.h>

#include "kest/Diagnostics.h"
#include "kest/Guid.h"
#include "kest/UniqueString.h"

namespace {

TEST(Guid, ParsesBracedAndSpacedFormsAlike) {
    const kest::Guid braced = kest::GuidUtils::FromString("{52A1BA16-08AC-4BC1-95BF-7D8363D5B6D1}");
    // This form has no braces and has spaces around the dashes, yet it must give the same guid.
    // ToString then returns the braced form without spaces.
    const kest::Guid spaced = kest::GuidUtils::FromString("52A1BA16 - 08AC - 4BC1 - 95BF - 7D8363D5B6D1");
    EXPECT_TRUE(braced.IsValid());
    EXPECT_EQ(braced, spaced);
    EXPECT_EQ(kest::GuidUtils::ToString(braced), "{52A1BA16-08AC-4BC1-95BF-7D8363D5B6D1}");
}

TEST(Guid, RejectsMalformedTexts) {
    // In order: an empty text, a last group one digit short, one a digit too long, and one of the
    // right length that ends in a character that is not hexadecimal.
    for (const char* text : {"", "{52A1BA16-08AC-4BC1-95BF-7D8363D5B6D}", "{52A1BA16-08AC-4BC1-95BF-7D8363D5B6D1F}",
                             "{52A1BA16-08AC-4BC1-95BF-7D8363D5B6DX}"}) {
        EXPECT_FALSE(kest::GuidUtils::FromString(text).IsValid()) << text;
    }
}

TEST(ClassId, KeepsItsTextAndComparesByGuid) {
    // Ids that differ in one digit only are distinct.
    const kest::ClassId a("C77C20C0 - B18D - 4E32 - 90A4 - 6FCAEB3FC0E8");
    const kest::ClassId b("A77C20C0 - B18D - 4E32 - 90A4 - 6FCAEB3FC0E8");
    // The text stays as it was written, spaces included, while the comparison below accepts a
    // differently written text of the same guid.
    EXPECT_EQ(a.GetText(), "C77C20C0 - B18D - 4E32 - 90A4 - 6FCAEB3FC0E8");
    EXPECT_NE(a, b);
    EXPECT_EQ(a, kest::ClassId("{C77C20C0-B18D-4E32-90A4-6FCAEB3FC0E8}"));
}

TEST(UniIdentity, EqualityAndGuidOnlyComparison) {
    const kest::Guid g = kest::GuidUtils::FromString("{E4521CA9-63FF-4061-838A-8E105E065909}");
    const auto a = kest::UniIdentity::Create(g, "ViewportTitleType");
    const auto renamed = kest::UniIdentity::Create(g, "Other");
    // Equality takes the name into account, so a renamed identity is a different one. HasSameGUID
    // is the comparison that ignores the name.
    EXPECT_NE(a, renamed);
    EXPECT_TRUE(a.HasSameGUID(renamed));
    EXPECT_FALSE(kest::UniIdentity::InvalidUid.IsValid());
}

TEST(UniqueString, OneInstancePerText) {
    // No other code in the test program may intern this text, or the first lookup would not come
    // back null. With false Find only looks, with true it creates the missing entry.
    const std::string text = "qim::SomeKindOnlyThisTestUses";
    EXPECT_EQ(kest::UniqueString::Find(text, false), nullptr);
    const kest::UniqueString* first = kest::UniqueString::Find(text, true);
    ASSERT_NE(first, nullptr);
    // A fresh copy of the string is passed, so getting the same pointer shows that the lookup goes
    // by content and not by address.
    EXPECT_EQ(kest::UniqueString::Find(std::string(text), true), first);
    EXPECT_EQ(first->GetContent(), text);
}

TEST(QualifiedFunctionName, StripsReturnTypeAndParameters) {
    struct Case {
        const char* pretty;
        const char* expected;
    };
    // The cases cover what makes the cut hard: a comma and a space inside a template return type,
    // a trailing const, a constructor without a return type, and an anonymous namespace whose
    // braces belong to the name.
    const Case cases[] = {
        {"static qim::IViewportTitleType* qim::ViewportTitleType::Create(kest::IDocument*, const wstring&)",
         "qim::ViewportTitleType::Create"},
        {"std::unique_ptr<kest::IParameter, kest::ObjectDeleter> qim::A::Get(int) const", "qim::A::Get"},
        {"qim::A::A()", "qim::A::A"},
        {"void qim::{anonymous}::F()", "qim::{anonymous}::F"},
    };
    for (const Case& c : cases) EXPECT_EQ(kest::QualifiedFunctionName(c.pretty), c.expected) << c.pretty;
}

TEST(Utf8, RoundTripsChineseText) {
    const std::wstring text = L"视口标题 1:100";
    EXPECT_EQ(kest::FromUtf8(kest::ToUtf8(text)), text);
    // The round trip alone would also pass with two conversions that are wrong in matching ways,
    // so one character is compared with its actual three bytes.
    EXPECT_EQ(kest::ToUtf8(L"黑"), "\xE9\xBB\x91");
}

}  // namespace
