#pragma once
// Many documents drawn at once: a pool of worker threads that open each
// document once, read-only, draw its sheets between them and write them to
// the document's own folder.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace qimsheet {

struct PublishedDocument {
    std::string File;
    std::string Folder;  // where its sheets went
    bool Succeeded = false;
    std::string Error;  // on failure: why, naming the file
    int Files = 0;      // a file per sheet, or one PDF of the set
    uint64_t Bytes = 0;
    double Seconds = 0;  // the workers' time on it, summed over its sheets
};

struct PublishRequest {
    std::vector<std::string> Files;
    std::string Out;
    std::string Format = "svg";
    int Jobs = 1;
    // Called, one call at a time and with the publisher's lock held, as each
    // document is done (with how many are).
    std::function<void(const PublishedDocument&, size_t done)> Progress;
};

// The folder of each document under `out`: its file name without the
// extension, made safe; a name taken twice gets "-2", "-3".
std::vector<std::string> PublishFolders(const std::vector<std::string>& files, const std::string& out);

// Draws every document; one that fails leaves the others going. The results
// in the order of the files.
std::vector<PublishedDocument> Publish(const PublishRequest& request);

}  // namespace qimsheet
