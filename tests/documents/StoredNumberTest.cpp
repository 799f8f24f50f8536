// Numbers in stored values: each stored text reads as the correctly rounded
// double of its digits, and every double saved reads back bit for bit.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>

#include "DocumentFileFixture.h"
#include "StoredProbe.h"
#include "kest/GenericElement.h"

namespace {

using qimtest::StoredProbe;

class StoredNumber : public qimtest::DocumentFileTest {
protected:
    // Makes a generic element in m_document and gives it a new probe. The raw pointer is taken
    // before the move because the element owns the probe afterwards, so callers may use it but
    // must not delete it.
    StoredProbe* AddProbe() {
        auto* element = kest::IGenericElement::Create(m_document.get(), L"探针", kest::UniIdentity::InvalidUid);
        auto probe = kest::OwnerPtr<StoredProbe>(static_cast<StoredProbe*>(StoredProbe::CreateNdbObject().release()));
        StoredProbe* raw = probe.get();
        element->SetExternalObject(kest::TransferOwnership<kest::IExternalObject>(std::move(probe)));
        return raw;
    }
    // Finds a probe by element id, since a reopened document has objects of its own. The result is
    // null when the element is absent or a cast fails, so callers assert on it before use.
    static const StoredProbe* ProbeOf(kest::IDocument* document, const kest::ElementId& id) {
        auto* element = kest::ObjectCast<kest::IGenericElement>(document->GetElement(id));
        return element ? kest::ObjectCast<StoredProbe>(element->GetExternalObject()) : nullptr;
    }
    // Comparing bits tells 0.0 from -0.0, which == treats as equal.
    static uint64_t Bits(double d) {
        uint64_t bits = 0;
        std::memcpy(&bits, &d, sizeof bits);
        return bits;
    }
};

// The probe's Width is stored as the text of each case in place of "1.5".
TEST_F(StoredNumber, ReadsEachTextAsItsCorrectlyRoundedDouble) {
    AddProbe();
    // The probe was added just before, so its element is taken to be the last one listed.
    const kest::ElementId probeId = m_document->GetAllElements().back()->GetElementId();
    // Saved once with Width at its default of 1.5. Each case edits a fresh copy, so no edit builds
    // on an earlier one.
    const std::string good = Path("good.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), good).Succeeded);
    const char* const readable[] = {
        "122.0732558139535",   // 16 digits, within 2^53
        "153.92674418604653",  // 17 digits, beyond 2^53
        "9007199254740993.0",  // one past 2^53: rounds to even
        "0.30000000000000004",
        "-0.0",
        "0.1",
        "-7.25",
        "1e-7",
        "2.5E3",
        "4.9406564584124654e-324",
        "1.7976931348623157e308",
        "2.2250738585072014e-308",
        "0.0000000000000000000001",
        "123456789012345678",   // an integer of 18 digits
        "1234567890123456789",  // and of 19
        "-9223372036854775808",
        "007",
        "9e999",
        "-9e999",
    };
    for (const char* text : readable) {
        SCOPED_TRACE(text);
        const std::string path = Path("number.qimdoc");
        // copy_file throws when its target exists, and the previous round left one here.
        std::filesystem::remove(path);
        std::filesystem::copy_file(good, path);
        // Width follows the owner's null, so "[null,1.5," becomes, for instance, "[null,0.1,". The
        // comma is matched and put back to keep the list whole. replace() changes every match, so
        // no other value of the probe may end in 1.5.
        Sql(path, "UPDATE object SET data = replace(data, '1.5,', '" + std::string(text) +
                      ",') WHERE element_id = " + std::to_string(probeId.AsInt64()));
        kest::DocumentFileResult opened = Open(path);
        ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        const StoredProbe* probe = ProbeOf(opened.Document.get(), probeId);
        ASSERT_NE(probe, nullptr);
        double expected = 0;
        const std::string_view t = text;
        // from_chars reports these two as out of range and leaves its target unchanged, which
        // would keep expected at 0, so infinity is set by hand.
        if (t == "9e999" || t == "-9e999") {
            expected = (t[0] == '-' ? -1 : 1) * std::numeric_limits<double>::infinity();
        } else if (t.find_first_of(".eE") == std::string_view::npos) {
            // A text with neither point nor exponent is expected to read as an integer that is
            // then converted: 1234567890123456789 fits int64_t and becomes the double
            // 1234567890123456768. Leading zeros are accepted, so 007 gives 7.
            int64_t whole = 0;
            std::from_chars(t.data(), t.data() + t.size(), whole);
            expected = static_cast<double>(whole);
        } else {
            std::from_chars(t.data(), t.data() + t.size(), expected);
        }
        EXPECT_EQ(Bits(probe->GetWidth()), Bits(expected)) << probe->GetWidth();
    }
    // One malformed number must fail the whole open, not just lose a value. The integer of 20
    // digits is above the int64_t limit of 9223372036854775807 and is refused, while 9e999, which
    // has an exponent, reads as infinity.
    for (const char* text : {"1.2.3", "--1", "+1", "1-", "1.5x", "99999999999999999999", "-"}) {
        SCOPED_TRACE(text);
        const std::string path = Path("bad.qimdoc");
        std::filesystem::remove(path);
        std::filesystem::copy_file(good, path);
        Sql(path, "UPDATE object SET data = replace(data, '1.5,', '" + std::string(text) +
                      ",') WHERE element_id = " + std::to_string(probeId.AsInt64()));
        kest::DocumentFileResult opened = Open(path);
        EXPECT_FALSE(opened.Succeeded);
        EXPECT_NE(opened.Error.find(L"its values are not a list of stored values"), std::wstring::npos)
            << kest::ToUtf8(opened.Error);
    }
}

// Doubles of every magnitude, with short and long digit strings, as points
// and as plain numbers.
TEST_F(StoredNumber, SavedDoublesReadBackBitForBit) {
    // The fixed seed gives the same draws on each run, so a failure can be repeated.
    std::mt19937_64 random(25);
    // The fixed values include the smallest subnormal 5e-324, the neighbours 2^53 and 2^53 + 2,
    // and 1e22 beside 1e23: the last power of ten a double holds exactly and the first it cannot.
    std::vector<double> values = {0.0,
                                  -0.0,
                                  1.0 / 3,
                                  2.0 / 3,
                                  1e-300,
                                  5e-324,
                                  1e22,
                                  1e23,
                                  99999.0,
                                  100000.0,
                                  -123.456,
                                  9007199254740992.0,
                                  9007199254740994.0,
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::min()};
    std::uniform_real_distribution<double> unit(-1.0, 1.0);
    std::uniform_int_distribution<int> power(-30, 30);
    // The exponent is a multiple of three from -90 to 90.
    for (int i = 0; i < 200; ++i) values.push_back(std::ldexp(unit(random), power(random) * 3));
    // For example, 0.1234567 is scaled to 123456.7, rounds to 123457 and gives 123.457.
    for (int i = 0; i < 100; ++i) values.push_back(std::round(unit(random) * 1e6) / 1e3);  // three decimals
    std::vector<kest::ElementId> ids;
    // Each probe takes three values. The 15 fixed and 300 random ones make 315, so 105 probes use
    // them all; a count not divisible by three would leave the last one or two untested.
    for (size_t i = 0; i + 2 < values.size(); i += 3) {
        StoredProbe* probe = AddProbe();
        probe->SetWidth(values[i]);
        probe->SetPoint({values[i], values[i + 1], values[i + 2]});
        ids.push_back(probe->GetOwnerElement()->GetElementId());
    }
    const std::string path = Path("doubles.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    kest::DocumentFileResult opened = Open(path);
    ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
    for (size_t k = 0; k < ids.size(); ++k) {
        const StoredProbe* probe = ProbeOf(opened.Document.get(), ids[k]);
        ASSERT_NE(probe, nullptr);
        // ids has one entry for each three values, in the same order: k = 2 checks values[6] to
        // values[8], which are 1e22, 1e23 and 99999.
        const double* v = &values[k * 3];
        EXPECT_EQ(Bits(probe->GetWidth()), Bits(v[0])) << v[0];
        EXPECT_EQ(Bits(probe->GetPoint().X()), Bits(v[0])) << v[0];
        EXPECT_EQ(Bits(probe->GetPoint().Y()), Bits(v[1])) << v[1];
        EXPECT_EQ(Bits(probe->GetPoint().Z()), Bits(v[2])) << v[2];
    }
}

// A real is written as to_chars writes its shortest form, with ".0" where
// that has neither point nor exponent: the texts files hold stay the same.
TEST_F(StoredNumber, WritesEachRealAsItsShortestForm) {
    // Even a whole number can take an exponent: 1e5 is written 1e+05, shorter than 100000, and
    // gets no ".0", while 64.0 comes out as 64 and does.
    const double values[] = {0.1,
                             0.25,
                             26.4,
                             -7.25,
                             0.125,
                             99999.999,
                             12345.6,
                             0.001,
                             0.09999,
                             100000.5,
                             1.0 / 3,
                             -0.5,
                             1e-7,
                             123.0001,
                             5e-324,
                             1e22,
                             64.0,
                             -0.0,
                             0.30000000000000004,
                             99999.5,
                             -1234.567,
                             0.7,
                             2.675,
                             1e5};
    for (const double value : values) {
        SCOPED_TRACE(value);
        AddProbe()->SetWidth(value);
    }
    const std::string path = Path("reals.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), path).Succeeded);
    // Rows are matched to values by position, which needs element ids that rise in the order the
    // probes were added and one object row for each probe.
    const std::vector<std::string> rows = Rows(path, "SELECT data FROM main.object ORDER BY element_id");
    ASSERT_EQ(rows.size(), std::size(values));
    for (size_t i = 0; i < rows.size(); ++i) {
        char text[40];
        char* end = std::to_chars(text, text + sizeof text, values[i]).ptr;
        if (std::string_view(text, static_cast<size_t>(end - text)).find_first_of(".e") == std::string_view::npos)
            end = std::copy_n(".0", 2, end);
        // The closing comma ends the number, so a stored 0.12 cannot pass for 0.1.
        const std::string expected = "[null," + std::string(text, end) + ",";
        EXPECT_EQ(rows[i].substr(0, expected.size()), expected) << values[i];
    }
}

// Values in forms this host does not write (spaces, escapes, a blob in hex)
// read as the same values written plainly.
TEST_F(StoredNumber, ReadsOtherFormsOfAValueAsItsPlainForm) {
    StoredProbe* written = AddProbe();
    written->SetWidth(26.4);
    written->SetPoint({122.0732558139535, -0.5, 404.50116279069766});
    // The label must hold no comma, because the "spaces" case below pads every comma in the data,
    // inside strings too.
    written->SetLabel(L"引\"号\\与\t制表");
    const kest::ElementId probeId = written->GetOwnerElement()->GetElementId();
    const std::string plain = Path("plain.qimdoc");
    ASSERT_TRUE(Save(m_document.get(), plain).Succeeded);
    const std::string where = " WHERE element_id = " + std::to_string(probeId.AsInt64());
    const double point[] = {122.0732558139535, -0.5, 404.50116279069766};
    std::string hex;
    // The blob is the bytes of the three doubles in memory order, two digits each, so 24 bytes
    // give 48 digits.
    for (size_t i = 0; i < sizeof point; ++i) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", reinterpret_cast<const unsigned char*>(point)[i]);
        hex += digits;
    }
    const std::pair<const char*, std::string> forms[] = {
        {"spaces", "UPDATE object SET data = ' ' || replace(data, ',', ' ,\n ') || ' '" + where},
        {"escaped", "UPDATE object SET data = replace(data, '引', '\\u5f15')" + where},
        {"exponent", "UPDATE object SET data = replace(data, '26.4', '2.64e1')" + where},
        {"hex point",
         "UPDATE object SET data = replace(data, '[122.0732558139535,-0.5,404.50116279069766]', "
         "'{\"blob\":\"" +
             hex + "\"}')" + where},
    };
    kest::DocumentFileResult expected = Open(plain);
    ASSERT_TRUE(expected.Succeeded) << kest::ToUtf8(expected.Error);
    const StoredProbe* want = ProbeOf(expected.Document.get(), probeId);
    ASSERT_NE(want, nullptr);
    for (const auto& [name, sql] : forms) {
        SCOPED_TRACE(name);
        const std::string path = Path("form.qimdoc");
        std::filesystem::remove(path);
        std::filesystem::copy_file(plain, path);
        Sql(path, sql);
        const std::string data = "SELECT data FROM main.object" + where;
        // A replace() that matches nothing leaves the row as it was, and the case would then pass
        // without testing its form.
        ASSERT_NE(Rows(path, data), Rows(plain, data));
        kest::DocumentFileResult opened = Open(path);
        ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
        const StoredProbe* probe = ProbeOf(opened.Document.get(), probeId);
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(Bits(probe->GetWidth()), Bits(want->GetWidth()));
        EXPECT_EQ(probe->GetPoint(), want->GetPoint());
        EXPECT_EQ(probe->GetLabel(), want->GetLabel());
        EXPECT_EQ(probe->GetBox(), want->GetBox());
    }
}

}  // namespace
