// libcurl page fetch with a shared cookie store and bounded waits.
#include "scan/fetch.h"

#include <cerrno>
#include <mutex>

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

// The host of `url` with its port when the address names one, as the list's address
// names it.
std::string HostOf(const std::string& url)
{
    std::string host;
    CURLU* parsed = curl_url();
    char* part = nullptr;
    if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK
        && curl_url_get(parsed, CURLUPART_HOST, &part, 0) == CURLUE_OK) {
        host = part;
        curl_free(part);
        if (curl_url_get(parsed, CURLUPART_PORT, &part, 0) == CURLUE_OK) {
            host += std::string(":") + part;
            curl_free(part);
        }
    }
    curl_url_cleanup(parsed);
    return host;
}

// A time-out is the connect bound when no connection was made, else the total bound
// when the transfer ran that long, else the stall bound.
FailureKind TimeoutKind(CURL* curl, const HttpOptions& options)
{
    curl_off_t connected = 0;
    curl_off_t total = 0;
    curl_easy_getinfo(curl, CURLINFO_CONNECT_TIME_T, &connected);
    curl_easy_getinfo(curl, CURLINFO_TOTAL_TIME_T, &total);
    if (connected == 0)
        return FailureKind::ConnectTimeout;
    const curl_off_t microseconds = 1000000;
    return total + microseconds / 10 >= options.totalTimeoutSeconds * microseconds ? FailureKind::TotalTimeout
                                                                                   : FailureKind::StallTimeout;
}

// The failure of a transfer that libcurl ended with `code`.
ListFailure TransferFailure(CURL* curl, CURLcode code, const HttpOptions& options, const char* errorText)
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
        failure.kind = TimeoutKind(curl, options);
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
    CURLSH* handle = nullptr;
    std::mutex locks[CURL_LOCK_DATA_LAST];

    Shared()
    {
        handle = curl_share_init();
        curl_share_setopt(handle, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
        curl_share_setopt(handle, CURLSHOPT_LOCKFUNC, &Lock);
        curl_share_setopt(handle, CURLSHOPT_UNLOCKFUNC, &Unlock);
        curl_share_setopt(handle, CURLSHOPT_USERDATA, this);
    }
    ~Shared() { curl_share_cleanup(handle); }

    static void Lock(CURL*, curl_lock_data data, curl_lock_access, void* user)
    {
        static_cast<Shared*>(user)->locks[data].lock();
    }
    static void Unlock(CURL*, curl_lock_data data, void* user) { static_cast<Shared*>(user)->locks[data].unlock(); }
};

HttpClient::HttpClient(HttpOptions options)
    : options_(options)
{
    GlobalInitOnce();
    shared_ = std::make_unique<Shared>();
}

HttpClient::~HttpClient() = default;

FetchResult HttpClient::Fetch(const std::string& url, const CancelFlag* cancel)
{
    FetchResult result;
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
        result.error = "cannot start an HTTP transfer";
        return result;
    }
    Transfer transfer { &result.body, options_.maxBodyBytes, cancel };
    curl_slist* headers = nullptr;
    headers = curl_slist_append(headers, (std::string("Accept: ") + kAccept).c_str());
    char errorText[CURL_ERROR_SIZE] = {};

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, options_.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, kUserAgent);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_SHARE, shared_->handle);
    curl_easy_setopt(curl, CURLOPT_COOKIEFILE, ""); // cookie engine on, nothing loaded
    if (!options_.useSystemProxy)
        curl_easy_setopt(curl, CURLOPT_PROXY, ""); // ignore proxy variables
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, options_.connectTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, options_.stallTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, options_.totalTimeoutSeconds);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L); // safe on worker threads
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);

    const CURLcode code = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &result.httpStatus);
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
        result.failure = TransferFailure(curl, code, options_, errorText);
    } else if (result.httpStatus >= 400) {
        result.failure.kind = FailureKind::HttpStatus;
        result.failure.value = result.httpStatus;
    } else {
        result.status = FetchStatus::Ok;
    }
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (result.failure.failed()) {
        result.failure.host = HostOf(url);
        result.error = EnglishText(result.failure);
    }
    if (!result.ok())
        result.body.clear();
    return result;
}

} // namespace shuhai
