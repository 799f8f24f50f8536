// serve <document> [--port N] [--host H]: the sheet editor in the browser.
// Opens the document, prints the address to open (with its token) and serves
// until interrupted; edits stay in memory until the page saves them.
#include <pthread.h>
#include <csignal>
#include <iostream>
#include <thread>

#include "Commands.h"
#include "EditorServer.h"
#include "EditorSession.h"
#include "kest/Diagnostics.h"
#include "kest/DocumentFile.h"

namespace qimsheet {

namespace {

struct ServeArguments {
    std::string File;
    EditorServerOptions Options;
};

bool ParsePort(const std::string& text, int& port) {
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(text);
    return port <= 65535;
}

bool ParseServeArguments(const Arguments& arguments, ServeArguments& parsed) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        const bool hasValue = i + 1 < arguments.size();
        if (argument == "--port" && hasValue) {
            if (!ParsePort(arguments[++i], parsed.Options.Port)) return false;
        } else if (argument == "--host" && hasValue) {
            parsed.Options.Host = arguments[++i];
        } else if (parsed.File.empty() && argument.rfind("--", 0) != 0) {
            parsed.File = argument;
        } else {
            return false;
        }
    }
    return !parsed.File.empty();
}

}  // namespace

int RunServe(const Arguments& arguments) {
    ServeArguments parsed;
    if (!ParseServeArguments(arguments, parsed)) {
        std::cerr << "usage: qim-sheet serve <document> [--port N] [--host H]\n";
        return 2;
    }
    kest::DocumentFileResult opened = kest::DocumentFile::Open(parsed.File);
    if (!opened.Succeeded) {
        std::cerr << "qim-sheet serve: " << kest::ToUtf8(opened.Error) << "\n";
        return 1;
    }
    // Interrupts are taken by one thread that stops the server; the server's threads never see them.
    // SIGUSR1 wakes that thread when the server ends by itself.
    sigset_t stopping;
    sigemptyset(&stopping);
    sigaddset(&stopping, SIGINT);
    sigaddset(&stopping, SIGTERM);
    sigaddset(&stopping, SIGUSR1);
    pthread_sigmask(SIG_BLOCK, &stopping, nullptr);

    EditorSession session(std::move(opened.Document), parsed.File);
    EditorServer server(session, parsed.Options, EditorServer::NewToken());
    std::string error;
    if (!server.Bind(error)) {
        std::cerr << "qim-sheet serve: " << error << "\n";
        return 1;
    }
    std::cout << "editing " << parsed.File << " at " << server.Address() << std::endl;
    std::thread stopper([&server, stopping] {
        int signal = 0;
        sigwait(&stopping, &signal);
        server.Stop();
    });
    const bool served = server.Serve();
    // Served to the end without an interrupt (the socket failed): wake the stopper.
    pthread_kill(stopper.native_handle(), SIGUSR1);
    stopper.join();
    if (session.IsDirty()) std::cerr << "qim-sheet serve: unsaved edits of " << parsed.File << " were discarded\n";
    std::cout << "stopped serving " << parsed.File << "\n";
    return served ? 0 : 1;
}

}  // namespace qimsheet
