#pragma once
// An adventure's own password (sys_password) is kept only in a salted, slow one-way form.

#include <QString>

namespace AdventurePassword {

// The longest password an author may set.
inline constexpr int MaxLength = 16;

// The stored form of a password; error (VbError) when it is empty or longer than MaxLength.
QString storedForm(const QString& password);

// True when the typed text is the password of the stored form. A stored value that is not in
// the one-way form (written by another tool) is compared as it stands. Constant time.
bool matches(const QString& stored, const QString& typed);

} // namespace AdventurePassword
