#pragma once
// A sheet set as a drafter describes it in a file: the project, title types,
// text styles and sheets with their views. Read by ReadSetDescription, built
// into a document by BuildSet.
#include <cstdint>
#include <string>
#include <vector>

#include "PaperSize.h"

namespace qimsheet {

// The project's values every sheet's title block shows: its name, stage and
// the office's signatures, date and revision.
struct ProjectPlan {
    std::wstring Name;
    std::wstring Stage;
    std::wstring Office;
    std::wstring DesignedBy;
    std::wstring DrawnBy;
    std::wstring CheckedBy;
    std::wstring ApprovedBy;
    std::wstring Date;
    std::wstring Revision;
    std::string TitleBlock;  // an office's title block template (a DXF file) for every sheet; empty: the own block
};

struct TitleTypePlan {
    std::wstring Name;
    int Style = 1;  // 1, or 3 with the index tag
    double IndexSize = 3.0;
    double NameToLine = 2.0;
    double LineToLine = 1.2;
    double NameToRatio = 6.0;
};

struct TextStylePlan {
    std::wstring Name;
    std::wstring Font = L"黑体";
    double Height = 3.5;
    double WidthFactor = 1.0;
    uint32_t Colour = 0x525D5D;
};

enum class ViewKind { Plan, Section, Elevation, Detail };

// A view's drawing: a DXF file, or the region of it, in model space.
struct ContentPlan {
    std::string File;                 // found from the description's folder
    std::string Place;                // "<file>:<line>:<column>" of the view's "content", for errors
    std::string Units = "mm";         // of the file: "mm" or "m"
    bool HasRegion = false;           // else the whole drawing
    double Region[4] = {0, 0, 0, 0};  // x0, y0, x1, y1 in the file's units
    std::string Symbols;              // where blocks the file does not hold are found, as "<folder>/<block>.dxf"
    double UnitLength() const { return Units == "m" ? 1000.0 : 1.0; }
};

struct ViewPlan {
    std::wstring Name;  // empty: the next free door and window detail name
    std::string Key;    // what a later build matches it by: its name, or "#<n>" for the n-th unnamed view
    ViewKind Kind = ViewKind::Plan;
    long ScaleDenominator = 100;  // 1:100
    double Width = 0.0;           // the model extent, in millimetres (with content: its region's or drawing's)
    double Height = 0.0;
    bool Placed = false;  // at X, Y (the viewport's lower-left corner on the sheet), else arranged
    double X = 0.0;
    double Y = 0.0;
    std::wstring TitleType;  // empty: the document's first type
    std::wstring NameStyle;  // empty: the preset, else the default
    std::wstring RatioStyle;
    std::string Content;  // a DXF file as the description names it; empty for none
    ContentPlan Drawing;  // what of it the view shows, when it names one
};

// A standard paper (its size as oriented) and which way it lies.
struct SheetPaper : qimdraw::PaperSize {
    bool Landscape = true;
};

struct SheetPlan {
    std::wstring Name;
    long Number = 0;
    SheetPaper Paper = {{"A1", 841.0, 594.0}, true};
    std::string TitleBlock;   // the template's file, the project's when the sheet names none
    double BlockWidth = 0.0;  // the template's extent; 0 for the own block
    double BlockHeight = 0.0;
    std::vector<ViewPlan> Views;
};

struct SetDescription {
    ProjectPlan Project;
    std::vector<TitleTypePlan> TitleTypes;
    std::vector<TextStylePlan> TextStyles;
    std::vector<SheetPlan> Sheets;
};

struct DescriptionResult {
    bool Succeeded = false;
    // "<file>:<line>:<column>: <what was expected>"
    std::string Error;
    SetDescription Description;
};

// Reads the description in `text`; `file` names it in errors and is the
// folder content files are found from.
DescriptionResult ReadSetDescription(const std::string& text, const std::string& file);
DescriptionResult ReadSetDescriptionFile(const std::string& file);

// The values the description and the command line write as text: "1:100";
// plan, section, elevation, detail; a standard paper ("A1", "A2+1/4"),
// landscape or portrait.
bool ParseScale(const std::string& text, long& denominator);
bool ParseKind(const std::string& text, ViewKind& kind);
bool ParsePaper(const std::string& name, const std::string& orientation, SheetPaper& paper);

}  // namespace qimsheet
