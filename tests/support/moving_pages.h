// Two fetches of one 小说520 ranking page whose list moved in between: the fixture page
// (斗破苍穹, 重生之路, 大唐) and a later one where 大唐 rose two places, 斗破苍穹 fell
// one, 重生之路 dropped off and 新书 came in.
#pragma once

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "support/gbk.h"
#include "support/loopback_server.h"

namespace shuhai::testing {

struct MovingPages {
    std::string first = ReadFixture("xs520/00-wellformed.html");
    std::string second;
    MovingPages()
    {
        std::vector<std::string> lines;
        size_t begin = 0;
        for (size_t end; (end = first.find('\n', begin)) != std::string::npos; begin = end + 1)
            lines.push_back(first.substr(begin, end - begin + 1));
        lines.push_back(first.substr(begin));
        std::string newBook = lines[4];
        newBook.replace(newBook.find(G("重生之路")), G("重生之路").size(), G("新书"));
        for (const auto& line : { lines[0], lines[1], lines[2], lines[5], lines[3], newBook, lines[6], lines[7] })
            second += line;
    }
};

// The page a test server answers with: the test changes it between fetches while the
// server's threads read it.
class ServedPage {
public:
    explicit ServedPage(std::string page = {})
        : page_(std::move(page))
    {
    }
    void Set(std::string page)
    {
        std::lock_guard lock(mutex_);
        page_ = std::move(page);
    }
    std::string Get() const
    {
        std::lock_guard lock(mutex_);
        return page_;
    }

private:
    mutable std::mutex mutex_;
    std::string page_;
};

// Serves `page` (read at each request) as the 小说520 ranking page, or status 500 while
// it is empty.
inline void ServeXs520Page(LoopbackHttpServer& server, const ServedPage& page)
{
    server.http.Get("/Book/ShowBookTop.aspx", [&page](const httplib::Request&, httplib::Response& res) {
        const std::string answer = page.Get();
        if (answer.empty())
            res.status = 500;
        else
            res.set_content(answer, "text/html");
    });
}

} // namespace shuhai::testing
