// Helpers shared by the site adapters' tables.
#include "sites/site.h"

#include "scan/encoding.h"

namespace shuhai {

std::string HttpAddress(const HostTable& hosts, std::string_view hostSetting, std::string_view pathAndQuery)
{
    return "http://" + hosts.Get(hostSetting) + std::string(pathAndQuery);
}

std::string Gbk(std::string_view utf8)
{
    return Utf8ToGbk(utf8);
}

std::vector<std::string> GbkList(std::initializer_list<std::string_view> utf8Names)
{
    std::vector<std::string> names;
    names.reserve(utf8Names.size());
    for (auto n : utf8Names)
        names.push_back(Gbk(n));
    return names;
}

} // namespace shuhai
