#pragma once
// A blank database on the embedded engine in a temporary folder, created for one
// test and dropped afterwards.
#include <QTemporaryDir>
#include <QString>
#include <memory>
#include "fb/Connection.h"

class FbTestDb {
public:
    // Creates the database (page size 4096, default character set WIN1252) and
    // leaves conn() attached to it.
    explicit FbTestDb(const QString& fileName = QStringLiteral("TEST.FDB"));
    ~FbTestDb(); // closes conn() and drops the file
    FbTestDb(const FbTestDb&) = delete;
    FbTestDb& operator=(const FbTestDb&) = delete;

    QString path() const { return m_path; }
    QString folder() const { return m_dir.path(); }
    fb::Connection& conn() { return m_conn; }
    // Another attachment to the same database (the caller owns it; close it before
    // this object goes away).
    std::unique_ptr<fb::Connection> connect() const;

    static QString user() { return QStringLiteral("SYSDBA"); }
    static QString password() { return QStringLiteral("masterkey"); }

private:
    QTemporaryDir m_dir;
    QString m_path;
    fb::Connection m_conn;
};
