// Real servers on 127.0.0.1 for the tests: an HTTP server (cpp-httplib), an HTTPS one
// whose certificate the test authority signed, and a raw TCP server whose connections a
// test script drives byte by byte.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace shuhai::testing {

// A server of cpp-httplib on a free loopback port; routes are set on `http` before
// Start().
template <class Server> class BasicLoopbackServer {
public:
    template <class... ServerArgs>
    explicit BasicLoopbackServer(std::string scheme, ServerArgs&&... args)
        : http(std::forward<ServerArgs>(args)...)
        , scheme_(std::move(scheme))
    {
    }
    ~BasicLoopbackServer() { Stop(); }

    Server http;

    void Start()
    {
        port_ = http.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { http.listen_after_bind(); });
        while (!http.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Stop()
    {
        if (thread_.joinable()) {
            http.stop();
            thread_.join();
        }
    }
    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return scheme_ + "://" + host() + path; }

private:
    std::string scheme_;
    int port_ = 0;
    std::thread thread_;
};

class LoopbackHttpServer : public BasicLoopbackServer<httplib::Server> {
public:
    LoopbackHttpServer()
        : BasicLoopbackServer("http")
    {
    }
};

// A file of the test authority's: "test-ca.pem" (the authority), "server-cert.pem" and
// "server-key.pem" (the server it signed for localhost and 127.0.0.1), "other-ca.pem"
// (an authority that signed nothing here).
inline std::string TlsFile(const std::string& name)
{
    return std::string(SHUHAI_TEST_TLS_DIR) + "/" + name;
}

class LoopbackHttpsServer : public BasicLoopbackServer<httplib::SSLServer> {
public:
    LoopbackHttpsServer()
        : BasicLoopbackServer("https", TlsFile("server-cert.pem").c_str(), TlsFile("server-key.pem").c_str())
    {
    }
};

// A TCP server on a free loopback port that hands every accepted connection to
// `serve` on its own thread. Stop() closes the listener and waits for the threads;
// `serve` should watch stopping() when it waits.
class RawTcpServer {
public:
    using Serve = std::function<void(int fd, const RawTcpServer& server)>;

    explicit RawTcpServer(Serve serve)
        : serve_(std::move(serve))
    {
        listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr {};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }
    ~RawTcpServer() { Stop(); }

    void Stop()
    {
        if (stopping_.exchange(true))
            return;
        ::shutdown(listener_, SHUT_RDWR);
        ::close(listener_);
        acceptor_.join();
        for (auto& t : workers_)
            t.join();
    }
    bool stopping() const { return stopping_.load(); }
    int port() const { return port_; }
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    std::string Url(const std::string& path) const { return "http://" + host() + path; }

    // Reads the request head (up to the blank line); returns it.
    static std::string ReadRequest(int fd)
    {
        std::string head;
        char c;
        while (head.find("\r\n\r\n") == std::string::npos && ::recv(fd, &c, 1, 0) == 1)
            head += c;
        return head;
    }
    static void Send(int fd, const std::string& bytes) { ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL); }

private:
    void AcceptLoop()
    {
        while (!stopping_) {
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0)
                return;
            workers_.emplace_back([this, fd] {
                serve_(fd, *this);
                ::close(fd);
            });
        }
    }

    Serve serve_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_ { false };
    std::thread acceptor_;
    std::vector<std::thread> workers_;
};

// A port on which nothing listens (bound, then closed again).
inline int RefusedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr {};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    ::close(fd);
    return ntohs(addr.sin_port);
}

} // namespace shuhai::testing
