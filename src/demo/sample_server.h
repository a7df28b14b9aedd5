// The sample server: a real HTTP server on 127.0.0.1, on its own thread, that answers
// for every host setting with sample pages of every list of the given sites and a
// small forum page.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "demo/demo_clock.h"
#include "scan/hosts.h"
#include "sites/site.h"

namespace httplib {
class Server;
}

namespace shuhai::demo {

class SampleServer {
public:
    // Binds an ephemeral loopback port and starts serving. `hosts` names the settings
    // to take over (their values do not matter). Throws std::runtime_error when no port
    // can be bound. The sites and the clock must outlive the server.
    SampleServer(const std::vector<Site>& sites, const HostTable& hosts, DemoClock& clock);
    ~SampleServer();
    SampleServer(const SampleServer&) = delete;
    SampleServer& operator=(const SampleServer&) = delete;

    int port() const { return port_; }
    // "Name=value" lines that point every host setting at this server, each at a name
    // of its own under "localhost" (which resolves to loopback), so that the server
    // tells the sites apart by the Host header.
    const std::string& HostLines() const { return hostLines_; }
    // The host table with HostLines applied.
    const HostTable& Hosts() const { return hosts_; }

private:
    struct Route {
        const Site* site;
        int index;
        int page; // 0 for the list's first page
    };
    // What the request asks for beyond its host and target.
    struct Asked {
        std::string referer;
        bool gzip = false; // its Accept-Encoding offers gzip
    };
    struct Answer {
        std::string body;
        std::string type;
        int status = 200;
        bool gzipped = false;
    };
    Answer Serve(const std::string& host, const std::string& target, const Asked& asked) const;

    const std::vector<Site>& sites_;
    DemoClock& clock_;
    std::unique_ptr<httplib::Server> http_;
    std::thread thread_;
    int port_ = 0;
    std::string hostLines_;
    HostTable hosts_;
    std::string forumHost_;
    std::map<std::string, Route> routes_; // "host/path?query" of every list
};

// The demo's own data folder under the data root, so that sample lists never replace
// real ones.
std::string DemoDataRoot(const std::string& dataRoot);

// The clock file inside the demo data folder.
std::string DemoClockPath(const std::string& demoDataRoot);

} // namespace shuhai::demo
