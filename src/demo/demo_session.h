// What --demo changes for one run of either program: the sample server for every
// loaded site, the demo's own data folder, and no proxy for any fetch.
#pragma once

#include <string>
#include <vector>

#include "demo/demo_clock.h"
#include "demo/sample_server.h"

namespace shuhai::demo {

class DemoSession {
public:
    // Creates `<dataRoot>demo/`, starts the sample server for `sites` (which must outlive
    // the session) with its clock in that folder, and turns off the
    // proxy variables for this process, so that no fetch, the page-file download's
    // included, leaves the machine. Throws std::runtime_error when the folder cannot
    // be made or the server cannot start.
    DemoSession(const std::string& dataRoot, const std::vector<Site>& sites, const HostTable& hosts);

    // The data folder of the run, with a trailing "/".
    const std::string& dataRoot() const { return dataRoot_; }
    // "Name=value" lines pointing every host setting at the sample server.
    const std::string& hostLines() const { return server_.HostLines(); }

private:
    std::string dataRoot_;
    DemoClock clock_;
    SampleServer server_;
};

} // namespace shuhai::demo
