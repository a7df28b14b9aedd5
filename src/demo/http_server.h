// The sample server's HTTP side: a server on 127.0.0.1 with a thread of its own, kept in
// a module of the program (libshuhai-http.so) that is loaded only when a demo starts, so
// that no other run loads the HTTP library nor the TLS and compression libraries under
// it. The module sits beside the program in the build folder.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace shuhai::demo {

// What the server passes on of a GET request.
struct HttpAsk {
    std::string host; // the Host header, as sent
    std::string target; // path and query
    std::string referer;
    bool gzip = false; // its Accept-Encoding offers gzip
};

struct HttpAnswer {
    std::string body;
    std::string type;
    int status = 200;
    bool gzipped = false; // the body is packed: sent with Content-Encoding: gzip
};

using HttpHandler = std::function<HttpAnswer(const HttpAsk&)>;

class HttpServer {
public:
    virtual ~HttpServer() = default; // stops serving and joins the thread
    virtual int port() const = 0;
    // Serves every GET with `handler`, from up to the server's number of connection
    // threads; returns once the server runs. Called once.
    virtual void Serve(HttpHandler handler) = 0;
};

// A server bound to a free port of 127.0.0.1, not serving yet, that will serve from up
// to `threads` connection threads. Throws std::runtime_error when the module cannot be
// loaded or no port can be bound.
std::unique_ptr<HttpServer> OpenHttpServer(size_t threads);

// The module's one entry point, looked up by this name. Null with `error` set on failure.
using OpenHttpServerFunction = HttpServer* (*)(size_t threads, std::string* error);
constexpr char kOpenHttpServerSymbol[] = "shuhai_open_http_server";
constexpr char kHttpModule[] = "libshuhai-http.so";

} // namespace shuhai::demo
