#pragma once
// The sheet editor's HTTP face: the embedded page and a JSON API over one
// EditorSession, safe by default (see EditorServer.cpp).
#include <memory>
#include <string>

namespace qimsheet {

class EditorSession;

struct EditorServerOptions {
    std::string Host = "127.0.0.1";
    int Port = 0;  // 0: a free port
    // Refused above this: bodies of edits are a few hundred bytes.
    size_t MaxBodyBytes = size_t{64} * 1024;
    // A client slower than this to send its request is dropped.
    int ReadTimeoutSeconds = 5;
};

class EditorServer {
public:
    EditorServer(EditorSession& session, EditorServerOptions options, std::string token);
    ~EditorServer();
    EditorServer(const EditorServer&) = delete;
    EditorServer& operator=(const EditorServer&) = delete;

    // Binds the socket; false, with the reason in `error`, when it cannot.
    bool Bind(std::string& error);
    // The port bound (the free one picked for port 0).
    int Port() const;
    // The address to open, with the token.
    std::string Address() const;
    // Serves until Stop; blocks.
    bool Serve();
    void Stop();

    // A token from the system's random source, as hex.
    static std::string NewToken();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

}  // namespace qimsheet
