// A thin RAII layer over the SQLite C API: a connection, prepared statements with bound
// values, and a transaction that rolls back unless committed.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

struct sqlite3;
struct sqlite3_stmt;

namespace shuhai::sql {

// A failed SQLite call: the primary result code and SQLite's message.
class Error : public std::runtime_error {
public:
    Error(int code, const std::string& message);
    int code() const { return code_; }
    // The file is not a database, or its content is damaged.
    bool IsDamage() const;
    // Another connection holds the lock beyond the busy time-out.
    bool IsBusy() const;

private:
    int code_;
};

// How a connection opens its file.
enum class OpenMode {
    Create, // read and write, the file made when missing
    ReadWrite, // read and write an existing file
    ReadOnly, // read an existing file, with the locks of every connection
    // Read an existing file no one writes meanwhile: no locks and no files beside it,
    // for a folder where none can be made.
    Immutable,
};

class Database {
public:
    // Opens the file at `path`; waits up to `busyTimeoutMs` for a lock held by another
    // connection, and no longer once `stop` (when given) is set.
    Database(const std::string& path, int busyTimeoutMs, OpenMode mode = OpenMode::Create,
        const std::atomic<bool>* stop = nullptr);
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs SQL text without parameters (one or more statements).
    void Execute(const char* sql);
    int64_t LastInsertId() const;
    // The rows the last statement inserted, changed or deleted.
    int64_t Changes() const;
    // The connection cannot write its file (opened so, or the file is write-protected).
    bool ReadOnly() const;
    sqlite3* handle() const { return db_; }

private:
    static int WaitUnlessStopped(void* self, int attempts);

    sqlite3* db_ = nullptr;
    int busyTimeoutMs_;
    const std::atomic<bool>* stop_;
    std::chrono::steady_clock::time_point busySince_;
};

class Statement {
public:
    Statement(Database& db, std::string_view sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1. Text and blobs are copied by SQLite.
    Statement& Bind(int index, int64_t value);
    Statement& Bind(int index, std::string_view text);
    Statement& BindBlob(int index, std::string_view bytes);
    // Steps once: true while a row is there to read.
    bool Step();
    // Runs a statement that returns no rows.
    void Run();
    // Makes the statement ready to run again with new values.
    void Reset();

    int64_t Int(int column) const;
    std::string Text(int column) const; // text or blob bytes, empty for NULL
    bool IsNull(int column) const;

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

// BEGIN IMMEDIATE on construction: the write lock is taken at once, so a busy database
// fails here rather than half-way. Rolls back on destruction unless Commit() ran.
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void Commit();

private:
    Database& db_;
    bool done_ = false;
};

} // namespace shuhai::sql
