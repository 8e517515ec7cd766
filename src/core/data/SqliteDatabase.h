#pragma once

#include <QString>
#include <stdexcept>

struct sqlite3;
struct sqlite3_stmt;

// An error of the SQLite library; what() carries the library's own text and, where it helps, the
// statement that failed.
class SqliteError : public std::runtime_error {
public:
    explicit SqliteError(const QString &text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// One prepared statement. Values are bound by 1-based index; step() answers true while a row is
// there. Reset it to run it again with new values.
class SqliteStatement {
public:
    SqliteStatement(sqlite3 *db, const QString &sql);
    ~SqliteStatement();
    SqliteStatement(SqliteStatement &&other) noexcept;
    SqliteStatement &operator=(SqliteStatement &&other) noexcept;
    SqliteStatement(const SqliteStatement &) = delete;
    SqliteStatement &operator=(const SqliteStatement &) = delete;

    SqliteStatement &bind(int index, qint64 value);
    SqliteStatement &bind(int index, double value);
    SqliteStatement &bind(int index, const QString &text);
    bool step();
    void reset();

    int columnCount() const;
    bool isNull(int column) const;
    qint64 int64(int column) const;
    double real(int column) const;
    QString text(int column) const;

private:
    void check(int rc, const char *what) const;

    sqlite3 *m_db = nullptr;
    sqlite3_stmt *m_stmt = nullptr;
};

// One connection with counted nested transactions: the first begin opens a transaction, inner
// ones are savepoints; only the commit that brings the level back to 0 commits. A rollback undoes
// the innermost level only, so a failed step never leaves the outer work half-done or open.
class SqliteDatabase {
public:
    // How long a statement waits for a file another connection holds locked before it fails with
    // "Файл базы данных занят другой программой.".
    static constexpr int BusyTimeoutMs = 2000;

    SqliteDatabase() = default;
    ~SqliteDatabase();
    SqliteDatabase(const SqliteDatabase &) = delete;
    SqliteDatabase &operator=(const SqliteDatabase &) = delete;

    // Opens (creating the file if needed) and applies the pragmas. Throws SqliteError.
    void open(const QString &path, const QString &pragmas = QString());
    // Rolls back an open transaction and closes. Every statement must be gone before.
    void close();
    bool isOpen() const { return m_db != nullptr; }

    void exec(const QString &sql);
    SqliteStatement prepare(const QString &sql);

    void beginTransaction();
    void commit();
    void rollback();
    int transactionLevel() const { return m_level; }

private:
    sqlite3 *handle() const;

    sqlite3 *m_db = nullptr;
    int m_level = 0;
};

// Begins a transaction level and rolls it back when left without commit(), for instance by an
// exception.
class SqliteTransaction {
public:
    explicit SqliteTransaction(SqliteDatabase &db) : m_db(db) { m_db.beginTransaction(); }
    ~SqliteTransaction();
    void commit();
    SqliteTransaction(const SqliteTransaction &) = delete;
    SqliteTransaction &operator=(const SqliteTransaction &) = delete;

private:
    SqliteDatabase &m_db;
    bool m_done = false;
};
