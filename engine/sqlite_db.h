#pragma once

#include "engine/engine_error.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <sqlite3.h>

#include <cstdint>
#include <list>
#include <memory>
#include <unordered_map>
#include <utility>

namespace engine::sql {

// One prepared statement, reset on destruction of its Use.
class Stmt {
public:
    Stmt() = default;
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    ~Stmt();

    bool Prepare(sqlite3* db, const QByteArray& sql);
    sqlite3_stmt* Raw() const { return stmt_; }
    // Borrows by StmtRef; a borrowed statement is never evicted from the cache.
    int borrows = 0;

    void BindNull(int i) { sqlite3_bind_null(stmt_, i); }
    void BindInt(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
    void BindDouble(int i, double v) { sqlite3_bind_double(stmt_, i, v); }
    void BindText(int i, const QString& v);
    void BindBlob(int i, const QByteArray& v);
    // Null, integer, double, text or byte array.
    void BindVariant(int i, const QVariant& v);

    // SQLITE_ROW, SQLITE_DONE or an error code.
    int Step() { return sqlite3_step(stmt_); }
    void Reset();

    bool IsNull(int col) const { return sqlite3_column_type(stmt_, col) == SQLITE_NULL; }
    std::int64_t Int(int col) const { return sqlite3_column_int64(stmt_, col); }
    double Double(int col) const { return sqlite3_column_double(stmt_, col); }
    QString Text(int col) const;
    QByteArray Blob(int col) const;
    QVariant Variant(int col) const;

private:
    sqlite3_stmt* stmt_ = nullptr;
};

// A statement borrowed from the cache; reset when the borrow ends, so that no finished
// statement keeps a read open or a table locked.
class StmtRef {
public:
    StmtRef() = default;
    explicit StmtRef(Stmt* s) : s_(s)
    {
        if (s_)
            ++s_->borrows;
    }
    StmtRef(StmtRef&& o) noexcept : s_(o.s_) { o.s_ = nullptr; }
    StmtRef& operator=(StmtRef&& o) noexcept
    {
        std::swap(s_, o.s_);
        return *this;
    }
    StmtRef(const StmtRef&) = delete;
    StmtRef& operator=(const StmtRef&) = delete;
    ~StmtRef()
    {
        if (s_) {
            s_->Reset();
            --s_->borrows;
        }
    }
    Stmt* operator->() const { return s_; }
    Stmt& operator*() const { return *s_; }
    explicit operator bool() const { return s_ != nullptr; }

private:
    Stmt* s_ = nullptr;
};

// A connection with a small cache of prepared statements keyed by their text.
class Db {
public:
    Db() = default;
    Db(const Db&) = delete;
    Db& operator=(const Db&) = delete;
    ~Db();

    bool Open(const QString& path, int flags);
    void Close();
    bool IsOpen() const { return db_ != nullptr; }
    sqlite3* Raw() const { return db_; }

    // Runs one or more statements without parameters (only ever our own fixed SQL).
    bool Exec(const QByteArray& sql);
    // A cached statement, reset and with its bindings cleared; empty when it does not prepare.
    StmtRef Cached(const QByteArray& sql);
    // Forgets every cached statement (before the schema changes under them).
    void ClearCache();

    QString LastError() const;
    int LastCode() const { return db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE; }
    // The kind of the last failure, from SQLite's code and the system's error beneath it.
    ErrorKind LastKind() const;
    // what + ": " + the last error, with its kind.
    Failure LastFailure(const QString& what) const;

private:
    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, std::unique_ptr<Stmt>> cache_;
    std::list<std::string> order_;
};

} // namespace engine::sql
