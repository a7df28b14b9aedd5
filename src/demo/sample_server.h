// The sample server: a real HTTP server on 127.0.0.1, on its own thread, that answers
// for every host setting with sample pages of every list of the given sites and a
// small forum page.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "demo/demo_clock.h"
#include "demo/http_server.h"
#include "scan/hosts.h"
#include "sites/site.h"

namespace shuhai::demo {

class SampleServer {
public:
    // Binds an ephemeral loopback port and starts serving. `hosts` names the settings
    // to take over (their values do not matter). Throws std::runtime_error when no port
    // can be bound or the HTTP module cannot be loaded. The sites and the clock must
    // outlive the server.
    SampleServer(const std::vector<Site>& sites, const HostTable& hosts, DemoClock& clock);
    ~SampleServer();
    SampleServer(const SampleServer&) = delete;
    SampleServer& operator=(const SampleServer&) = delete;

    int port() const { return http_->port(); }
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
    HttpAnswer Serve(const HttpAsk& asked) const;

    const std::vector<Site>& sites_;
    DemoClock& clock_;
    std::string hostLines_;
    HostTable hosts_;
    std::string forumHost_;
    std::map<std::string, Route> routes_; // "host/path?query" of every list
    std::unique_ptr<HttpServer> http_; // last: it stops serving before the routes go
};

// The demo's own data folder under the data root, so that sample lists never replace
// real ones.
std::string DemoDataRoot(const std::string& dataRoot);

// The clock file inside the demo data folder.
std::string DemoClockPath(const std::string& demoDataRoot);

} // namespace shuhai::demo
