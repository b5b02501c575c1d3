#include "support/FbTestDb.h"
#include <QDir>
#include <QFile>

FbTestDb::FbTestDb(const QString& fileName) : m_dir(QDir::tempPath() + QStringLiteral("/nardex-fb-XXXXXX")) {
    m_path = m_dir.path() + QLatin1Char('/') + fileName;
    m_conn.SetForcedWrites(false); // throw-away database: no disk flush at each commit
    m_conn.Create(m_path, user(), password());
}

FbTestDb::~FbTestDb() {
    try {
        if (!m_conn.IsOpen()) m_conn.Open(m_path, user(), password());
        m_conn.Drop();
    } catch (...) {
        // Still attached elsewhere: the folder's removal takes the file.
        m_conn.Close();
        QFile::remove(m_path);
    }
}

std::unique_ptr<fb::Connection> FbTestDb::connect() const {
    auto c = std::make_unique<fb::Connection>();
    c->Open(m_path, user(), password());
    return c;
}
