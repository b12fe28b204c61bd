#pragma once
// An error as the error box shows it: a number and a description.

#include <QString>
#include <exception>

struct VbError : std::exception {
    qint32 number = 0;
    QString description;

    VbError(qint32 n, QString d) : number(n), description(std::move(d)), m_what(description.toUtf8()) {}
    const char* what() const noexcept override { return m_what.constData(); }

    // Numbers the program uses by name.
    enum : qint32 {
        Overflow = 6,
        OutOfMemory = 7,
        SubscriptOutOfRange = 9,
        TypeMismatch = 13,
        FileNotFound = 53,
        FileAlreadyExists = 58,
        PermissionDenied = 70,
        PathFileAccessError = 75,
        InvalidUseOfNull = 94,
        ItemNotFound = 3265,                 // no such member of a collection
        ObjectClosed = 3704,                 // the connection or recordset is closed
        EofOrBof = 3021,                     // no current record
        ProviderError = -2147467259,         // the database engine's own failures
        RowNotFoundForUpdate = -2147217864,  // the row to update has gone
        InvalidPassword = -2147217843,
    };

private:
    QByteArray m_what;
};
