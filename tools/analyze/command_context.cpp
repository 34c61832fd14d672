/*
 * Writes the opening and closing members of a command's JSON document. beginJsonDocument leaves
 * the top-level object open and endJsonDocument closes it, so both must be called, in that order,
 * on the same writer.
 */
#include "tools/analyze/command_context.h"

namespace koru::analyze {

void beginJsonDocument(JsonWriter& json, const CommandContext& context) {
    json.beginObject();
    json.member("command", context.options.command);
    json.member("input", context.input.label);
    json.member("title", context.input.function.title);
    json.member("frequency_unit", context.units.unit);
    json.member("delay_unit", context.units.delayUnit);
}

void endJsonDocument(JsonWriter& json, const CommandContext& context, const std::vector<Note>& notes) {
    json.key("notes").beginArray();
    for (const Note& note : notes) {
        json.beginObject(true);
        json.key("w");
        if (note.w) {
            // Converted here so that w agrees with the frequency_unit member at the top.
            json.value(context.units.shown(*note.w));
        } else {
            json.null();
        }
        json.member("reason", note.reason);
        json.endObject();
    }
    json.endArray();
    json.endObject();
    json.finish();
}

}  // namespace koru::analyze
