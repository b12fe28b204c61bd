#pragma once
// An error as the error box shows it: a number and a description (Core/VbError.h, the
// same type on both sides of the host boundary), and its description as Qt text.

#include "Platform/QtText.h"
#include "Core/VbError.h"

#include <QString>

inline QString descriptionOf(const VbError& e)
{
    return Core::toQString(e.description);
}
