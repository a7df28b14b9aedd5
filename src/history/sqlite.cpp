// The SQLite wrapper: every failing call becomes an Error with SQLite's message.
#include "history/sqlite.h"

#include <algorithm>
#include <thread>

#include <sqlite3.h>

namespace shuhai::sql {
namespace {

// Turns SQLite's result codes into exceptions and ties connections, statements and transactions to
// the lifetime of objects. A Database opens the handle and decides how long to wait for locks; a
// Statement borrows that handle, and a Transaction keeps a reference to the Database, which must
// outlive it. Opening, preparing, binding, stepping and executing throw on failure, while
// destructors drop result codes because they may run during unwinding. A Statement goes through
// prepare, bind, step and column reads in that order, with Reset before the next round.
void Check(sqlite3* db, int rc)
{
    // ROW and DONE are how a step reports success, so they pass along with OK.
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw Error(rc, db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
}

// A file URI for `path`: the bytes SQLite's URI parser would take for its own escaped.
std::string FileUri(const std::string& path, const char* query)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        // The unsigned byte matters: where char is signed, UTF-8 bytes above 0x7F would be
        // negative and count as below a blank. For example "/a b?.db" with "mode=ro" becomes
        // "file:/a%20b%3F.db?mode=ro", so only the last '?' starts the query.
        if (byte <= ' ' || c == '%' || c == '?' || c == '#') {
            uri += '%';
            uri += kHex[byte >> 4];
            uri += kHex[byte & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + '?' + query;
}

int OpenFlags(OpenMode mode)
{
    switch (mode) {
    case OpenMode::Create:
        return SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
    case OpenMode::ReadWrite:
        return SQLITE_OPEN_READWRITE;
    case OpenMode::ReadOnly:
    case OpenMode::Immutable:
        // Without the URI flag SQLite could take "file:...?mode=ro" as a plain file name. The
        // writing modes pass the bare path and need no flag.
        return SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    }
    return SQLITE_OPEN_READONLY;
}

} // namespace

Error::Error(int code, const std::string& message)
    : std::runtime_error(message)
    , code_(code)
{
}

bool Error::IsDamage() const
{
    // Extended codes keep the primary code in their low byte: 267, a kind of SQLITE_CORRUPT, gives
    // 267 & 0xFF = 11.
    const int primary = code_ & 0xFF;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

bool Error::IsBusy() const
{
    const int primary = code_ & 0xFF;
    return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

Database::Database(const std::string& path, int busyTimeoutMs, OpenMode mode, const std::atomic<bool>* stop)
    : busyTimeoutMs_(busyTimeoutMs)
    , stop_(stop)
{
    const std::string name = mode == OpenMode::ReadOnly ? FileUri(path, "mode=ro")
        : mode == OpenMode::Immutable                   ? FileUri(path, "immutable=1")
                                                        : path;
    // NOMUTEX leaves out SQLite's lock on the connection, so two threads must not use it or its
    // statements at the same time.
    const int rc = sqlite3_open_v2(name.c_str(), &db_, OpenFlags(mode) | SQLITE_OPEN_NOMUTEX, nullptr);
    // A failed open usually still yields a handle. The message is copied before the close that
    // frees it, and the close is done here because the destructor does not run when a constructor
    // throws.
    if (rc != SQLITE_OK) {
        const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        sqlite3_close(db_);
        throw Error(rc, message);
    }
    sqlite3_extended_result_codes(db_, 1);
    // The handler is given this object's address, which stays valid because a Database cannot be
    // copied or moved.
    if (stop_ == nullptr)
        sqlite3_busy_timeout(db_, busyTimeoutMs);
    else
        sqlite3_busy_handler(db_, &Database::WaitUnlessStopped, this);
}

// SQLite's own busy wait, which also gives up as soon as the stop flag is set.
int Database::WaitUnlessStopped(void* self, int attempts)
{
    auto& db = *static_cast<Database*>(self);
    const auto now = std::chrono::steady_clock::now();
    // SQLite counts attempts from 0 for each lock it meets, so 0 starts a new wait and a new
    // clock.
    if (attempts == 0)
        db.busySince_ = now;
    // Returning 0 makes the waiting call fail with SQLITE_BUSY, so a stop reaches the caller as an
    // Error whose IsBusy() is true, just as a time-out does.
    if (db.stop_->load() || now - db.busySince_ >= std::chrono::milliseconds(db.busyTimeoutMs_))
        return 0;
    // The sleeps grow from 1 ms to 10 ms and stay there, so a stop is noticed after about 10 ms at
    // the latest.
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min(attempts + 1, 10)));
    return 1;
}

Database::~Database()
{
    // With statements still unfinalized, close_v2 puts off the release until the last of them is
    // finalized.
    sqlite3_close_v2(db_);
}

void Database::Execute(const char* sql)
{
    // Statements run in order up to the first failure. Those before it keep their effect unless a
    // Transaction surrounds them.
    Check(db_, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr));
}

int64_t Database::LastInsertId() const
{
    return sqlite3_last_insert_rowid(db_);
}

int64_t Database::Changes() const
{
    return sqlite3_changes64(db_);
}

bool Database::ReadOnly() const
{
    return sqlite3_db_readonly(db_, "main") != 0;
}

Statement::Statement(Database& db, std::string_view sql)
    : db_(db.handle())
{
    // The length is passed because a string_view need not end in NUL. On failure SQLite leaves
    // stmt_ null, so a throwing constructor leaks nothing.
    Check(db_, sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr));
}

Statement::~Statement()
{
    sqlite3_finalize(stmt_);
}

Statement& Statement::Bind(int index, int64_t value)
{
    Check(db_, sqlite3_bind_int64(stmt_, index, value));
    return *this;
}

Statement& Statement::Bind(int index, std::string_view text)
{
    Check(db_, sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT));
    return *this;
}

Statement& Statement::BindBlob(int index, std::string_view bytes)
{
    Check(db_, sqlite3_bind_blob(stmt_, index, bytes.data(), static_cast<int>(bytes.size()), SQLITE_TRANSIENT));
    return *this;
}

bool Statement::Step()
{
    const int rc = sqlite3_step(stmt_);
    Check(db_, rc);
    return rc == SQLITE_ROW;
}

void Statement::Run()
{
    while (Step()) { }
}

void Statement::Reset()
{
    // The result is ignored, as it only repeats a failure that Step() has already thrown. Reset
    // alone would keep the old values; clearing makes parameters not bound again NULL.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
}

int64_t Statement::Int(int column) const
{
    return sqlite3_column_int64(stmt_, column);
}

std::string Statement::Text(int column) const
{
    const void* data = sqlite3_column_blob(stmt_, column);
    const int size = sqlite3_column_bytes(stmt_, column);
    // SQLite gives a null pointer for a zero-length blob as well as for NULL; IsNull() tells the
    // two apart.
    if (data == nullptr)
        return {};
    return std::string(static_cast<const char*>(data), static_cast<size_t>(size));
}

bool Statement::IsNull(int column) const
{
    return sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

Transaction::Transaction(Database& db)
    : db_(db)
{
    // If this throws, the destructor does not run, so no ROLLBACK is sent for a transaction that
    // was not begun.
    db_.Execute("BEGIN IMMEDIATE");
}

Transaction::~Transaction()
{
    // The result is ignored: after some errors SQLite has already rolled back by itself, and this
    // ROLLBACK then merely fails.
    if (!done_)
        sqlite3_exec(db_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void Transaction::Commit()
{
    db_.Execute("COMMIT");
    // Set only after COMMIT succeeded, so a COMMIT that throws is still rolled back by the
    // destructor.
    done_ = true;
}

} // namespace shuhai::sql
