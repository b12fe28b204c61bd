#pragma once
// The one shape of a result for headless work that can fail without throwing (the file
// format, walkthroughs, the text format, listings, the map, the release): what came of it,
// and why. `OutcomeT` is the work's own enum class, whose first value (zero) means the work
// was done; any other value comes with `reason`, a sentence the user reads as it stands.
// Work that has more to tell (counts, warnings, the files written) derives from it.
//
//     enum class Outcome { Done, NotFound, WriteFailed };
//     struct Report : Result<Outcome> { QStringList warnings; };
//     if (!report.ok()) show(report.reason);

#include <QString>
#include <utility>

template <typename OutcomeT>
struct Result {
    OutcomeT outcome{};
    QString reason;

    bool ok() const { return outcome == OutcomeT{}; }

    static Result done() { return {}; }
    static Result failed(OutcomeT why, QString text) { return {why, std::move(text)}; }
};
