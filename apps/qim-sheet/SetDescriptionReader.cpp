// The description file: TOML, read with toml++ (every error with its line and
// column), then checked key by key so that a typo or a value of the wrong kind
// is refused where it stands, before anything is built.
#define TOML_EXCEPTIONS 0
#include <toml++/toml.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "DxfContent.h"
#include "SetDescription.h"
#include "SheetArrangement.h"
#include "TitleBlockTemplate.h"
#include "kest/Diagnostics.h"

namespace qimsheet {

namespace {

namespace fs = std::filesystem;

// The first error, with its place; every check after it is a no-op.
class Reader {
public:
    explicit Reader(std::string file) : m_file(std::move(file)) {}

    // The error text doubles as the failed flag. Fail puts a place in front of its message, so a
    // recorded error cannot be empty and needs no separate bool.
    bool Failed() const { return !m_error.empty(); }
    const std::string& Error() const { return m_error; }
    const std::string& File() const { return m_file; }

    bool Fail(const toml::source_region& where, const std::string& what) {
        if (Failed()) return false;
        m_error =
            m_file + ":" + std::to_string(where.begin.line) + ":" + std::to_string(where.begin.column) + ": " + what;
        return false;
    }

    // Refuses keys the table may not hold, at the key.
    bool Keys(const toml::table& table, const std::set<std::string>& allowed, const std::string& what) {
        for (auto&& [key, value] : table) {
            if (allowed.count(std::string(key.str()))) continue;
            std::string list;
            for (const std::string& name : allowed) list += (list.empty() ? "" : ", ") + name;
            return Fail(key.source(),
                        "unknown key \"" + std::string(key.str()) + "\" in " + what + " (expected " + list + ")");
        }
        // An earlier failure also makes this false, even when the table's own keys are fine. The
        // table loops in Read depend on that: after a duplicate name is reported, the next table's
        // reader stops here.
        return !Failed();
    }

    // An optional key that is missing returns true and leaves `out` alone, so a default set in the
    // plan, such as a text style's font, survives. A missing required key is reported at the
    // table, since there is no node to point at. An empty string is refused only when the key is
    // required; otherwise it replaces the default.
    bool Text(const toml::table& table, const char* key, bool required, std::wstring& out) {
        const toml::node* node = table.get(key);
        if (!node) return !required || Fail(table.source(), std::string("missing key \"") + key + "\" (a string)");
        const auto* text = node->as_string();
        if (!text) return Fail(node->source(), std::string("\"") + key + "\" must be a string");
        out = kest::FromUtf8(text->get());
        if (required && out.empty()) return Fail(node->source(), std::string("\"") + key + "\" must not be empty");
        return true;
    }

    bool Text(const toml::table& table, const char* key, std::string& out) {
        std::wstring wide;
        if (!Text(table, key, false, wide)) return false;
        // `wide` is empty when the key is missing, so copying it without this test would wipe the
        // caller's default, such as "mm" for the units or "A1" for the paper.
        if (table.get(key)) out = kest::ToUtf8(wide);
        return true;
    }

    // A number above zero; whole numbers are numbers too.
    bool Positive(const toml::table& table, const char* key, double& out) {
        const toml::node* node = table.get(key);
        if (!node) return true;
        const std::optional<double> value = node->value<double>();
        // The is_number test comes on top of the conversion so that a value of another kind, such
        // as a boolean, is not taken as a number. Writing the comparison as !(x > 0) refuses NaN
        // too, which x <= 0 would let through.
        if (!node->is_number() || !value || !(*value > 0.0))
            return Fail(node->source(), std::string("\"") + key + "\" must be a number above zero");
        out = *value;
        return true;
    }

    bool Whole(const toml::table& table, const char* key, bool required, long& out) {
        const toml::node* node = table.get(key);
        if (!node)
            return !required || Fail(table.source(), std::string("missing key \"") + key + "\" (a whole number)");
        const auto* value = node->as_integer();
        // The upper limit keeps the value within a long even where that has 32 bits, so the cast
        // below loses nothing.
        if (!value || value->get() < 1 || value->get() > 1000000)
            return Fail(node->source(), std::string("\"") + key + "\" must be a whole number from 1 to 1000000");
        out = static_cast<long>(value->get());
        return true;
    }

    // Two numbers [x, y].
    bool Pair(const toml::table& table, const char* key, bool positive, double& a, double& b) {
        const toml::node* node = table.get(key);
        const toml::array* array = node ? node->as_array() : nullptr;
        const std::string expected = std::string("\"") + key + "\" must be two " +
                                     (positive ? "numbers above zero" : "numbers") + ", such as [24000, 15000]";
        if (!array || array->size() != 2 || !(*array)[0].is_number() || !(*array)[1].is_number())
            return Fail(node ? node->source() : table.source(), expected);
        a = (*array)[0].value<double>().value_or(0.0);
        b = (*array)[1].value<double>().value_or(0.0);
        if (positive && (!(a > 0.0) || !(b > 0.0))) return Fail(node->source(), expected);
        return true;
    }

    // The tables of an array of tables, "[[key]]".
    std::vector<const toml::table*> Tables(const toml::table& table, const char* key) {
        std::vector<const toml::table*> tables;
        const toml::node* node = table.get(key);
        if (!node) return tables;
        const toml::array* array = node->as_array();
        if (!array) {
            Fail(node->source(), std::string("\"") + key + "\" must be tables written [[" + key + "]]");
            return tables;
        }
        for (const toml::node& item : *array) {
            if (!item.is_table()) {
                Fail(item.source(), std::string("each \"") + key + "\" must be a table written [[" + key + "]]");
                return {};
            }
            tables.push_back(item.as_table());
        }
        return tables;
    }

private:
    std::string m_file;
    std::string m_error;
};

// A template's file, found from the description's folder.
bool ReadTitleBlock(Reader& reader, const toml::table& table, std::string& file) {
    std::string named;
    // Text gives false for a wrong kind of value, while a missing or empty key gives an empty
    // name. Both leave here with `file` untouched, and Failed() decides whether that counts as an
    // error.
    if (!reader.Text(table, "title_block", named) || named.empty()) return !reader.Failed();
    // Joining paths this way keeps an absolute name as it is and puts a relative one under the
    // description's folder: "sets/a.toml" naming "block.dxf" gives "sets/block.dxf". The process's
    // working folder plays no part beyond how the description itself was named.
    file = (fs::path(reader.File()).parent_path() / fs::u8path(named)).string();
    return true;
}

bool ReadProject(Reader& reader, const toml::table& root, ProjectPlan& project) {
    const toml::node* node = root.get("project");
    if (!node) return true;
    const toml::table* table = node->as_table();
    if (!table) return reader.Fail(node->source(), "\"project\" must be a table written [project]");
    const std::pair<const char*, std::wstring*> texts[] = {
        {"name", &project.Name},
        {"stage", &project.Stage},
        {"office", &project.Office},
        {"designed_by", &project.DesignedBy},
        {"drawn_by", &project.DrawnBy},
        {"checked_by", &project.CheckedBy},
        {"approved_by", &project.ApprovedBy},
        {"date", &project.Date},
        {"revision", &project.Revision},
    };
    // The allowed keys are gathered from the table above, so a new text value needs one more row
    // there and nothing here. "title_block" is listed by hand because it is a path and is read by
    // ReadTitleBlock.
    std::set<std::string> keys = {"title_block"};
    for (const auto& [key, text] : texts) keys.insert(key);
    if (!reader.Keys(*table, keys, "[project]")) return false;
    for (const auto& [key, text] : texts)
        if (!reader.Text(*table, key, false, *text)) return false;
    return ReadTitleBlock(reader, *table, project.TitleBlock);
}

bool ReadTitleType(Reader& reader, const toml::table& table, TitleTypePlan& type) {
    if (!reader.Keys(table, {"name", "style", "index_size", "name_to_line", "line_to_line", "name_to_ratio"},
                     "[[title_type]]") ||
        !reader.Text(table, "name", true, type.Name))
        return false;
    // When the key is missing, the plan's default style of 1 stands. The value must be a TOML
    // integer, so 1.0 and "1" are refused as well as 2.
    if (const toml::node* style = table.get("style")) {
        const auto* value = style->as_integer();
        if (!value || (value->get() != 1 && value->get() != 3))
            return reader.Fail(style->source(), "\"style\" must be 1 or 3 (style 2 has no layout)");
        type.Style = static_cast<int>(value->get());
    }
    return reader.Positive(table, "index_size", type.IndexSize) &&
           reader.Positive(table, "name_to_line", type.NameToLine) &&
           reader.Positive(table, "line_to_line", type.LineToLine) &&
           reader.Positive(table, "name_to_ratio", type.NameToRatio);
}

bool ReadColour(Reader& reader, const toml::table& table, uint32_t& colour) {
    const toml::node* node = table.get("colour");
    if (!node) return true;
    const auto* text = node->as_string();
    // A value that is no string becomes an empty text, which fails the length test below, so one
    // message covers both a wrong kind and a wrong form.
    const std::string value = text ? text->get() : std::string();
    const bool hex = value.size() == 7 && value[0] == '#' &&
                     value.find_first_not_of("0123456789abcdefABCDEF", 1) == std::string::npos;
    if (!hex) return reader.Fail(node->source(), "\"colour\" must be a colour written \"#RRGGBB\"");
    // The check above leaves exactly six hex digits after the "#", so stoul cannot throw or
    // overflow. "#525D5D" loses its first character and gives 0x525D5D, with red in the highest of
    // the three bytes.
    colour = static_cast<uint32_t>(std::stoul(value.substr(1), nullptr, 16));
    return true;
}

bool ReadTextStyle(Reader& reader, const toml::table& table, TextStylePlan& style) {
    return reader.Keys(table, {"name", "font", "height", "width_factor", "colour"}, "[[text_style]]") &&
           reader.Text(table, "name", true, style.Name) && reader.Text(table, "font", false, style.Font) &&
           reader.Positive(table, "height", style.Height) &&
           reader.Positive(table, "width_factor", style.WidthFactor) && ReadColour(reader, table, style.Colour);
}

bool ReadScale(Reader& reader, const toml::table& table, long& denominator) {
    const toml::node* node = table.get("scale");
    if (!node) return reader.Fail(table.source(), "missing key \"scale\" (a scale such as \"1:100\")");
    const auto* text = node->as_string();
    if (!text || !ParseScale(text->get(), denominator))
        return reader.Fail(node->source(),
                           "\"scale\" must be a scale such as \"1:100\" (1 to a whole number above zero)");
    return true;
}

bool ReadKind(Reader& reader, const toml::table& table, ViewKind& kind) {
    const toml::node* node = table.get("kind");
    if (!node) return reader.Fail(table.source(), "missing key \"kind\" (plan, section, elevation or detail)");
    const auto* text = node->as_string();
    if (!text || !ParseKind(text->get(), kind))
        return reader.Fail(node->source(), "\"kind\" must be plan, section, elevation or detail");
    return true;
}

// The same form as the start of a Fail message. ReadContent stores it in the plan, because the
// parsed document and its positions are gone once the description has been returned.
std::string Place(const std::string& file, const toml::source_region& where) {
    return file + ":" + std::to_string(where.begin.line) + ":" + std::to_string(where.begin.column);
}

bool ReadRegion(Reader& reader, const toml::table& table, ContentPlan& plan) {
    const toml::node* node = table.get("region");
    if (!node) return true;
    const toml::array* array = node->as_array();
    const char* expected = "\"region\" must be four numbers [x0, y0, x1, y1] with x0 < x1 and y0 < y1";
    if (!array || array->size() != 4) return reader.Fail(node->source(), expected);
    for (size_t i = 0; i < 4; ++i) {
        const std::optional<double> value = (*array)[i].value<double>();
        // Infinity has to be refused here: the order test below would accept a region running from
        // 0 to infinity, and the view's size would then be infinite.
        if (!(*array)[i].is_number() || !value || !std::isfinite(*value)) return reader.Fail(node->source(), expected);
        plan.Region[i] = *value;
    }
    // Indices 0 and 2 are the x values, 1 and 3 the y values. Equal values are refused too, so a
    // region has a width and a height above zero. HasRegion is set after this test, so a refused
    // region does not count as given.
    if (!(plan.Region[0] < plan.Region[2]) || !(plan.Region[1] < plan.Region[3]))
        return reader.Fail(node->source(), expected);
    plan.HasRegion = true;
    return true;
}

// The drawing is read here, so that a file that is no drawing, or a region
// that holds nothing, is refused at its place; its extent sizes the view.
bool CheckDrawing(Reader& reader, const toml::table& table, ViewPlan& view) {
    // The source repeats the plan's file, units, symbols folder and region. The region goes in as
    // written, in the file's own units, with UnitLength beside it as the millimetres in one of
    // those units.
    qimdxf::DxfContentSource source;
    source.File = view.Drawing.File;
    source.UnitLength = view.Drawing.UnitLength();
    source.SymbolFolder = view.Drawing.Symbols;
    if (view.Drawing.HasRegion)
        source.Region = kest::Box3d::Create({view.Drawing.Region[0], view.Drawing.Region[1], 0},
                                            {view.Drawing.Region[2], view.Drawing.Region[3], 0});
    const qimdxf::DxfContentResult imported = qimdxf::ImportDxfContent(nullptr, source);
    // The error is placed at "region" when the importer's message contains that word, else at
    // "content". This ties the place to the importer's wording: a message that drops the word
    // would be reported at "content". Both lookups find a node, since HasRegion implies the
    // "region" key and ReadContent comes here only with a "content".
    const toml::node* where =
        table.get(view.Drawing.HasRegion && imported.Error.find("region") != std::string::npos ? "region" : "content");
    if (!imported.Succeeded) return reader.Fail(where->source(), "\"content\" cannot be shown: " + imported.Error);
    // An explicit "size" wins over the drawing's extent, but only after the drawing has been read,
    // so a bad file is refused either way.
    if (table.get("size")) return true;
    const kest::Box3d frame = view.Drawing.HasRegion ? source.Region : imported.Extent;
    // A region is in the file's units and must be scaled, while the imported extent is taken as
    // millimetres already. With units "m", the region [0, 0, 24, 15] gives 24 * 1000 by 15 * 1000,
    // a view of 24000 by 15000. Scaling the extent as well would count the unit twice.
    const double length = view.Drawing.HasRegion ? source.UnitLength : 1.0;
    view.Width = (frame.GetMaxPoint().X() - frame.GetMinPoint().X()) * length;
    view.Height = (frame.GetMaxPoint().Y() - frame.GetMinPoint().Y()) * length;
    return true;
}

// Fills the view's extent in one of two ways. Without a drawing, "size" is required and the keys
// that describe a drawing are refused, since they would have no effect. With one, the paths, units
// and region are settled first, because CheckDrawing reads them from the plan to import the
// drawing and, where "size" is missing, to measure it.
bool ReadContent(Reader& reader, const toml::table& table, ViewPlan& view) {
    std::string& content = view.Content;
    if (!reader.Text(table, "content", content)) return false;
    if (content.empty()) {
        for (const char* key : {"units", "region", "symbols"})
            if (const toml::node* node = table.get(key))
                return reader.Fail(node->source(), std::string("\"") + key + "\" needs a \"content\" drawing");
        if (reader.Failed()) return false;
        if (!table.get("size"))
            return reader.Fail(table.source(),
                               "missing key \"size\" (the model extent, such as [24000, 15000], or a \"content\" "
                               "drawing)");
        return reader.Pair(table, "size", true, view.Width, view.Height);
    }
    const fs::path folder = fs::path(reader.File()).parent_path();
    const fs::path path = folder / fs::u8path(content);
    std::error_code error;
    // The overload with an error code turns a failing file system query into "names no file" at
    // the key instead of an exception. The same holds for the symbols folder below.
    if (!fs::is_regular_file(path, error))
        return reader.Fail(table.get("content")->source(), "\"content\" names no file: " + path.string());
    ContentPlan& plan = view.Drawing;
    plan.File = path.string();
    plan.Place = Place(reader.File(), table.get("content")->source());
    if (!reader.Text(table, "units", plan.Units)) return false;
    // The plan starts with "mm", so reaching the refusal means that the key was written and its
    // node exists.
    if (plan.Units != "mm" && plan.Units != "m")
        return reader.Fail(table.get("units")->source(), "\"units\" must be \"mm\" or \"m\"");
    std::string symbols;
    if (!reader.Text(table, "symbols", symbols)) return false;
    if (!symbols.empty()) {
        const fs::path symbolPath = folder / fs::u8path(symbols);
        if (!fs::is_directory(symbolPath, error))
            return reader.Fail(table.get("symbols")->source(), "\"symbols\" names no folder: " + symbolPath.string());
        plan.Symbols = symbolPath.string();
    }
    if (!ReadRegion(reader, table, plan)) return false;
    if (table.get("size") && !reader.Pair(table, "size", true, view.Width, view.Height)) return false;
    return CheckDrawing(reader, table, view);
}

// The sheet's defaults for the title of its views.
struct TitleDefaults {
    std::wstring TitleType;
    std::wstring NameStyle;
    std::wstring RatioStyle;
};

// Serves sheets and views alike. Keys that are missing leave their fields as they came in, and
// that is how a view inherits from its sheet.
bool ReadTitleFields(Reader& reader, const toml::table& table, TitleDefaults& title) {
    return reader.Text(table, "title_type", false, title.TitleType) &&
           reader.Text(table, "name_style", false, title.NameStyle) &&
           reader.Text(table, "ratio_style", false, title.RatioStyle);
}

// Kind is read before the name because it decides whether a name is required: a detail may go
// without one, the other kinds may not. The || chain keeps that order and stops at the first
// refusal.
bool ReadView(Reader& reader, const toml::table& table, const TitleDefaults& defaults, ViewPlan& view) {
    if (!reader.Keys(table,
                     {"name", "kind", "scale", "size", "at", "title_type", "name_style", "ratio_style", "content",
                      "units", "region", "symbols"},
                     "[[sheet.view]]") ||
        !ReadKind(reader, table, view.Kind) || !reader.Text(table, "name", view.Kind != ViewKind::Detail, view.Name) ||
        !ReadScale(reader, table, view.ScaleDenominator))
        return false;
    view.Placed = table.get("at") != nullptr;
    if (view.Placed && !reader.Pair(table, "at", false, view.X, view.Y)) return false;
    // Works on a copy, so one view's own title keys do not leak into the next view. If the sheet
    // gives title_type "A" and name_style "S" and the view gives title_type "B", the view ends up
    // with "B" and "S".
    TitleDefaults title = defaults;
    if (!ReadTitleFields(reader, table, title)) return false;
    view.TitleType = title.TitleType;
    view.NameStyle = title.NameStyle;
    view.RatioStyle = title.RatioStyle;
    return ReadContent(reader, table, view);
}

bool ReadPaper(Reader& reader, const toml::table& table, SheetPaper& paper) {
    std::string name = "A1";
    std::string orientation = "landscape";
    if (!reader.Text(table, "paper", name) || !reader.Text(table, "orientation", orientation)) return false;
    // The name is tried first with an orientation known to be valid, so a failure here can only be
    // the paper's. The second call, with the orientation as written, is then blamed on that key.
    // With a single call the error could not tell which of the two was wrong.
    if (!ParsePaper(name, "landscape", paper))
        return reader.Fail(table.get("paper")->source(),
                           "\"paper\" must be A0, A1, A2, A3 or A4, or lengthened as A2+1/4");
    if (!ParsePaper(name, orientation, paper))
        return reader.Fail(table.get("orientation")->source(), "\"orientation\" must be landscape or portrait");
    return true;
}

bool ReadSheet(Reader& reader, const toml::table& table, SheetPlan& sheet) {
    TitleDefaults defaults;
    if (!reader.Keys(table,
                     {"name", "number", "paper", "orientation", "title_type", "name_style", "ratio_style",
                      "title_block", "view"},
                     "[[sheet]]") ||
        !ReadTitleBlock(reader, table, sheet.TitleBlock) || !reader.Text(table, "name", true, sheet.Name) ||
        !reader.Whole(table, "number", true, sheet.Number) || !ReadPaper(reader, table, sheet.Paper) ||
        !ReadTitleFields(reader, table, defaults))
        return false;
    // Counts the unnamed views alone, so a named view between them does not shift their keys:
    // unnamed, "Stair", unnamed gives "#1", "Stair", "#2". Adding or removing an unnamed view
    // ahead of others does renumber those, and a later build matches views by these keys.
    int unnamed = 0;
    std::set<std::wstring> names;
    for (const toml::table* viewTable : reader.Tables(table, "view")) {
        ViewPlan view;
        if (!ReadView(reader, *viewTable, defaults, view)) return false;
        view.Key = view.Name.empty() ? "#" + std::to_string(++unnamed) : kest::ToUtf8(view.Name);
        // Unnamed views skip this test, as several of them may stand on one sheet.
        if (!view.Name.empty() && !names.insert(view.Name).second)
            return reader.Fail(viewTable->get("name")->source(),
                               "the sheet has another view named \"" + view.Key + "\"");
        // Arranged views would not know where the placed ones stand.
        if (!sheet.Views.empty() && sheet.Views.front().Placed != view.Placed)
            return reader.Fail(viewTable->source(),
                               "give every view of a sheet its place with \"at\", or none of them");
        sheet.Views.push_back(view);
    }
    // A "view" key that is not an array of tables ends the loop without a pass, so the failure has
    // to be picked up here.
    return !reader.Failed();
}

// Names the views use that the description does not define.
bool CheckReferences(Reader& reader, const toml::table& root, const SetDescription& set) {
    std::set<std::wstring> types;
    std::set<std::wstring> styles = {L"黑体_6.0_黑", L"黑体_3.0_黑"};  // the module makes these when asked
    for (const auto& type : set.TitleTypes) types.insert(type.Name);
    for (const auto& style : set.TextStyles) styles.insert(style.Name);
    // Position s here matches set.Sheets[s], and v below matches the sheet's views, because
    // reading added one plan per table in file order and a failed read does not get this far. The
    // later checks rely on the same pairing to place their errors, so plans must not be sorted or
    // dropped before them.
    const std::vector<const toml::table*> sheetTables = reader.Tables(root, "sheet");
    for (size_t s = 0; s < set.Sheets.size(); ++s) {
        const std::vector<const toml::table*> viewTables = reader.Tables(*sheetTables[s], "view");
        for (size_t v = 0; v < set.Sheets[s].Views.size(); ++v) {
            const ViewPlan& view = set.Sheets[s].Views[v];
            const toml::table& where = *viewTables[v];
            // Finds where a name was written: in the view, or else in the sheet it was inherited
            // from. It is called for names that are not empty, so when the view lacks the key the
            // sheet must hold it, and the second lookup finds a node.
            auto place = [&](const char* key) {
                const toml::node* node = where.get(key);
                return node ? node->source() : sheetTables[s]->get(key)->source();
            };
            if (!view.TitleType.empty() && !types.count(view.TitleType))
                return reader.Fail(place("title_type"),
                                   "no [[title_type]] is named \"" + kest::ToUtf8(view.TitleType) + "\"");
            for (const auto& [key, name] :
                 {std::pair{"name_style", view.NameStyle}, std::pair{"ratio_style", view.RatioStyle}})
                if (!name.empty() && !styles.count(name))
                    return reader.Fail(place(key), "no [[text_style]] is named \"" + kest::ToUtf8(name) + "\"");
        }
    }
    return true;
}

// Cuts off the fraction rather than rounding, so a limit of 530.8 is shown as "530" and the
// message does not promise more room than there is.
std::string Millimetres(double value) { return std::to_string(static_cast<int>(value)); }

// Whether a view of the footprint fits the area at all: above the title
// block across the border's width, or left of it down to the border.
bool Fits(const ViewFootprint& footprint, const SheetArea& area) {
    const double width = area.Border.GetMaxPoint().X() - area.Border.GetMinPoint().X();
    const double height = area.Border.GetMaxPoint().Y() - area.Border.GetMinPoint().Y();
    const double blockWidth = area.Block.GetMaxPoint().X() - area.Block.GetMinPoint().X();
    const double blockHeight = area.Block.GetMaxPoint().Y() - area.Block.GetMinPoint().Y();
    return (footprint.Width <= width && footprint.Height <= height - blockHeight) ||
           (footprint.Width <= width - blockWidth && footprint.Height <= height);
}

// A placed viewport inside the border and off the title block.
bool Inside(const ViewPlan& view, const ViewFootprint& footprint, const SheetArea& area) {
    const kest::Vector3d lo = area.Border.GetMinPoint(), hi = area.Border.GetMaxPoint();
    const double right = view.X + footprint.ViewportWidth, top = view.Y + footprint.ViewportHeight;
    if (view.X < lo.X() || view.Y < lo.Y() || right > hi.X() || top > hi.Y()) return false;
    return right <= area.Block.GetMinPoint().X() || view.Y >= area.Block.GetMaxPoint().Y();
}

// Each template read once: the sheets take its extent, or the project's; a
// file that is no template fails where it is named.
bool CheckTitleBlocks(Reader& reader, const toml::table& root, SetDescription& set) {
    std::map<std::string, std::pair<double, double>> sizes;
    const std::vector<const toml::table*> sheetTables = reader.Tables(root, "sheet");
    for (size_t s = 0; s < set.Sheets.size(); ++s) {
        SheetPlan& sheet = set.Sheets[s];
        // Must be noted before the next line fills in the project's template, since it decides
        // whether an error points at the sheet's key or the project's. In the second case the
        // [project] table must exist, as the path came from there.
        const bool own = !sheet.TitleBlock.empty();
        if (!own) sheet.TitleBlock = set.Project.TitleBlock;
        // With no template at all, the block's extent stays 0, which stands for the own block.
        if (sheet.TitleBlock.empty()) continue;
        auto found = sizes.find(sheet.TitleBlock);
        if (found == sizes.end()) {
            TitleBlockTemplate block;
            std::string error;
            if (!ReadTitleBlockTemplate(sheet.TitleBlock, block, error)) {
                const toml::node* where =
                    own ? sheetTables[s]->get("title_block") : root.get("project")->as_table()->get("title_block");
                return reader.Fail(where->source(), "\"title_block\": " + error);
            }
            const kest::Vector3d size = block.Block->GetBox().GetSize();
            // Kept by path, so ten sheets sharing the project's template read the file once. A
            // template that cannot be read ends the check and is not stored.
            found = sizes.emplace(sheet.TitleBlock, std::pair{size.X(), size.Y()}).first;
        }
        sheet.BlockWidth = found->second.first;
        sheet.BlockHeight = found->second.second;
    }
    return true;
}

// Every view within its paper's frame: a placed one where it stands, the others arranged.
bool CheckPaper(Reader& reader, const toml::table& root, SetDescription& set) {
    const std::vector<const toml::table*> sheetTables = reader.Tables(root, "sheet");
    for (size_t s = 0; s < set.Sheets.size(); ++s) {
        SheetPlan& sheet = set.Sheets[s];
        const std::vector<const toml::table*> viewTables = reader.Tables(*sheetTables[s], "view");
        const std::string paper = sheet.Paper.Name + " " + (sheet.Paper.Landscape ? "landscape" : "portrait");
        const SheetArea area = AreaOf(sheet.Paper, sheet.BlockWidth, sheet.BlockHeight);
        for (size_t v = 0; v < sheet.Views.size(); ++v) {
            const ViewPlan& view = sheet.Views[v];
            const ViewFootprint footprint = FootprintOf(view, set);
            if (!Fits(footprint, area)) {
                const double width = area.Border.GetMaxPoint().X() - area.Border.GetMinPoint().X();
                const double height = area.Border.GetMaxPoint().Y() - area.Block.GetMaxPoint().Y();
                return reader.Fail(viewTables[v]->get("size")->source(),
                                   "the view cannot fit its paper (" + paper +
                                       "): a viewport and title no larger than " + Millimetres(width) + " by " +
                                       Millimetres(height) +
                                       " mm at its scale, inside the frame above its title block");
            }
            if (view.Placed && !Inside(view, footprint, area))
                return reader.Fail(
                    viewTables[v]->get("at")->source(),
                    "the viewport placed here leaves its paper's frame or covers its title block (" + paper + ")");
        }
        // A result of zero or more is the index of the view that found no room, which picks the
        // table the error points at; a negative one means that none was left over.
        const int stranded = ArrangeSheet(sheet, set);
        if (stranded >= 0)
            return reader.Fail(viewTables[static_cast<size_t>(stranded)]->source(),
                               "no room left on the paper (" + paper +
                                   ") for this view: give it a place with \"at\" or a larger paper");
    }
    return true;
}

// Reads the sections in order, then runs the checks that need the whole set. Title types and text
// styles may therefore stand anywhere in the file relative to the sheets that use them. A failed
// result may hold a half-filled Description, so Succeeded must be asked first. A file without
// sheets passes, with an empty list.
DescriptionResult Read(Reader& reader, const toml::table& root) {
    DescriptionResult result;
    SetDescription& set = result.Description;
    if (!reader.Keys(root, {"project", "title_type", "text_style", "sheet"}, "the description") ||
        !ReadProject(reader, root, set.Project)) {
        result.Error = reader.Error();
        return result;
    }
    std::set<std::wstring> typeNames, styleNames, sheetNames;
    for (const toml::table* table : reader.Tables(root, "title_type")) {
        TitleTypePlan type;
        if (!ReadTitleType(reader, *table, type)) break;
        // A duplicate is reported without leaving the loop. The plan is still added, but the next
        // table stops at its key check, and the later sections and checks are skipped because the
        // reader has failed.
        if (!typeNames.insert(type.Name).second)
            reader.Fail(table->get("name")->source(), "another [[title_type]] has this name");
        set.TitleTypes.push_back(type);
    }
    for (const toml::table* table :
         reader.Failed() ? std::vector<const toml::table*>{} : reader.Tables(root, "text_style")) {
        TextStylePlan style;
        if (!ReadTextStyle(reader, *table, style)) break;
        if (!styleNames.insert(style.Name).second)
            reader.Fail(table->get("name")->source(), "another [[text_style]] has this name");
        set.TextStyles.push_back(style);
    }
    std::map<long, bool> numbers;
    for (const toml::table* table :
         reader.Failed() ? std::vector<const toml::table*>{} : reader.Tables(root, "sheet")) {
        SheetPlan sheet;
        if (!ReadSheet(reader, *table, sheet)) break;
        if (!sheetNames.insert(sheet.Name).second)
            reader.Fail(table->get("name")->source(), "another [[sheet]] has this name");
        if (!numbers.emplace(sheet.Number, true).second)
            reader.Fail(table->get("number")->source(),
                        "another [[sheet]] has the number " + std::to_string(sheet.Number));
        set.Sheets.push_back(sheet);
    }
    if (!reader.Failed() && CheckReferences(reader, root, set) && CheckTitleBlocks(reader, root, set) &&
        CheckPaper(reader, root, set))
        result.Succeeded = true;
    // Empty after a success, since the reader then recorded nothing.
    result.Error = reader.Error();
    return result;
}

}  // namespace

// The length allows one to seven digits after "1:", from "1:1" to "1:9999999", so stol can neither
// throw nor overflow. "1:100" gives 100; "1:0" passes the digit test and is refused by its value.
// On a refusal `denominator` keeps what it had.
bool ParseScale(const std::string& text, long& denominator) {
    if (text.size() < 3 || text.size() > 9 || text.compare(0, 2, "1:") != 0 ||
        text.find_first_not_of("0123456789", 2) != std::string::npos)
        return false;
    const long value = std::stol(text.substr(2));
    if (value < 1) return false;
    denominator = value;
    return true;
}

// The match is exact, so "Plan" is refused. `kind` changes only on success.
bool ParseKind(const std::string& text, ViewKind& kind) {
    static const std::map<std::string, ViewKind> kinds = {{"plan", ViewKind::Plan},
                                                          {"section", ViewKind::Section},
                                                          {"elevation", ViewKind::Elevation},
                                                          {"detail", ViewKind::Detail}};
    const auto found = kinds.find(text);
    if (found == kinds.end()) return false;
    kind = found->second;
    return true;
}

bool ParsePaper(const std::string& name, const std::string& orientation, SheetPaper& paper) {
    if (orientation != "landscape" && orientation != "portrait") return false;
    const bool landscape = orientation == "landscape";
    // FindPaper is asked for portrait, hence the negation. Landscape is a member that SheetPaper
    // adds to the paper's size, so it is set here to agree with the orientation just looked up.
    if (!qimdraw::FindPaper(name, !landscape, paper)) return false;
    paper.Landscape = landscape;
    return true;
}

DescriptionResult ReadSetDescription(const std::string& text, const std::string& file) {
    Reader reader(file);
    // With exceptions turned off for toml++, a syntax error comes back inside the result and must
    // be tested before table() is used. It goes through the reader so that it reads like the
    // errors of the later checks.
    toml::parse_result parsed = toml::parse(text, file);
    if (!parsed) {
        DescriptionResult result;
        const toml::parse_error& error = parsed.error();
        reader.Fail(error.source(), std::string(error.description()));
        result.Error = reader.Error();
        return result;
    }
    // `parsed` owns the tables that Read points into and lives until this returns. The description
    // holds its own strings and numbers, so it may outlive the parsed document.
    return Read(reader, parsed.table());
}

DescriptionResult ReadSetDescriptionFile(const std::string& file) {
    // Binary mode hands the parser the bytes as they are in the file, without the line end
    // conversion that text mode does on Windows.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        DescriptionResult result;
        // This error has no line or column, since nothing was read. A file that opens but is empty
        // is a different case: it parses as an empty description and succeeds with no sheets.
        result.Error = file + ": cannot read the file";
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return ReadSetDescription(text.str(), file);
}

}  // namespace qimsheet
