/*
 * Wraps the SQLite C API. SqliteDatabase owns one connection, SqliteStatement owns one prepared
 * statement, and SqliteTransaction rolls back when it leaves scope uncommitted. Failures throw
 * SqliteError carrying the SQLite message and the SQL involved; when the file was busy or locked,
 * a note saying so comes first. Transactions nest: the outermost level uses BEGIN, COMMIT and
 * ROLLBACK, inner levels use savepoints named nest_N, and m_level counts the open levels.
 */
#include "SqliteDatabase.h"

#include <sqlite3.h>

#include <utility>

namespace {

// Said first when another program held the file for longer than the busy timeout.
QString busyLead(sqlite3 *db) {
    const int code = sqlite3_errcode(db);
    return code == SQLITE_BUSY || code == SQLITE_LOCKED
               ? QStringLiteral("Файл базы данных занят другой программой.\n")
               : QString();
}

QString errorText(sqlite3 *db, const char *what, const QString &sql = QString()) {
    QString text =
        busyLead(db) + QString::fromUtf8(what) + QStringLiteral(": ") + QString::fromUtf8(sqlite3_errmsg(db));
    if (!sql.isEmpty())
        text += QStringLiteral("\n") + sql;
    return text;
}

QString savepointName(int level) {
    return QStringLiteral("nest_%1").arg(level);
}

} // namespace

SqliteStatement::SqliteStatement(sqlite3 *db, const QString &sql) : m_db(db) {
    const QByteArray utf8 = sql.toUtf8();
    // sqlite3_prepare_v2 compiles only the first statement of sql, and the tail is ignored.
    if (sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr) != SQLITE_OK)
        throw SqliteError(errorText(db, "prepare", sql));
}

SqliteStatement::~SqliteStatement() {
    sqlite3_finalize(m_stmt);
}

SqliteStatement::SqliteStatement(SqliteStatement &&other) noexcept
    : m_db(other.m_db), m_stmt(std::exchange(other.m_stmt, nullptr)) {}

SqliteStatement &SqliteStatement::operator=(SqliteStatement &&other) noexcept {
    if (this != &other) {
        sqlite3_finalize(m_stmt);
        m_db = other.m_db;
        m_stmt = std::exchange(other.m_stmt, nullptr);
    }
    return *this;
}

void SqliteStatement::check(int rc, const char *what) const {
    if (rc != SQLITE_OK)
        throw SqliteError(errorText(m_db, what, QString::fromUtf8(sqlite3_sql(m_stmt))));
}

SqliteStatement &SqliteStatement::bind(int index, qint64 value) {
    check(sqlite3_bind_int64(m_stmt, index, value), "bind");
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, double value) {
    check(sqlite3_bind_double(m_stmt, index, value), "bind");
    return *this;
}

SqliteStatement &SqliteStatement::bind(int index, const QString &text) {
    const QByteArray utf8 = text.toUtf8();
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because utf8 is destroyed when
    // bind returns.
    check(sqlite3_bind_text(m_stmt, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT), "bind");
    return *this;
}

bool SqliteStatement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The error text is built before the reset so that it describes the failed step. The reset
    // leaves the statement ready for reuse.
    const QString text = errorText(m_db, "step", QString::fromUtf8(sqlite3_sql(m_stmt)));
    sqlite3_reset(m_stmt);
    throw SqliteError(text);
}

void SqliteStatement::reset() {
    sqlite3_reset(m_stmt);
    // Bindings are cleared as well, so every reuse must bind all parameters again; unbound ones
    // read as NULL.
    sqlite3_clear_bindings(m_stmt);
}

int SqliteStatement::columnCount() const {
    return sqlite3_column_count(m_stmt);
}
bool SqliteStatement::isNull(int column) const {
    return sqlite3_column_type(m_stmt, column) == SQLITE_NULL;
}
qint64 SqliteStatement::int64(int column) const {
    return sqlite3_column_int64(m_stmt, column);
}
double SqliteStatement::real(int column) const {
    return sqlite3_column_double(m_stmt, column);
}

QString SqliteStatement::text(int column) const {
    const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(m_stmt, column));
    // A NULL column gives a null QString. The byte count is asked for after the text so that it
    // matches the converted value.
    return p ? QString::fromUtf8(p, sqlite3_column_bytes(m_stmt, column)) : QString();
}

SqliteDatabase::~SqliteDatabase() {
    if (m_db)
        sqlite3_close_v2(m_db);
}

void SqliteDatabase::open(const QString &path, const QString &pragmas) {
    // A second open while a connection exists is ignored, even for another path.
    if (m_db)
        return;
    sqlite3 *db = nullptr;
    // A connection is used by the thread that opened it only, so SQLite need not lock it on every
    // statement step.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // A failed open can still return a handle, which must be closed; a null handle means
        // SQLite could not allocate one.
        const QString text = db ? errorText(db, "open") : QStringLiteral("open: out of memory");
        sqlite3_close_v2(db);
        throw SqliteError(text + QStringLiteral("\n") + path);
    }
    m_db = db;
    m_level = 0;
    // Another program reading the file (a database browser) holds it for a moment: wait for it.
    sqlite3_busy_timeout(m_db, BusyTimeoutMs);
    if (!pragmas.isEmpty()) {
        try {
            exec(pragmas);
        } catch (...) {
            close();
            throw;
        }
    }
}

void SqliteDatabase::close() {
    if (!m_db)
        return;
    // A transaction still open is rolled back before closing, and the level is reset.
    if (m_level > 0)
        sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close_v2(m_db);
    m_db = nullptr;
    m_level = 0;
}

sqlite3 *SqliteDatabase::handle() const {
    if (!m_db)
        throw SqliteError(QStringLiteral("Database is not open"));
    return m_db;
}

void SqliteDatabase::exec(const QString &sql) {
    char *message = nullptr;
    // sqlite3_exec runs every statement in sql; its error message is allocated by SQLite and freed
    // here after copying.
    if (sqlite3_exec(handle(), sql.toUtf8().constData(), nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = busyLead(m_db) + QString::fromUtf8(message ? message : sqlite3_errmsg(m_db)) +
                             QStringLiteral("\n") + sql;
        sqlite3_free(message);
        throw SqliteError(text);
    }
}

SqliteStatement SqliteDatabase::prepare(const QString &sql) {
    return SqliteStatement(handle(), sql);
}

void SqliteDatabase::beginTransaction() {
    // The first call runs BEGIN (level 1); the second runs SAVEPOINT nest_1 (level 2). Committing
    // at level 2 releases nest_1, and committing at level 1 runs COMMIT.
    exec(m_level == 0 ? QStringLiteral("BEGIN") : QStringLiteral("SAVEPOINT ") + savepointName(m_level));
    ++m_level;
}

void SqliteDatabase::commit() {
    if (m_level == 0)
        throw SqliteError(QStringLiteral("No transaction to commit"));
    exec(m_level == 1 ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE ") + savepointName(m_level - 1));
    // m_level drops only after exec succeeds, so a failed commit leaves the level for a rollback
    // to undo.
    --m_level;
}

void SqliteDatabase::rollback() {
    // With nothing open this does nothing. Rollback errors are not reported, and the call can come
    // from a destructor.
    if (m_level == 0)
        return;
    --m_level;
    if (m_level == 0) {
        sqlite3_exec(handle(), "ROLLBACK", nullptr, nullptr, nullptr);
    } else {
        const QByteArray name = savepointName(m_level).toUtf8();
        // ROLLBACK TO undoes the work but keeps the savepoint open, so RELEASE follows to match
        // the lowered level.
        sqlite3_exec(handle(), ("ROLLBACK TO " + name + "; RELEASE " + name).constData(), nullptr, nullptr,
                     nullptr);
    }
}

SqliteTransaction::~SqliteTransaction() {
    // An exception leaving the scope without commit undoes the work of this level only.
    if (!m_done)
        m_db.rollback();
}

void SqliteTransaction::commit() {
    m_db.commit();
    // m_done is set only after commit returns; if commit throws, the destructor rolls back.
    m_done = true;
}
