// The request that fetches a list's page: the list's options over the site's, the hosts
// file's authority for HTTPS and the cookies the user keeps for the site.
#pragma once

#include <string>

#include "scan/fetch.h"
#include "scan/hosts.h"
#include "sites/site.h"

namespace shuhai {

struct ListRequest {
    FetchRequest request;
    std::string warning; // for the user, the fetch goes ahead (a cookie file others may read)
    std::string error; // why no request can be made (a cookie file that cannot be used)
};

// The request of page number `page` of list `index`.
ListRequest MakeListRequest(const Site& site, int index, const HostTable& hosts, const std::string& dataRoot, int page);

} // namespace shuhai
