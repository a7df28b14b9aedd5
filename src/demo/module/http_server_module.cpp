// The HTTP module behind the sample server (libshuhai-http.so): cpp-httplib's server on
// 127.0.0.1, on a thread of its own, handing every GET to the demo's handler.
#include <chrono>
#include <memory>
#include <thread>

#include <httplib.h>

#include "demo/http_server.h"

namespace shuhai::demo {
namespace {

class HttplibServer final : public HttpServer {
public:
    explicit HttplibServer(size_t threads)
    {
        // The server gives each connection a thread of its own while it is open, idle
        // ones too (a browser keeps a few open).
        http_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
        port_ = http_.bind_to_any_port("127.0.0.1");
    }

    ~HttplibServer() override
    {
        http_.stop();
        if (thread_.joinable())
            thread_.join();
    }

    int port() const override { return port_; }

    void Serve(HttpHandler handler) override
    {
        handler_ = std::move(handler);
        http_.Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
            const HttpAsk ask { request.get_header_value("Host"), request.target, request.get_header_value("Referer"),
                request.get_header_value("Accept-Encoding").find("gzip") != std::string::npos };
            const HttpAnswer answer = handler_(ask);
            response.status = answer.status;
            if (!answer.gzipped) {
                response.set_content(answer.body, answer.type.c_str());
                return;
            }
            // A body of known length from a provider goes out as it is: cpp-httplib packs
            // a plain body for a client that offers gzip, which would pack this one twice.
            response.set_header("Content-Encoding", "gzip");
            auto body = std::make_shared<const std::string>(answer.body);
            response.set_content_provider(
                body->size(), answer.type.c_str(), [body](size_t offset, size_t length, httplib::DataSink& sink) {
                    return sink.write(body->data() + offset, length);
                });
        });
        thread_ = std::thread([this] { http_.listen_after_bind(); });
        while (!http_.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    HttpHandler handler_;
    httplib::Server http_;
    std::thread thread_;
    int port_ = 0;
};

} // namespace
} // namespace shuhai::demo

extern "C" __attribute__((visibility("default"))) shuhai::demo::HttpServer* shuhai_open_http_server(
    size_t threads, std::string* error)
{
    auto server = std::make_unique<shuhai::demo::HttplibServer>(threads);
    if (server->port() <= 0) {
        *error = "the sample server found no free port on 127.0.0.1";
        return nullptr;
    }
    return server.release();
}
