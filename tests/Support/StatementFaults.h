#pragma once
// Making the database fail where a test wants it to: one statement, chosen by how it starts,
// or every statement of a piece of work in turn.

#include "Platform/Database/Connection.h"
#include "Platform/Database/QtVbError.h"

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTest>
#include <functional>

namespace TestSupport {

// The failure a full or broken disk gives.
inline VbError diskError(const QString& description = QStringLiteral("disk I/O error"))
{
    return VbError(VbError::ProviderError, description);
}

// While it lives, statements that start with `prefix` fail with `error`: from the `from`-th of
// them (1, the first), `count` in a row (-1: all from there on). A ROLLBACK never fails. The
// error is thrown as its own type (a DatabaseError with its result code, say).
class StatementFault {
public:
    template <typename Error = VbError>
    explicit StatementFault(const QString& prefix, int from = 1, int count = -1, const Error& error = diskError())
    {
        Connection::setStatementHook([this, prefix, from, count, error](const QString& sql) {
            if (!sql.startsWith(prefix) || sql.startsWith(QLatin1String("ROLLBACK")))
                return;
            ++m_matched;
            if (m_matched < from || (count >= 0 && m_matched >= from + count))
                return;
            ++m_failed;
            throw error;
        });
    }
    StatementFault(const StatementFault&) = delete;
    StatementFault& operator=(const StatementFault&) = delete;
    ~StatementFault() { lift(); }

    // The statements run normally again.
    void lift() { Connection::setStatementHook({}); }
    // How many statements were made to fail.
    int failed() const { return m_failed; }

private:
    int m_matched = 0;
    int m_failed = 0;
};

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `work` on a file from `freshFile` again and again, with its statement 1 failing, then
// 2, and so on until a run reaches no statement left to fail (a ROLLBACK never fails). After
// each failed run the file must be byte for byte as it was. `work(path, failing)` opens the
// file, does the work and closes it; it may check what it was told on the way. Returns how
// many statements were made to fail.
inline int failEachStatementInTurn(const std::function<QString()>& freshFile,
                                   const std::function<void(const QString& path, int failing)>& work)
{
    for (int failing = 1;; ++failing) {
        const QString path = freshFile();
        const QByteArray before = fileBytes(path);
        int seen = 0;
        bool failed = false;
        Connection::setStatementHook([&](const QString& sql) {
            if (sql.startsWith(QLatin1String("ROLLBACK")) || ++seen != failing)
                return;
            failed = true;
            throw diskError();
        });
        work(path, failing);
        Connection::setStatementHook({});
        if (!failed || QTest::currentTestFailed())
            return failing - 1;
        if (fileBytes(path) != before) {
            QTest::qFail(qPrintable(QStringLiteral("statement %1 failed and the file changed").arg(failing)), __FILE__,
                         __LINE__);
            return failing;
        }
    }
}

} // namespace TestSupport
