// A site adapter: the site's ranking lists, the address of each, how its pages arrive
// and the parser that turns a page into book entries. One source file a site.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "scan/entry.h"
#include "scan/fetch.h"
#include "scan/hosts.h"

namespace shuhai {

// How the fetched bytes become the page text the parser scans.
enum class PageRoute {
    Gbk, // the body's bytes as they are
    Utf8, // the strict UTF-8 route into GBK
    PageFile, // downloaded to the page file and read back as a text box would
};

struct Site {
    int page = 0; // tab index in the window, 1 to 12
    std::string key; // control-name suffix: "qidian", "BookSky", ...
    std::string caption; // tab caption, GBK
    std::string folder; // folder of the stored lists under DataRoot, GBK
    std::vector<std::string> lists; // ranking-list names in the order of the left list, GBK
    PageRoute route = PageRoute::Gbk;
    // The address of the list at `index` (0 <= index < lists.size()).
    std::function<std::string(int index, const HostTable& hosts)> address;
    // The entries of the page text of list `index`; never throws. Empty while the
    // site's parser is not built yet.
    std::function<BookList(std::string_view page, int index)> parse;
};

// "http://" + host + path: every address the program opens.
std::string HttpAddress(const HostTable& hosts, std::string_view hostSetting, std::string_view pathAndQuery);

// Converts UTF-8 source literals (list names, captions) into GBK once, at table set-up.
std::vector<std::string> GbkList(std::initializer_list<std::string_view> utf8Names);
std::string Gbk(std::string_view utf8);

} // namespace shuhai
