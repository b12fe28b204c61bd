#pragma once
// Turns a listing text marked up by the listing tool into the plain text that the adventure
// stores. Both the tool's old markup and today's are understood.

#include <QString>

// The cleaned text; the argument is not changed. Line breaks come out as CR LF.
QString ConvertZXML(const QString& text);
