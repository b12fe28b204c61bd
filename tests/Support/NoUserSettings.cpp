// Compiled into every test program: the user's own settings stay out of reach, however the
// test is started. A test that keeps settings points the store at a file of its own; every
// other window starts from none, and nothing a test does is remembered for the next run.
#include <QByteArray>
#include <QtGlobal>

namespace {

void keepAwayFromTheUsersSettings()
{
    // A folder that can never be made: reads find nothing and writes go nowhere.
    qputenv("XDG_CONFIG_HOME", QByteArrayLiteral("/dev/null/taleweave-tests"));
    // The same for the user's cache (the help window's own collection): a test that opens the
    // help points it at a folder of its own.
    qputenv("XDG_CACHE_HOME", QByteArrayLiteral("/dev/null/taleweave-tests"));
}

} // namespace

Q_CONSTRUCTOR_FUNCTION(keepAwayFromTheUsersSettings)
