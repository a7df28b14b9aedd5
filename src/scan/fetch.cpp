// libcurl page fetch with a shared cookie store and bounded waits.
#include "scan/fetch.h"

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

} // namespace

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
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (code == CURLE_ABORTED_BY_CALLBACK && cancel != nullptr && cancel->load()) {
        result.status = FetchStatus::Cancelled;
        result.error = "cancelled";
    } else if (transfer.tooLarge) {
        result.error = "the page is larger than " + std::to_string(options_.maxBodyBytes >> 20) + " MB";
    } else if (code != CURLE_OK) {
        result.error = errorText[0] != '\0' ? errorText : curl_easy_strerror(code);
    } else if (result.httpStatus >= 400) {
        result.error = "HTTP status " + std::to_string(result.httpStatus);
    } else {
        result.status = FetchStatus::Ok;
        return result;
    }
    result.body.clear();
    return result;
}

} // namespace shuhai
