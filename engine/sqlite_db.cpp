/*
 * Runs SQL through prepared statements that are kept by their text and lent out as StmtRef, which
 * resets the statement when the loan ends. A caller borrows one, binds parameters from 1, steps,
 * and reads columns from 0 while the row is current. A StmtRef points straight at the cached
 * object, so it must not outlive Close or ClearCache. Errors live in the connection and have to be
 * read before another call on it replaces them.
 */
#include "engine/sqlite_db.h"

#include <QMetaType>

namespace engine::sql {

namespace {
constexpr std::size_t kCacheLimit = 256;
}

Stmt::~Stmt()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
}

bool Stmt::Prepare(sqlite3* db, const QByteArray& sql)
{
    if (stmt_) {
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
    }
    return sqlite3_prepare_v3(db, sql.constData(), static_cast<int>(sql.size()),
                              SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) == SQLITE_OK &&
           stmt_ != nullptr;
}

void Stmt::BindText(int i, const QString& v)
{
    const QByteArray u = v.toUtf8();
    // SQLite copies the bytes, because u is gone when this returns.
    sqlite3_bind_text(stmt_, i, u.constData(), static_cast<int>(u.size()), SQLITE_TRANSIENT);
}

void Stmt::BindBlob(int i, const QByteArray& v)
{
    sqlite3_bind_blob(stmt_, i, v.constData(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
}

void Stmt::BindVariant(int i, const QVariant& v)
{
    // Checked first, so that a null of a known type is bound as NULL and not as 0 or an empty
    // text.
    if (v.isNull() || !v.isValid()) {
        BindNull(i);
        return;
    }
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Bool:
        BindInt(i, v.toLongLong());
        break;
    case QMetaType::Double:
        BindDouble(i, v.toDouble());
        break;
    case QMetaType::QByteArray:
        BindBlob(i, v.toByteArray());
        break;
    default:
        BindText(i, v.toString());
        break;
    }
}

void Stmt::Reset()
{
    if (stmt_) {
        sqlite3_reset(stmt_);
        // A reset alone keeps the bindings, and the next borrower would inherit a value for a
        // parameter it leaves unbound.
        sqlite3_clear_bindings(stmt_);
    }
}

QString Stmt::Text(int col) const
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, col));
    // Asked after the text, since fetching the text may convert the value and change its length.
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? QString::fromUtf8(p, n) : QString();
}

QByteArray Stmt::Blob(int col) const
{
    const auto* p = static_cast<const char*>(sqlite3_column_blob(stmt_, col));
    const int n = sqlite3_column_bytes(stmt_, col);
    return p ? QByteArray(p, n) : QByteArray();
}

QVariant Stmt::Variant(int col) const
{
    switch (sqlite3_column_type(stmt_, col)) {
    case SQLITE_INTEGER:
        return QVariant(static_cast<qlonglong>(Int(col)));
    case SQLITE_FLOAT:
        return QVariant(Double(col));
    case SQLITE_TEXT:
        return QVariant(Text(col));
    case SQLITE_BLOB:
        return QVariant(Blob(col));
    default:
        return QVariant();
    }
}

Db::~Db()
{
    Close();
}

bool Db::Open(const QString& path, int flags)
{
    Close();
    const QByteArray p = path.toUtf8();
    if (sqlite3_open_v2(p.constData(), &db_, flags, nullptr) != SQLITE_OK) {
        return false; // the handle stays for LastError; Close() releases it
    }
    sqlite3_extended_result_codes(db_, 1);
    return true;
}

void Db::Close()
{
    // Statements go first: while one is left, sqlite3_close_v2 puts off the real close.
    ClearCache();
    if (db_) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
    }
}

bool Db::Exec(const QByteArray& sql)
{
    return db_ && sqlite3_exec(db_, sql.constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
}

StmtRef Db::Cached(const QByteArray& sql)
{
    if (!db_)
        return StmtRef();
    const std::string key = sql.toStdString();
    auto it = cache_.find(key);
    if (it != cache_.end()) {
        // A text has one statement, so two borrows of it must not be in use at once.
        it->second->Reset();
        return StmtRef(it->second.get());
    }
    auto stmt = std::make_unique<Stmt>();
    if (!stmt->Prepare(db_, sql))
        return StmtRef();
    // order_ runs by creation, not by last use. If all 256 are borrowed, nothing is dropped and
    // the cache grows past the limit.
    if (cache_.size() >= kCacheLimit) {
        // Drop the oldest statement that nobody holds right now.
        for (auto o = order_.begin(); o != order_.end(); ++o) {
            auto c = cache_.find(*o);
            if (c != cache_.end() && c->second->borrows == 0) {
                cache_.erase(c);
                order_.erase(o);
                break;
            }
        }
    }
    order_.push_back(key);
    return StmtRef(cache_.emplace(key, std::move(stmt)).first->second.get());
}

void Db::ClearCache()
{
    cache_.clear();
    order_.clear();
}

QString Db::LastError() const
{
    return db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QStringLiteral("no connection");
}

ErrorKind Db::LastKind() const
{
    if (!db_)
        return ErrorKind::Other;
    const int code = sqlite3_extended_errcode(db_);
    const ErrorKind system = SystemErrorKind(sqlite3_system_errno(db_));
    // The low byte of an extended code is the primary one: 266, a failed read, gives 10, which is
    // SQLITE_IOERR.
    switch (code & 0xFF) {
    case SQLITE_FULL:
        return ErrorKind::DiskFull;
    case SQLITE_CORRUPT:
        return ErrorKind::Damaged;
    case SQLITE_NOTADB:
        return ErrorKind::NotDatasource;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return ErrorKind::InUse;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_AUTH:
        return ErrorKind::NoAccess;
    case SQLITE_CANTOPEN:
        // The system's error says more than SQLite's code here, so it wins when it is a known
        // kind.
        return system != ErrorKind::Other ? system : ErrorKind::NoAccess;
    case SQLITE_IOERR:
        return system != ErrorKind::Other ? system : ErrorKind::Io;
    default:
        return ErrorKind::Other;
    }
}

Failure Db::LastFailure(const QString& what) const
{
    return {what + QStringLiteral(": ") + LastError(), LastKind()};
}

} // namespace engine::sql
