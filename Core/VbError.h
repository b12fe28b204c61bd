#pragma once
// An error as the error box shows it: a number and a description. The engine core throws it
// as the rest of the program does; it needs no Qt, and any UTF-16 string type with utf16()
// and size() (QString on the desktop side) gives its description.

#include "Core/Text.h"

#include <cstdint>
#include <exception>
#include <string>
#include <type_traits>
#include <utility>

struct VbError : std::exception {
    std::int32_t number = 0;
    Core::Text description;

    VbError(std::int32_t n, Core::Text d) : number(n), description(std::move(d)), m_what(description.toUtf8()) {}
    VbError(std::int32_t n, const char16_t* d) : VbError(n, Core::Text(d)) {}
    template <typename S, typename = decltype(std::declval<const S&>().utf16()),
              std::enable_if_t<!std::is_same_v<std::decay_t<S>, Core::Text>, int> = 0>
    VbError(std::int32_t n, const S& d)
        : VbError(n, Core::Text(reinterpret_cast<const char16_t*>(d.utf16()), Core::Size(d.size())))
    {
    }
    const char* what() const noexcept override { return m_what.c_str(); }

    // Numbers the program uses by name.
    enum : std::int32_t {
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
    static VbError invalidProcedureCall() { return {InvalidProcedureCall, u"Invalid procedure call or argument"}; }
    static VbError overflow() { return {Overflow, u"Overflow"}; }
    static VbError subscriptOutOfRange() { return {SubscriptOutOfRange, u"Subscript out of range"}; }
    static VbError typeMismatch() { return {TypeMismatch, u"Type mismatch"}; }
    static VbError invalidUseOfNull() { return {InvalidUseOfNull, u"Invalid use of Null"}; }
    static VbError objectClosed() { return {ObjectClosed, u"Operation is not allowed when the object is closed."}; }
    static VbError itemNotFound()
    {
        return {ItemNotFound, u"Item cannot be found in the collection corresponding to the requested name or ordinal."};
    }
    static VbError readOnlyRecordset() { return {ProviderError, u"The recordset is read-only."}; }
    static VbError noTransaction() { return {ProviderError, u"No transaction is active."}; }

private:
    std::string m_what;
};
