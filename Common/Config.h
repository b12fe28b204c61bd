#pragma once
// Configuration values that are not per-user settings.

#include <QString>

namespace Config {
// The product's web address and the contact mail address, shown by the about box.
// TALEWEAVE_WEB_ADDRESS and TALEWEAVE_MAIL_ADDRESS in the environment override them.
QString webAddress();
QString mailAddress();
} // namespace Config
