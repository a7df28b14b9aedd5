// libcurl page fetch with a shared cookie store and bounded waits.
#include "scan/fetch.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <set>
#include <string_view>

#include <curl/curl.h>

namespace shuhai {
namespace {

void GlobalInitOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct Transfer {
    std::string* body;
    size_t limit;
    const CancelFlag* cancel;
    bool tooLarge = false;
};

size_t OnBody(char* data, size_t size, size_t count, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    const size_t n = size * count;
    if (t->body->size() + n > t->limit) {
        t->tooLarge = true;
        return 0; // makes libcurl end the transfer with an error
    }
    t->body->append(data, n);
    return n;
}

int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* t = static_cast<Transfer*>(user);
    return t->cancel != nullptr && t->cancel->load() ? 1 : 0;
}

// The host of `url`, and with `withPort` its port when the address names one.
std::string HostOf(const std::string& url, bool withPort = true)
{
    std::string host;
    CURLU* parsed = curl_url();
    char* part = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        curl_free(part);
        if (withPort && curl_url_get(parsed, CURLUPART_PORT, &part, 0) == CURLUE_OK) {
            host += std::string(":") + part;
            curl_free(part);
        }
    }
    curl_url_cleanup(parsed);
    return host;
}

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

// A request's own headers and cookies follow a redirect that stays on its host and does
// not fall back from HTTPS to plain HTTP.
bool KeepsRequestHeaders(const std::string& from, const std::string& to)
{
    const bool downgrade = from.starts_with("https:") && !to.starts_with("https:");
    return !downgrade && SameText(HostOf(from, false), HostOf(to, false));
}

struct HeaderList {
    curl_slist* list = nullptr;
    ~HeaderList() { curl_slist_free_all(list); }
    void Add(const std::string& line) { list = curl_slist_append(list, line.c_str()); }
};

// The header lines of one request: the fixed Accept unless the request names its own,
// then the request's headers when they may go to this host. An empty value is sent as
// an empty header ("Name;"), which libcurl would otherwise take as "send none".
void AddHeaders(HeaderList& lines, const FetchRequest& request, bool ownHeaders, bool post)
{
    const auto named = [&](std::string_view name) {
        return std::any_of(request.headers.begin(), request.headers.end(),
            [name](const auto& header) { return SameText(header.first, name); });
    };
    if (!ownHeaders || !named("Accept"))
        lines.Add(std::string("Accept: ") + kAccept);
    if (post) {
        lines.Add("Expect:"); // no 100-continue round trip before the body
        if (!request.contentType.empty())
            lines.Add("Content-Type: " + request.contentType);
    }
    if (!ownHeaders)
        return;
    for (const auto& [name, value] : request.headers)
        lines.Add(value.empty() ? name + ";" : name + ": " + value);
}

// Statuses that send the client on to the Location.
bool IsRedirect(long status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

using Clock = std::chrono::steady_clock;

// A time-out is the connect bound when no connection was made, else the total bound
// when the fetch, its redirects included, ran that long, else the stall bound.
FailureKind TimeoutKind(CURL* curl, const HttpOptions& options, Clock::duration elapsed)
{
    curl_off_t connected = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
    if (connected == 0)
        return FailureKind::ConnectTimeout;
    return elapsed + std::chrono::milliseconds(100) >= std::chrono::seconds(options.totalTimeoutSeconds)
        ? FailureKind::TotalTimeout
        : FailureKind::StallTimeout;
}

// What is wrong with an answer libcurl could not read, where its own words would mislead:
// it says "Out of memory" of a header line past its bound. Empty for other codes.
std::string AnswerFault(CURLcode code)
{
    switch (code) {
    case CURLE_OUT_OF_MEMORY:
        return "the server's answer has a header line too long to read";
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_UNSUPPORTED_PROTOCOL: // "Received HTTP/0.9": a status line that is none
        return "the server's answer is not HTTP";
    default:
        return {};
    }
}

// The failure of a transfer that libcurl ended with `code`.
ListFailure TransferFailure(
    CURL* curl, CURLcode code, const HttpOptions& options, Clock::duration elapsed, const char* errorText)
{
    ListFailure failure;
    switch (code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        failure.kind = FailureKind::HostNotFound;
        return failure;
    case CURLE_TOO_MANY_REDIRECTS:
        failure.kind = FailureKind::TooManyRedirects;
        return failure;
    case CURLE_OPERATION_TIMEDOUT:
        failure.kind = TimeoutKind(curl, options, elapsed);
        failure.value = failure.kind == FailureKind::ConnectTimeout ? options.connectTimeoutSeconds
            : failure.kind == FailureKind::TotalTimeout             ? options.totalTimeoutSeconds
                                                                    : options.stallTimeoutSeconds;
        return failure;
    case CURLE_COULDNT_CONNECT: {
        long osError = 0;
        curl_easy_getinfo(curl, CURLINFO_OS_ERRNO, &osError);
        if (osError == ECONNREFUSED) {
            failure.kind = FailureKind::ConnectionRefused;
            return failure;
        }
        break;
    }
    default:
        break;
    }
    failure.kind = FailureKind::Other;
    failure.detail = AnswerFault(code);
    if (failure.detail.empty())
        failure.detail = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    return failure;
}

} // namespace

ListFailure FetchResult::Why() const
{
    if (ok() || failure.failed())
        return failure;
    ListFailure other;
    other.kind = FailureKind::Other;
    other.detail = error;
    return other;
}

struct HttpClient::Shared {
    std::once_flag started;
    CURLSH* handle = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];
    std::mutex loadedLock;
    std::set<std::string> loaded; // the cookie lines handed to the store so far

    // The share handle, made on the first transfer: a client that is made but never
    // fetches (the window's, until a refresh) never loads libcurl.
    CURLSH* Handle()
    {
        std::call_once(started, [this] {
            GlobalInitOnce();
            handle = curl_share_init();
            curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
            curl_share_setopt(handle, CURLSHOPT_LOCKFUNC, &Lock);
            curl_share_setopt(handle, CURLSHOPT_UNLOCKFUNC, &Unlock);
            curl_share_setopt(handle, CURLSHOPT_USERDATA, this);
        });
        return handle;
    }
    ~Shared()
    {
        if (handle != nullptr)
            curl_share_cleanup(handle);
    }

    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Shared*>(user)->locks[data].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user) { static_cast<Shared*>(user)->locks[data].unlock(); }
};

HttpClient::HttpClient(HttpOptions options)
    : options_(options)
    , shared_(std::make_unique<Shared>())
{
}

HttpClient::~HttpClient() = default;

// Hands the request's cookies to the client's store, once a run for the same lines: a
// cookie the site changes afterwards keeps the site's value.
void HttpClient::LoadCookies(CURL* curl, const std::string& cookies)
{
    if (cookies.empty())
        return;
    {
        const std::lock_guard lock(shared_->loadedLock);
        if (!shared_->loaded.insert(cookies).second)
            return;
    }
    size_t start = 0;
    while (start < cookies.size()) {
        size_t end = cookies.find('\n', start);
        if (end == std::string::npos)
            end = cookies.size();
        const std::string line = cookies.substr(start, end - start);
        if (!line.empty())
            curl_easy_setopt(curl, CURLOPT_COOKIELIST, line.c_str());
        start = end + 1;
    }
}

void HttpClient::SetTransferOptions(CURL* curl, const FetchRequest& request) const
{
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L); // Fetch follows, hop by hop
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_SHARE, shared_->Handle());
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, ""); // cookie engine on, nothing loaded
    if (!options_.useSystemProxy)
        curl_easy_setopt(curl, CURLOPT_PROXY, ""); // ignore proxy variables
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!request.caFile.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, request.caFile.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    if (request.compressed)
        curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, kAcceptEncodings);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options_.stallTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // safe on worker threads
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
}

FetchResult HttpClient::Fetch(const FetchRequest& request, const CancelFlag* cancel)
{
    FetchResult result;
    GlobalInitOnce();
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        result.error = "cannot start an HTTP transfer";
        return result;
    }
    Transfer transfer { &result.body, options_.maxBodyBytes, cancel };
    char errorText[CURL_ERROR_SIZE] = {};
    SetTransferOptions(curl, request);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    LoadCookies(curl, request.cookies);

    const Clock::time_point start = Clock::now();
    const auto totalBound = std::chrono::seconds(options_.totalTimeoutSeconds);
    std::string url = request.url;
    bool post = request.method == HttpMethod::Post;
    bool ownHeaders = true;
    CURLcode code = CURLE_OK;
    for (long hop = 0;; ++hop) {
        HeaderList headers;
        AddHeaders(headers, request, ownHeaders, post);
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers.list);
        if (post) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
        } else {
            curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(totalBound - (Clock::now() - start));
        curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<long>(left.count(), 1)));
        result.body.clear();
        code = curl_easy_perform(curl);
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.httpStatus);
        char* location = nullptr;
        curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
        if (code != CURLE_OK || !IsRedirect(result.httpStatus) || location == nullptr)
            break;
        if (hop == options_.maxRedirects) {
            code = CURLE_TOO_MANY_REDIRECTS;
            break;
        }
        // As browsers do: a POST sent on by 301, 302 or 303 becomes a GET.
        post = post && (result.httpStatus == 307 || result.httpStatus == 308);
        ownHeaders = ownHeaders && KeepsRequestHeaders(url, location);
        url = location;
    }
    curl_off_t retryAfter = 0;
    curl_easy_getinfo(curl, CURLINFO_RETRY_AFTER, &retryAfter);
    result.retryAfterSeconds = static_cast<long>(retryAfter);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType != nullptr)
        result.contentType = contentType;

    if (code == CURLE_ABORTED_BY_CALLBACK && cancel != nullptr && cancel->load()) {
        result.status = FetchStatus::Cancelled;
        result.error = "cancelled";
    } else if (transfer.tooLarge) {
        result.failure.kind = FailureKind::TooLarge;
        result.failure.value = static_cast<long>(options_.maxBodyBytes >> 20);
    } else if (code != CURLE_OK) {
        result.failure = TransferFailure(curl, code, options_, Clock::now() - start, errorText);
    } else if (result.httpStatus >= 400) {
        result.failure.kind = FailureKind::HttpStatus;
        result.failure.value = result.httpStatus;
    } else {
        result.status = FetchStatus::Ok;
    }
    curl_easy_cleanup(curl);
    if (result.failure.failed()) {
        result.failure.host = HostOf(request.url);
        result.error = EnglishText(result.failure);
    }
    if (!result.ok())
        result.body.clear();
    return result;
}

} // namespace shuhai
