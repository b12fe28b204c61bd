/*
 * Converts a saved game to and from the JSON record the page stores. savedGameJson writes each
 * engine value through jsonOf and dumps the fields in the order they were inserted.
 * savedGameOfJson parses without exceptions, checks the outer shape, then reads each field back
 * through valueOf, with member turning an absent field into Null. Malformed text or a record of
 * the wrong shape ends in the engine's type-mismatch error.
 */
#include "web/runtime/SavedGameJson.h"

#include "Core/VbError.h"

#include <nlohmann/json.hpp>

namespace Web {

namespace {
using Json = nlohmann::ordered_json; // the record's fields in the order the page documents

// Any value that is not an integer, a real or a text is written as null.
Json jsonOf(const Core::Value& v)
{
    if (const auto* n = std::get_if<long long>(&v))
        return *n;
    if (const auto* d = std::get_if<double>(&v))
        return *d;
    if (const auto* t = std::get_if<Core::Text>(&v))
        return t->toUtf8();
    return nullptr;
}

Core::Value valueOf(const Json& j)
{
    // The integer test must come first because an integer is also a number: 3 comes back as the
    // integer 3, not the real 3.0.
    if (j.is_number_integer())
        return static_cast<long long>(j.get<std::int64_t>());
    if (j.is_number())
        return j.get<double>();
    if (j.is_string())
        return Core::Text::fromUtf8(j.get_ref<const std::string&>());
    if (j.is_null())
        return {};
    // Booleans, arrays and objects have no engine value.
    throw VbError::typeMismatch();
}

const Json& member(const Json& o, const char* name)
{
    // A missing field reads as this shared null, so valueOf gives Null for it.
    static const Json null;
    const auto it = o.find(name);
    return it == o.end() ? null : *it;
}
} // namespace

std::string savedGameJson(const Core::SavedGame& game)
{
    Json objects = Json::array();
    for (const Core::SavedObject& o : game.objects)
        objects.push_back({{"id", jsonOf(o.id)}, {"desc", jsonOf(o.desc)}, {"name", jsonOf(o.name)},
                           {"location", jsonOf(o.location)}, {"startloc", jsonOf(o.startloc)},
                           {"carried", jsonOf(o.carried)}, {"worn", jsonOf(o.worn)}});
    Json out = {{"name", game.name.toUtf8()}, {"location", jsonOf(game.location)}, {"objects", objects},
                {"flags", game.flags ? Json(game.flags->toUtf8()) : Json(nullptr)}};
    // Texts the engine keeps are UTF-16; a lone surrogate is written as U+FFFD.
    return out.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Core::SavedGame savedGameOfJson(const std::string& text)
{
    // With exceptions off, text that is not JSON parses to a discarded value, which fails the
    // object test below.
    const Json j = Json::parse(text, nullptr, false);
    if (!j.is_object() || !member(j, "name").is_string() || !member(j, "objects").is_array())
        throw VbError::typeMismatch();
    Core::SavedGame game;
    game.name = Core::Text::fromUtf8(member(j, "name").get_ref<const std::string&>());
    game.location = valueOf(member(j, "location"));
    for (const Json& o : member(j, "objects")) {
        if (!o.is_object())
            throw VbError::typeMismatch();
        game.objects.push_back({valueOf(member(o, "id")), valueOf(member(o, "desc")), valueOf(member(o, "name")),
                                valueOf(member(o, "location")), valueOf(member(o, "startloc")),
                                valueOf(member(o, "carried")), valueOf(member(o, "worn"))});
    }
    // Flags may be absent or null; any other value that is not a text is refused.
    const Json& flags = member(j, "flags");
    if (flags.is_string())
        game.flags = Core::Text::fromUtf8(flags.get_ref<const std::string&>());
    else if (!flags.is_null())
        throw VbError::typeMismatch();
    return game;
}

} // namespace Web
