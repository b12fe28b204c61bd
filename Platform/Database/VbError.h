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
        InvalidProcedureCall = 5,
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

    // The errors raised in many places, with the texts the platform gives them.
    static VbError invalidProcedureCall() { return {InvalidProcedureCall, QStringLiteral("Invalid procedure call or argument")}; }
    static VbError overflow() { return {Overflow, QStringLiteral("Overflow")}; }
    static VbError subscriptOutOfRange() { return {SubscriptOutOfRange, QStringLiteral("Subscript out of range")}; }
    static VbError typeMismatch() { return {TypeMismatch, QStringLiteral("Type mismatch")}; }
    static VbError invalidUseOfNull() { return {InvalidUseOfNull, QStringLiteral("Invalid use of Null")}; }
    static VbError objectClosed()
    {
        return {ObjectClosed, QStringLiteral("Operation is not allowed when the object is closed.")};
    }
    static VbError itemNotFound()
    {
        return {ItemNotFound,
                QStringLiteral("Item cannot be found in the collection corresponding to the requested name or ordinal.")};
    }
    static VbError readOnlyRecordset() { return {ProviderError, QStringLiteral("The recordset is read-only.")}; }
    static VbError noTransaction() { return {ProviderError, QStringLiteral("No transaction is active.")}; }

private:
    QByteArray m_what;
};
