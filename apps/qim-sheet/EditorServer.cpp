// The editor's HTTP server. Safe by default:
// - it listens on 127.0.0.1 unless told another address;
// - every /api/ request carries the token printed with the address
//   (header X-Qim-Token), so another page in the browser cannot read or edit
//   the document; an Origin header, when sent, must be this server's own, and
//   on a loopback address the Host header must name it (no DNS rebinding);
// - the page is built into the program and the session writes only the
//   document it was started with: no request names a file;
// - bodies above a limit, slow clients, bad JSON and unknown ids get an
//   error and change nothing.
#include "EditorServer.h"

#include <httplib.h>

#include <cstdio>
#include <random>

#include "EditorPage.h"
#include "EditorSession.h"

namespace qimsheet {

namespace {

using nlohmann::json;

// The page's script has to send this header with its /api/ calls; Screen compares its value with
// Token.
const char* const kTokenHeader = "X-Qim-Token";

// Equal texts, in a time that does not tell how much of the token was right.
bool SameSecret(const std::string& a, const std::string& b) {
    // The loop below reads both texts at the same index, so unequal lengths have to leave before
    // it.
    if (a.size() != b.size()) return false;
    unsigned char difference = 0;
    // Differences are gathered with OR and the loop never stops early. One wrong character is
    // enough: 'a' against 'b' leaves 3, and later matching characters cannot clear those bits.
    for (size_t i = 0; i < a.size(); ++i) difference |= static_cast<unsigned char>(a[i] ^ b[i]);
    return difference == 0;
}

// Compares the configured text as written, without resolving it. "::1" has no brackets here
// because it is a listening address; a Host header writes it as "[::1]", which IsOwnHost allows
// for.
bool IsLoopback(const std::string& host) { return host == "127.0.0.1" || host == "localhost" || host == "::1"; }

void Send(httplib::Response& response, const EditorReply& reply) {
    response.status = reply.Status;
    // The replace handler puts a substitute character where a string holds invalid UTF-8. With the
    // default handler dump would throw, and one bad name in the document would lose the whole
    // answer.
    response.set_content(reply.Body.dump(-1, ' ', false, json::error_handler_t::replace), "application/json");
}

void SendError(httplib::Response& response, int status, const std::string& message) {
    Send(response, {status, json{{"error", message}}});
}

// The JSON object of a request's body, or null (and the error sent).
bool ParseBody(const httplib::Request& request, httplib::Response& response, json& body) {
    // With exceptions turned off, malformed text yields a discarded value instead of a throw.
    // Valid JSON that is an array or a number is refused as well, because the handlers look up
    // members by key.
    body = json::parse(request.body, nullptr, false);
    if (body.is_discarded() || !body.is_object()) {
        SendError(response, 400, "the body is not a JSON object");
        return false;
    }
    return true;
}

bool ParseId(const std::string& text, int64_t& id) {
    // Eighteen digits reach at most 999999999999999999, which fits int64_t, so stoll cannot
    // overflow. The text must already be all digits, as the \d+ of the routes ensures; stoll would
    // throw on letters.
    if (text.empty() || text.size() > 18) return false;
    id = std::stoll(text);
    return true;
}

}  // namespace

// Keeps httplib out of the header. The handlers capture `this`, so an Impl must stay at one
// address while its server lives; EditorServer holds it by unique_ptr for its whole life.
struct EditorServer::Impl {
    Impl(EditorSession& session, EditorServerOptions options, std::string token)
        : Session(session), Options(std::move(options)), Token(std::move(token)) {}

    // The Host values a request may carry: this server's own.
    bool IsOwnHost(const std::string& host) const {
        // Any name may reach an address the user opened to the network.
        if (!IsLoopback(Options.Host)) return true;
        // Port is known only after Bind, so the accepted names are built for each request. With
        // port 8080, "localhost:8080" passes while "localhost" and "localhost:81" do not.
        const std::string port = ":" + std::to_string(Port);
        return host == "127.0.0.1" + port || host == "localhost" + port || host == "[::1]" + port;
    }

    // Runs before routing. Handled ends the request with the error already written, and Unhandled
    // lets it go on to the routes. Host is checked first because the Origin test builds on it.
    httplib::Server::HandlerResponse Screen(const httplib::Request& request, httplib::Response& response) const {
        const std::string host = request.get_header_value("Host");
        if (!IsOwnHost(host)) {
            SendError(response, 403, "the Host header does not name this server");
            return httplib::Server::HandlerResponse::Handled;
        }
        if (request.has_header("Origin") && request.get_header_value("Origin") != "http://" + host) {
            SendError(response, 403, "requests from another origin are refused");
            return httplib::Server::HandlerResponse::Handled;
        }
        // rfind with position 0 is a "starts with" test. The page's own files stay outside it,
        // because a browser fetches them without the custom header. An absent header reads as an
        // empty text and fails the length comparison with a non-empty token.
        if (request.path.rfind("/api/", 0) == 0 && !SameSecret(request.get_header_value(kTokenHeader), Token)) {
            SendError(response, 403, "the token is missing or wrong");
            return httplib::Server::HandlerResponse::Handled;
        }
        return httplib::Server::HandlerResponse::Unhandled;
    }

    void Routes() {
        for (const EmbeddedFile& file : EditorPageFiles()) {
            // Built from pointer and size, so zero bytes inside a file do not cut it short. The
            // lambda below holds its own copies of content and type.
            const std::string content(reinterpret_cast<const char*>(file.Data), file.Size);
            const std::string type = file.MimeType;
            auto serve = [content, type](const httplib::Request&, httplib::Response& response) {
                response.set_content(content, type.c_str());
            };
            Server.Get(file.Path, serve);
            // The index also answers at "/", the path that Address hands out.
            if (std::string(file.Path) == "/index.html") Server.Get("/", serve);
        }
        Server.Get("/api/state", [this](const httplib::Request&, httplib::Response& r) { Send(r, Session.State()); });
        Server.Get("/api/sheets", [this](const httplib::Request&, httplib::Response& r) { Send(r, Session.Sheets()); });
        Server.Get(R"(/api/sheets/(\d+))", [this](const httplib::Request& q, httplib::Response& r) {
            int64_t id = 0;
            // Reached when the digits are too many for ParseId; a path with other characters
            // matches no route at all.
            if (!ParseId(q.matches[1], id)) return SendError(r, 404, "no sheet " + q.matches[1].str());
            Send(r, Session.Sheet(id));
        });
        Server.Get(R"(/api/elements/(\d+)/panel)", [this](const httplib::Request& q, httplib::Response& r) {
            int64_t id = 0;
            if (!ParseId(q.matches[1], id)) return SendError(r, 404, "no element " + q.matches[1].str());
            Send(r, Session.Panel(id));
        });
        Server.Post(R"(/api/elements/(\d+)/edit)", [this](const httplib::Request& q, httplib::Response& r) {
            int64_t id = 0;
            json body;
            if (!ParseId(q.matches[1], id)) return SendError(r, 404, "no element " + q.matches[1].str());
            if (!ParseBody(q, r, body)) return;
            // Each contains comes before its lookup, because operator[] on a non-const object
            // would insert a null member for a missing key. A parameter sent as 3.0 or "3" is
            // refused.
            if (!body.contains("parameter") || !body["parameter"].is_number_integer() || !body.contains("value") ||
                !body["value"].is_string())
                return SendError(r, 400, "an edit needs an integer \"parameter\" and a text \"value\"");
            // Read at 64 bits and range-checked before narrowing. Otherwise 4294967297 would wrap
            // to 1 and edit another parameter.
            const auto parameter = body["parameter"].get<int64_t>();
            if (parameter < 0 || parameter > INT32_MAX)
                return SendError(r, 404, "no parameter " + std::to_string(parameter));
            Send(r, Session.Edit(id, static_cast<int>(parameter), body["value"].get<std::string>()));
        });
        Server.Post(R"(/api/elements/(\d+)/move)", [this](const httplib::Request& q, httplib::Response& r) {
            int64_t id = 0;
            json body;
            if (!ParseId(q.matches[1], id)) return SendError(r, 404, "no element " + q.matches[1].str());
            if (!ParseBody(q, r, body)) return;
            // Integers and fractions both count as numbers here. Session.Move checks the range.
            if (!body.contains("dx") || !body["dx"].is_number() || !body.contains("dy") || !body["dy"].is_number())
                return SendError(r, 400, "a move needs numbers \"dx\" and \"dy\" in millimetres");
            Send(r, Session.Move(id, body["dx"].get<double>(), body["dy"].get<double>()));
        });
        Server.Post("/api/save", [this](const httplib::Request&, httplib::Response& r) { Send(r, Session.Save()); });
        Server.Post("/api/undo", [this](const httplib::Request&, httplib::Response& r) { Send(r, Session.Undo()); });
        Server.Post("/api/redo", [this](const httplib::Request&, httplib::Response& r) { Send(r, Session.Redo()); });
    }

    void Configure() {
        Server.set_payload_max_length(Options.MaxBodyBytes);
        // The one timeout option bounds reading, writing and the idle wait between requests on a
        // kept-alive connection.
        Server.set_read_timeout(Options.ReadTimeoutSeconds, 0);
        Server.set_write_timeout(Options.ReadTimeoutSeconds, 0);
        Server.set_keep_alive_timeout(Options.ReadTimeoutSeconds);
        // The page is the only one allowed to run here, and it may not be framed by another.
        Server.set_default_headers(
            {{"Cache-Control", "no-store"},
             {"X-Content-Type-Options", "nosniff"},
             {"Referrer-Policy", "no-referrer"},
             {"X-Frame-Options", "DENY"},
             {"Content-Security-Policy",
              "default-src 'none'; script-src 'self'; style-src 'self'; connect-src 'self'; "
              "img-src 'self' data:; frame-ancestors 'none'; base-uri 'none'; form-action 'none'"}});
        Server.set_pre_routing_handler(
            [this](const httplib::Request& q, httplib::Response& r) { return Screen(q, r); });
        Server.set_error_handler([](const httplib::Request&, httplib::Response& r) {
            // httplib also calls this for errors that a handler has already described. Only an
            // empty body, such as that of an unknown path, gets the general text, so specific
            // messages survive.
            if (r.body.empty()) SendError(r, r.status, "refused (HTTP " + std::to_string(r.status) + ")");
        });
        // Turns a throw from a handler into the same JSON error shape, without passing the
        // exception's text to the client.
        Server.set_exception_handler([](const httplib::Request&, httplib::Response& r, const std::exception_ptr&) {
            SendError(r, 500, "the request failed");
        });
        Routes();
    }

    // Held by reference, so the session must outlive the server.
    EditorSession& Session;
    EditorServerOptions Options;
    std::string Token;
    httplib::Server Server;
    // Zero until Bind sets it; IsOwnHost and Address depend on it.
    int Port = 0;
};

EditorServer::EditorServer(EditorSession& session, EditorServerOptions options, std::string token)
    : m_impl(std::make_unique<Impl>(session, std::move(options), std::move(token))) {
    m_impl->Configure();
}

// Defined here because unique_ptr needs the complete Impl to delete it, and the header only
// declares that type.
EditorServer::~EditorServer() = default;

bool EditorServer::Bind(std::string& error) {
    const EditorServerOptions& options = m_impl->Options;
    if (options.Port < 0 || options.Port > 65535) {
        error = "the port must be between 0 and 65535";
        return false;
    }
    // bind_to_any_port returns the port it picked, or a negative number on failure. A fixed port
    // that cannot be bound leaves Port at 0, so the single test for a positive port covers both
    // ways.
    if (options.Port == 0) {
        m_impl->Port = m_impl->Server.bind_to_any_port(options.Host);
    } else if (m_impl->Server.bind_to_port(options.Host, options.Port)) {
        m_impl->Port = options.Port;
    }
    if (m_impl->Port > 0) return true;
    error = "cannot listen on " + options.Host + ":" + std::to_string(options.Port);
    return false;
}

int EditorServer::Port() const { return m_impl->Port; }

std::string EditorServer::Address() const {
    const std::string& host = m_impl->Options.Host;
    const std::string shown = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return "http://" + shown + ":" + std::to_string(m_impl->Port) + "/?token=" + m_impl->Token;
}

// Needs a successful Bind first. The calling thread stays inside until the server stops, so Stop
// has to come from elsewhere.
bool EditorServer::Serve() { return m_impl->Server.listen_after_bind(); }

void EditorServer::Stop() { m_impl->Server.stop(); }

std::string EditorServer::NewToken() {
    std::random_device source;
    std::string token;
    for (int i = 0; i < 4; ++i) {
        char part[9];
        // Zero padding keeps each part at eight digits, so 0x2a gives "0000002a" and the token
        // always has 32 characters. The ninth byte of the buffer holds the terminator.
        std::snprintf(part, sizeof part, "%08x", static_cast<unsigned>(source()));
        token += part;
    }
    return token;
}

}  // namespace qimsheet
