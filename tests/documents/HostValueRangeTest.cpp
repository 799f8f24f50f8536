/*
 * Checks how opening a document treats stored numbers at and just beyond the limits of the members
 * that receive them. A document with a text shape is saved once as a version 1 file; for each
 * entry of a case table that file is copied, a value is overwritten through SQL and the copy is
 * opened. A refused value must give an error that starts with the path and names the value, while
 * an accepted one must survive another save. The check before the update, the update and the final
 * comparison build their SQL from the same helpers, so they address the same rows.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "SheetFixture.h"
#include "kest/GraphicsStyle.h"
#include "kest/GraphicsText.h"

namespace {

// The sheet document plus an element whose model shape holds a plain text,
// so that every width of the host's stored numbers is in the file.
class HostValueRange : public qimtest::SheetFileTest {
protected:
    void SetUp() override {
        SheetFileTest::SetUp();
        kest::IGenericElement* element = kest::IGenericElement::Create(m_document.get(), L"文字", {});
        auto shape = kest::IGraphicsElementShape::Create(2);
        shape->AddChild(kest::IGraphicsText::Create(L"宋体", {1, 2, 0}, kest::Vector3d::UnitX, kest::Vector3d::UnitZ,
                                                    3.5f, L"注", kest::AnchorAlignmentType(3), 0.7f));
        element->GetElementModelShape()->SetGraphicsElementShape(std::move(shape));
    }
};

// The rows of `name`: an element value, or the property of the host objects of `kind`.
std::string Table(const char* kind) { return kind ? "property" : "element_value"; }
// A null kind filters by name alone. Otherwise the property is tied to its object by element_id
// and object_ord = ord, and the object's class_id must equal kind; without that, a property of the
// same name in another class would be overwritten too.
std::string Condition(const char* kind, const char* name) {
    const std::string named = std::string(" WHERE name = '") + name + "'";
    if (!kind) return named;
    return named +
           " AND EXISTS (SELECT 1 FROM object o WHERE o.element_id = property.element_id AND "
           "o.ord = property.object_ord AND o.class_id = '" +
           kind + "')";
}

// A whole number stored as a double is read only when it fits the member that
// holds it, whatever its width; the limits themselves are kept exactly.
TEST_F(HostValueRange, NumbersBeyondTheirMembersWidthAreRefusedNamingTheFile) {
    const std::string good = Path("good.qimdoc");
    ASSERT_TRUE(SaveVersion1(m_document.get(), good).Succeeded);
    struct Case {
        const char* kind;  // null for an element value
        const char* name;
        const char* value;
        const char* problem;  // null: the file opens and keeps the value
    };
    // Limits come in pairs where both sides matter: 65535 fits 16 unsigned bits and opens, 65536
    // is refused. For Height, 3.4028234663852886e38 is the largest finite float, and 1e39 lies
    // above it.
    const Case cases[] = {
        {nullptr, "Color", "4294967296", "is not a whole number from 0 to 4294967295"},
        {nullptr, "Color", "4294967295", nullptr},
        {"qim::TextStyle", "ColorRgb", "4294967296", "is not a whole number from 0 to 4294967295"},
        {"qim::TextStyle", "ColorRgb", "4294967295", nullptr},
        {"qim::TextStyle", "ColorReserved", "65536", "is not a whole number from 0 to 65535"},
        {"qim::TextStyle", "ColorReserved", "65535", nullptr},
        {"qim::TextStyle", "ColorByLayer", "256", "is not a whole number from 0 to 255"},
        {"qim::TextStyle", "ColorByLayer", "-1", "is not a whole number from 0 to 255"},
        {"kest::IGraphicsRichText", "NodeId", "2147483648", "is not a whole number from -2147483648 to 2147483647"},
        {"kest::IGraphicsRichText", "NodeId", "-2147483648", nullptr},
        {"kest::IGraphicsElementShape", "RenderLayer", "-2147483649",
         "is not a whole number from -2147483648 to 2147483647"},
        {"kest::IElementParameterBindings", "ParameterId", "2147483648",
         "is not a whole number from -2147483648 to 2147483647"},
        {"kest::IParameter", "StorageType", "2147483648", "is not a whole number from -2147483648 to 2147483647"},
        {"kest::IGraphicsText", "Anchor", "1e10", "is not a whole number from -2147483648 to 2147483647"},
        {"kest::IGraphicsText", "FontFlags", "1.5", "is not a whole number from -2147483648 to 2147483647"},
        {"kest::IGraphicsText", "Height", "1e39", "is out of the range of a float"},
        {"kest::IGraphicsText", "Height", "3.4028234663852886e38", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " = " + c.value);
        const std::string path = Path("changed.qimdoc");
        // Each case starts from a fresh copy, so a value changed by one case cannot cause the
        // error seen in the next.
        std::filesystem::copy_file(good, path, std::filesystem::copy_options::overwrite_existing);
        const std::string query =
            "SELECT DISTINCT CAST(value AS REAL) FROM " + Table(c.kind) + Condition(c.kind, c.name);
        // A case whose kind or name matches no row would leave the file unchanged, and an accepted
        // value would then pass without being tested.
        ASSERT_FALSE(Rows(path, query).empty());
        Sql(path, "UPDATE " + Table(c.kind) + " SET value = CAST(" + c.value + " AS REAL)" + Condition(c.kind, c.name));
        kest::DocumentFileResult opened = Open(path);
        if (!c.problem) {
            ASSERT_TRUE(opened.Succeeded) << kest::ToUtf8(opened.Error);
            const std::string again = Path("again.qimdoc");
            // The previous accepted case left a file here; removing it makes this save start from
            // nothing.
            std::filesystem::remove(again);
            ASSERT_TRUE(Save(opened.Document.get(), again).Succeeded);
            // The update gave the matching rows one value, so DISTINCT yields a single row; the
            // cast to REAL makes the comparison independent of whether SQLite holds an integer or
            // a real.
            EXPECT_EQ(Rows(again, query), Rows(path, query));
            continue;
        }
        EXPECT_FALSE(opened.Succeeded);
        const std::string error = kest::ToUtf8(opened.Error);
        // rfind with position 0 can match only at the start, so this requires the quoted path to
        // be the prefix of the message.
        EXPECT_EQ(error.rfind("\"" + path + "\": ", 0), 0u) << error;
        const std::string named = (c.kind ? std::string("(") + c.kind + "): property \"" : std::string("value \"")) +
                                  c.name + "\" " + c.problem;
        EXPECT_NE(error.find(named), std::string::npos) << error;
    }
}

}  // namespace
