// The --demo set-up shared by the window and the command line.
#include "demo/demo_session.h"

#include <cstdlib>
#include <stdexcept>

#include "scan/files.h"

namespace shuhai::demo {
namespace {

std::string MadeFolder(const std::string& folder)
{
    if (!MakeFolders(folder))
        throw std::runtime_error("cannot create the demo folder " + folder);
    return folder;
}

// Every host is on loopback; "*" keeps libcurl (and the web engine) off any proxy the
// environment names, whichever client asks.
void BypassProxies()
{
    ::setenv("no_proxy", "*", 1);
    ::setenv("NO_PROXY", "*", 1);
}

} // namespace

DemoSession::DemoSession(const std::string& dataRoot, const std::vector<Site>& sites, const HostTable& hosts)
    : dataRoot_(MadeFolder(DemoDataRoot(dataRoot)))
    , clock_(DemoClockPath(dataRoot_))
    , server_(sites, hosts, clock_)
{
    BypassProxies();
}

} // namespace shuhai::demo
