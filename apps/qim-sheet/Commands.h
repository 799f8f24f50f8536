#pragma once
// The subcommands of qim-sheet, one source file each.
#include <iosfwd>
#include <string>
#include <vector>

namespace kest {
class NdbClassSchema;
}

namespace qimsheet {

using Arguments = std::vector<std::string>;

struct Command {
    const char* Name;
    const char* Summary;
    int (*Run)(const Arguments& arguments);
};

int RunDemo(const Arguments& arguments);
int RunRegistry(const Arguments& arguments);

// Parts of the registry listing that the demonstration shows too.
void PrintClassSchema(std::ostream& out, const kest::NdbClassSchema& schema);
void PrintDebugModes(std::ostream& out);
int RunOpen(const Arguments& arguments);
int RunParams(const Arguments& arguments);
int RunSet(const Arguments& arguments);
int RunRender(const Arguments& arguments);
int RunList(const Arguments& arguments);
int RunServe(const Arguments& arguments);
int RunBuild(const Arguments& arguments);
int RunAddSheet(const Arguments& arguments);
int RunPlace(const Arguments& arguments);
int RunMove(const Arguments& arguments);
int RunDelete(const Arguments& arguments);
int RunRenumber(const Arguments& arguments);
int RunPublish(const Arguments& arguments);
int RunTitleBlock(const Arguments& arguments);
// A sheet name as a file name: no path separators, no leading dots; other characters kept.
std::string SafeFileName(const std::string& name);

// A picture and the name of its file.
struct PictureFile {
    std::string FileName;
    std::string Svg;
};
// Writes each picture whole to a new file in `folder` (made when missing; a
// symbolic link is refused), then renames them over their names, so that an
// existing file or link there is replaced and nothing is written through a
// link; on an error the reason goes to stderr after `prefix` and no file of
// this call is left.
bool WritePictureFiles(const std::string& folder, const std::vector<PictureFile>& pictures, const char* prefix);
// The same, saying nothing: false with the reason in `error`. Safe on several
// threads at once for different folders.
bool WritePictureFilesQuietly(const std::string& folder, const std::vector<PictureFile>& pictures, std::string& error);
}  // namespace qimsheet

namespace kest {
class IDocument;
class ElementId;
}  // namespace kest

namespace qimsheet {
// The demonstration's sheet with a viewport and its title of the type.
int RunTitleDemo(kest::IDocument* document, const kest::ElementId& typeId);

// Every subcommand, in the order the usage text lists them.
const std::vector<Command>& AllCommands();

}  // namespace qimsheet
