/*
 * Answers which font file belongs to a family by asking fontconfig once per name and remembering
 * the result. FontFileOf passes a name to one process-wide FontFiles object, which looks in its
 * map and calls Lookup only for a name it has not met. A family that is not found is remembered as
 * an empty path.
 */
#include "FontFile.h"

#include <fontconfig/fontconfig.h>

#include <map>
#include <mutex>

namespace qimdraw {

namespace {

std::string Lookup(FcConfig* config, const std::string& family) {
    FcPattern* pattern = config ? FcPatternCreate() : nullptr;
    if (!pattern) return {};
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    // Fontconfig expects both substitutions before FcFontMatch: the configuration's rules first,
    // then defaults for what is still unset.
    FcConfigSubstitute(config, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(config, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return {};
    std::string file;
    FcChar8* path = nullptr;
    FcChar8* matched = nullptr;
    // Only the family itself counts: fontconfig answers any name with some font.
    if (FcPatternGetString(match, FC_FAMILY, 0, &matched) == FcResultMatch &&
        FcStrCmpIgnoreCase(matched, reinterpret_cast<const FcChar8*>(family.c_str())) == 0 &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch)
        file = reinterpret_cast<const char*>(path);
    // The matched strings belong to this pattern, so the path had to be copied into file first.
    FcPatternDestroy(match);
    return file;
}

// A configuration of its own, so that what fontconfig loads is freed at exit.
class FontFiles {
public:
    FontFiles() : m_config(FcInitLoadConfigAndFonts()) {}
    ~FontFiles() {
        if (m_config) FcConfigDestroy(m_config);
    }
    FontFiles(const FontFiles&) = delete;
    FontFiles& operator=(const FontFiles&) = delete;

    std::string Of(const std::string& family) {
        // Held during the lookup too, so two threads asking for one new family do not both search.
        const std::lock_guard<std::mutex> lock(m_mutex);
        auto found = m_files.find(family);
        if (found == m_files.end()) found = m_files.emplace(family, Lookup(m_config, family)).first;
        return found->second;
    }

private:
    std::mutex m_mutex;
    FcConfig* m_config;
    std::map<std::string, std::string> m_files;
};

}  // namespace

std::string FontFileOf(const std::string& family) {
    if (family.empty()) return {};
    // Built at the first non-empty request, so an empty name never loads the fonts.
    static FontFiles s_files;
    return s_files.Of(family);
}

}  // namespace qimdraw
