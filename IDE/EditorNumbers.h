#pragma once
// How the editors read a number that the author typed into a number box.

#include <QStringView>

namespace EditorNumbers {

// The leading number of what the author typed into a number box, the editors' rule: blanks,
// tabs and line feeds are passed over wherever they stand (also between digits), then an
// optionally signed decimal number, or a hexadecimal ("&H") or octal ("&O") one, is read up to
// the first character that cannot continue it. A text without digits reads as 0. "7abc" reads
// 7, "1 2" reads 12, "&H1F" reads 31. The engine reads action text by another rule
// (Numbers::leadingDecimal).
double typedNumber(QStringView text);

// True when the whole text, blanks around it aside, is a number; an empty text is not.
bool isNumber(QStringView text);

// True for a finite value without a fractional part.
bool isWhole(double value);

} // namespace EditorNumbers
